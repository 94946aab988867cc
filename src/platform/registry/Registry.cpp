/*
 * Maps registry calls onto a single INI-style store file. A key becomes a full path under its
 * root's name, and every read parses the whole file. Every change goes through Update, which
 * parses the content AtomicUpdate hands it, applies the change and serializes the result back. A
 * change that answers false leaves the content as it was read. The VB settings calls are string
 * values under a fixed CurrentUser path.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>

#include "platform/atomicfile/AtomicFile.h"
#include "platform/registry/RegistryStore.h"

namespace platform::registry {
namespace {

// Strips leading and trailing backslashes: CurrentUser with "\Software\x\" gives
// "HKEY_CURRENT_USER\Software\x", and an empty key gives the root name alone.
QString FullPath(Root root, const QString& key) {
  QString k = key;
  while (k.startsWith(u'\\')) k.remove(0, 1);
  while (k.endsWith(u'\\')) k.chop(1);
  const QString prefix =
      root == Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
  return k.isEmpty() ? prefix : prefix + u'\\' + k;
}

RegistryStore Load() {
  QByteArray content;
  ReadWholeFile(StoreFile(), &content);
  return RegistryStore::Parse(content);
}

bool Update(const std::function<bool(RegistryStore&)>& change) {
  const QString file = StoreFile();
  // Creates the folder of the store file before the update opens the file.
  QDir().mkpath(QFileInfo(file).absolutePath());
  return AtomicUpdate(file, [&](QByteArray& content) {
           RegistryStore store = RegistryStore::Parse(content);
           // Returning false here leaves content as it was read, and nothing is serialized.
           if (!change(store)) return false;
           content = store.Serialize();
           return true;
         },
                      0600)
      .ok;
}

bool SetValue(Root root, const QString& key, const RegValue& value) {
  const QString path = FullPath(root, key);
  return Update([&](RegistryStore& store) {
    // A value that already holds what is set leaves the file as it is: a
    // program registering itself at each start writes nothing then.
    if (const RegKey* held = store.Find(path))
      if (const RegValue* same = RegistryStore::FindValue(*held, value.name);
          same && same->type == value.type &&
          (value.type == RegValue::Sz ? same->text == value.text : same->dword == value.dword))
        return false;
    // Ensure gives the key at path, also in the case where the Find above found none.
    RegKey& k = store.Ensure(path);
    if (RegValue* existing = RegistryStore::FindValue(k, value.name)) {
      // Replaces type and data but keeps the stored spelling: if FindValue matches "PATH" for
      // "Path", the file keeps "PATH".
      const QString spelling = existing->name;
      *existing = value;
      existing->name = spelling;
    } else {
      k.values.push_back(value);
    }
    return true;
  });
}

// For example, app "A" and section "S" give "Software\VB and VBA Program Settings\A\S".
QString SettingsKey(const QString& app, const QString& section) {
  return QStringLiteral("Software\\VB and VBA Program Settings\\") + app + u'\\' + section;
}

}  // namespace

QString StoreFile() {
  const QString over = qEnvironmentVariable("TUNORA_REGISTRY");
  if (!over.isEmpty()) return over;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/tunora/registry.ini");
}

bool CreateKey(Root root, const QString& key) {
  const QString path = FullPath(root, key);
  return Update([&](RegistryStore& store) {
    // A key that already exists is left as it is, and nothing is written.
    if (store.Find(path)) return false;
    store.Ensure(path);
    return true;
  });
}

// Reads and parses the whole store on each call; nothing is cached between calls.
bool KeyExists(Root root, const QString& key) { return Load().Find(FullPath(root, key)) != nullptr; }

bool SetString(Root root, const QString& key, const QString& name, const QString& value) {
  RegValue v;
  v.type = RegValue::Sz;
  v.name = name;
  v.text = value;
  return SetValue(root, key, v);
}

bool SetDword(Root root, const QString& key, const QString& name, quint32 value) {
  RegValue v;
  v.type = RegValue::Dword;
  v.name = name;
  v.dword = value;
  return SetValue(root, key, v);
}

std::optional<QString> QueryString(Root root, const QString& key, const QString& name) {
  const RegistryStore store = Load();
  const RegKey* k = store.Find(FullPath(root, key));
  if (!k) return std::nullopt;
  const RegValue* v = RegistryStore::FindValue(*k, name);
  // A name holding a DWORD reads as absent here, just as a string does in QueryDword.
  if (!v || v->type != RegValue::Sz) return std::nullopt;
  return v->text;
}

std::optional<quint32> QueryDword(Root root, const QString& key, const QString& name) {
  const RegistryStore store = Load();
  const RegKey* k = store.Find(FullPath(root, key));
  if (!k) return std::nullopt;
  const RegValue* v = RegistryStore::FindValue(*k, name);
  if (!v || v->type != RegValue::Dword) return std::nullopt;
  return v->dword;
}

bool DeleteValue(Root root, const QString& key, const QString& name) {
  const QString path = FullPath(root, key);
  bool found = false;
  const bool ok = Update([&](RegistryStore& store) {
    RegKey* k = store.Find(path);
    if (!k) return false;
    for (qsizetype i = 0; i < k->values.size(); ++i) {
      // Names match without regard to case, and only the first match is removed.
      if (k->values[i].name.compare(name, Qt::CaseInsensitive) == 0) {
        k->values.removeAt(i);
        found = true;
        return true;
      }
    }
    return false;
  });
  // True only when a value was removed; a missing key or name gives false whatever the update
  // reports.
  return ok && found;
}

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue) {
  // A missing value, or one that is not a string, yields defaultValue.
  return QueryString(Root::CurrentUser, SettingsKey(app, section), key).value_or(defaultValue);
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
  return SetString(Root::CurrentUser, SettingsKey(app, section), key, value);
}

}  // namespace platform::registry
