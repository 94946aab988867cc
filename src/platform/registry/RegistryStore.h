#pragma once
// The registry store file as a list of keys with typed values, and its text
// form. One key per block:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBC.INI\velmo]
//   DBQ=sz:/home/user/karaoke/karaoke.mdb
//   DriverId=dword:25
// Names match without regard to case and keep the spelling they were created
// with. "@" is a key's default value; "%", "=", "[", "@" and line breaks in
// names and "\" and line breaks in values are escaped. Lines that are not
// understood (including lines that are no UTF-8 and the later lines of a value
// named twice, of which the first counts) are kept byte for byte, so nothing
// written by another version is lost.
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
  QVector<QByteArray> other;  // lines kept verbatim (not understood, not UTF-8, a value named twice)
  QByteArray header;          // the key's own line when its name is no UTF-8, else ""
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
