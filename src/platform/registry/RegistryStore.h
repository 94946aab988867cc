#pragma once
// The registry store file as a list of keys with typed values, and its text
// form. One key per block:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBC.INI\velmo]
//   DBQ=sz:/home/user/karaoke/karaoke.mdb
//   DriverId=dword:25
// Names match without regard to case and keep the spelling they were created
// with. "@" is a key's default value; "%", "=", "[", "@" and line breaks in
// names and "\" and line breaks in values are escaped. Lines that are not
// understood are kept as they are, so nothing written by another version is lost.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace platform::registry {

struct RegValue {
  enum Type { Sz, Dword } type = Sz;
  QString name;
  QString text;      // Sz
  quint32 dword = 0; // Dword
};

struct RegKey {
  QString path;               // "HKEY_CURRENT_USER\Software\..."
  QVector<RegValue> values;
  QVector<QByteArray> other;  // lines kept verbatim
};

class RegistryStore {
 public:
  static RegistryStore Parse(const QByteArray& content);
  QByteArray Serialize() const;

  RegKey* Find(const QString& path);
  const RegKey* Find(const QString& path) const;
  RegKey& Ensure(const QString& path);
  static RegValue* FindValue(RegKey& key, const QString& name);
  static const RegValue* FindValue(const RegKey& key, const QString& name);

 private:
  QVector<QByteArray> preamble_;  // lines before the first key
  QVector<RegKey> keys_;
};

}  // namespace platform::registry
