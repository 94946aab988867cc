#pragma once
// The registry of forms of both programs (one per process). Every window is
// created on first use and unloaded by name, so that "load if not loaded" (Load) and "only if loaded"
// (IfLoaded) stay two different questions.
//
//   auto* bar = core::Forms::Load<frmBarMusicControl>();   // creates + Form_Load
//   if (auto* find = core::Forms::IfLoaded<frmFindMusic>()) ...
//   core::Forms::Unload("frmPlayList");
//
// A form class is any QWidget with a default constructor. When it has a public
// `void Form_Load()` the registry calls it once, after the form is registered
// (so a load that touches its own form again finds it loaded); a public
// `void Form_Unload()` is called by Unload before the window goes away.
// The registry name is the class name without its namespace.
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace core {

class Forms {
 public:
  template <class T>
  static QString NameOf() {
    QString name = QString::fromLatin1(T::staticMetaObject.className());
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
  }

  // The loaded form of that class, created and loaded when it is not.
  template <class T>
  static T* Load() {
    return Load<T>([](T*) {});
  }
  // The same; a form created now first gets beforeLoad (the public values its
  // opener sets before the load runs).
  template <class T>
  static T* Load(const std::function<void(T*)>& beforeLoad) {
    const QString name = NameOf<T>();
    if (QWidget* w = Find(name)) return static_cast<T*>(w);
    T* form = new T();
    beforeLoad(form);
    std::function<void()> unload;
    if constexpr (requires(T& t) { t.Form_Unload(); }) {
      QPointer<T> guard(form);
      unload = [guard] {
        if (guard) guard->Form_Unload();
      };
    }
    Register(name, form, std::move(unload));
    if constexpr (requires(T& t) { t.Form_Load(); }) form->Form_Load();
    return form;
  }

  // The form when it is loaded, else nullptr (never creates it).
  template <class T>
  static T* IfLoaded() {
    return static_cast<T*>(Find(NameOf<T>()));
  }

  static bool IsLoaded(const QString& name) { return Find(name) != nullptr; }
  template <class T>
  static bool IsLoaded() {
    return IsLoaded(NameOf<T>());
  }

  // Unloads a form by name: Form_Unload, hide, then the window is deleted once
  // control is back in the event loop (so a form may unload itself from its
  // own handler). Unloading a form that is not loaded does nothing.
  static void Unload(const QString& name);
  template <class T>
  static void Unload() {
    Unload(NameOf<T>());
  }

  // Names of the loaded forms, in load order.
  static QStringList Loaded();

  // Unloads every loaded form, last loaded first.
  static void UnloadAll();

 private:
  static QWidget* Find(const QString& name);
  static void Register(const QString& name, QWidget* form, std::function<void()> unload);
};

}  // namespace core
