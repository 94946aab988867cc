#pragma once
// The registry the programs use, kept in one UTF-8 file per user:
// $XDG_CONFIG_HOME/tunora/registry.ini, or TUNORA_REGISTRY when set.
// It holds the ODBC data source "velmo" (HKLM\SOFTWARE\ODBC\ODBC.INI\...),
// "Volatile Environment\HOMEDRIVE" (absent by default) and the per-user
// application settings ("karaoke"). Writes are atomic and taken under an flock.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::registry {

enum class Root { LocalMachine, CurrentUser };

QString StoreFile();

// Key paths use "\" as in "SOFTWARE\ODBC\ODBC.INI\velmo"; names match without case.
bool CreateKey(Root root, const QString& key);
bool KeyExists(Root root, const QString& key);
bool SetString(Root root, const QString& key, const QString& name, const QString& value);   // REG_SZ
bool SetDword(Root root, const QString& key, const QString& name, quint32 value);           // REG_DWORD
std::optional<QString> QueryString(Root root, const QString& key, const QString& name);
std::optional<quint32> QueryDword(Root root, const QString& key, const QString& name);
bool DeleteValue(Root root, const QString& key, const QString& name);

// Per-user application settings (the Visual Basic GetSetting/SaveSetting store),
// under HKCU\Software\VB and VBA Program Settings\<app>\<section>.
QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = {});
bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);

}  // namespace platform::registry
