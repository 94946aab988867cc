/*
 * Keeps one process-wide list of forms, each a name, a guarded widget pointer and an optional
 * unload callback, in load order; Find drops entries whose widget was already deleted.
 */
#include "core/Forms.h"

#include <QVector>

namespace core {

namespace {

struct Entry {
  QString name;
  // Turns null when the widget is deleted elsewhere, which Find and Loaded check.
  QPointer<QWidget> form;
  std::function<void()> unload;
};

QVector<Entry>& Entries() {
  static QVector<Entry> entries;
  return entries;
}

int IndexOf(const QString& name) {
  auto& entries = Entries();
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return i;
  }
  return -1;
}

}  // namespace

QWidget* Forms::Find(const QString& name) {
  const int i = IndexOf(name);
  if (i < 0) return nullptr;
  auto& entries = Entries();
  if (!entries[i].form) {
    // Deleted behind the registry's back (a parent took it along): not loaded.
    entries.removeAt(i);
    return nullptr;
  }
  return entries[i].form;
}

void Forms::Register(const QString& name, QWidget* form, std::function<void()> unload) {
  Entries().append(Entry{name, form, std::move(unload)});
}

void Forms::Unload(const QString& name) {
  const int i = IndexOf(name);
  if (i < 0) return;
  // Removed before the callback runs, so a Form_Unload that asks for this form again finds it not
  // loaded.
  Entry entry = Entries().takeAt(i);
  if (entry.unload) entry.unload();
  if (entry.form) {
    entry.form->hide();
    entry.form->deleteLater();
  }
}

QStringList Forms::Loaded() {
  QStringList names;
  for (const auto& entry : Entries()) {
    if (entry.form) names << entry.name;
  }
  return names;
}

void Forms::UnloadAll() {
  while (!Entries().isEmpty()) Unload(Entries().last().name);
}

}  // namespace core
