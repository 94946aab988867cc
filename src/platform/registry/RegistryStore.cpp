/*
 * Reads and writes the registry store's text form. Parse splits the content into lines, opens a
 * key at each bracketed line, and turns each UTF-8 "name=sz:..." or "name=dword:..." line into a
 * typed value of the current key. Any other line is kept as raw bytes, either among that key's
 * other lines or, before the first key, in the preamble. Serialize writes the preamble, then each
 * key's header, its re-escaped values and its kept lines. Paths and value names are matched
 * without case, so the first spelling stays.
 */
#include "platform/registry/RegistryStore.h"

#include <QStringDecoder>

namespace platform::registry {
namespace {

// An empty name is written as "@", the default value. "%", "=" and line breaks anywhere, "[", "@"
// or a blank at the start, and a blank at the end become "%" plus hex, so "@x" is written "%40x".
QString EscapeName(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("@");
  QString out;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    const bool special = c == u'%' || c == u'=' || c == u'\r' || c == u'\n' ||
                         (i == 0 && (c == u'[' || c == u'@' || c == u' ')) ||
                         (i == name.size() - 1 && c == u' ');
    if (special)
      out += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    else
      out += c;
  }
  return out;
}

QString UnescapeName(const QString& text) {
  if (text == QLatin1String("@")) return {};
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A "%" not followed by two hex digits stays a literal "%".
    if (text[i] == u'%' && i + 2 < text.size()) {
      bool ok = false;
      const int code = text.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Line breaks are escaped so that a value always fits on its one line.
QString EscapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    if (c == u'\\') out += QLatin1String("\\\\");
    else if (c == u'\n') out += QLatin1String("\\n");
    else if (c == u'\r') out += QLatin1String("\\r");
    else out += c;
  }
  return out;
}

QString UnescapeValue(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      const QChar n = text[++i];
      // Any other character after a backslash is kept as it is, so "\\" gives one backslash; a
      // lone backslash at the end is kept.
      out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ParseValue(const QByteArray& line, RegValue* value) {
  // Names escape "=", so the first "=" is always the separator; eq <= 0 rejects a line without "="
  // or with an empty name part.
  const qsizetype eq = line.indexOf('=');
  if (eq <= 0) return false;
  const QString name = UnescapeName(QString::fromUtf8(line.left(eq)));
  const QByteArray rest = line.mid(eq + 1);
  if (rest.startsWith("sz:")) {
    value->type = RegValue::Sz;
    value->text = UnescapeValue(QString::fromUtf8(rest.mid(3)));
  } else if (rest.startsWith("dword:")) {
    bool ok = false;
    const qulonglong v = rest.mid(6).trimmed().toULongLong(&ok);
    // A line such as "dword:4294967296" is rejected and is then kept verbatim.
    if (!ok || v > 0xFFFFFFFFull) return false;
    value->type = RegValue::Dword;
    value->dword = quint32(v);
  } else {
    return false;
  }
  value->name = name;
  return true;
}

bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decode(bytes);
  Q_UNUSED(text);
  // A stateless decoder reports any invalid byte sequence through hasError.
  return !decode.hasError();
}

}  // namespace

RegistryStore RegistryStore::Parse(const QByteArray& content) {
  RegistryStore store;
  RegKey* current = nullptr;
  for (QByteArray line : content.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    // A size above 2 rejects "[]". A repeated header for the same path (any case) reopens the
    // earlier key.
    if (line.startsWith('[') && line.endsWith(']') && line.size() > 2) {
      const QString path = QString::fromUtf8(line.mid(1, line.size() - 2));
      current = &store.Ensure(path);
      // A key whose name is no UTF-8 keeps its line as it was.
      if (!IsUtf8(line) && current->header.isEmpty()) current->header = line;
      continue;
    }
    // Blank lines are dropped; Serialize puts one blank line between keys.
    if (line.isEmpty()) continue;
    RegValue value;
    // A value line that is no UTF-8 would come back with U+FFFD in it, and a
    // second line for a value name would be lost: both stay as they are.
    if (current && IsUtf8(line) && ParseValue(line, &value) && !FindValue(*current, value.name)) {
      current->values.push_back(value);
      continue;
    }
    if (current) current->other.push_back(line);
    else store.preamble_.push_back(line);
  }
  return store;
}

QByteArray RegistryStore::Serialize() const {
  QByteArray out;
  for (const auto& l : preamble_) out += l + '\n';
  for (const RegKey& key : keys_) {
    // No blank line is written at the very start of the file.
    if (!out.isEmpty()) out += '\n';
    out += (key.header.isEmpty() ? '[' + key.path.toUtf8() + ']' : key.header) + '\n';
    for (const RegValue& v : key.values) {
      out += EscapeName(v.name).toUtf8() + '=';
      if (v.type == RegValue::Sz) out += "sz:" + EscapeValue(v.text).toUtf8();
      else out += "dword:" + QByteArray::number(v.dword);
      out += '\n';
    }
    for (const auto& l : key.other) out += l + '\n';
  }
  return out;
}

RegKey* RegistryStore::Find(const QString& path) {
  for (RegKey& k : keys_)
    if (k.path.compare(path, Qt::CaseInsensitive) == 0) return &k;
  return nullptr;
}

const RegKey* RegistryStore::Find(const QString& path) const {
  return const_cast<RegistryStore*>(this)->Find(path);
}

RegKey& RegistryStore::Ensure(const QString& path) {
  if (RegKey* k = Find(path)) return *k;
  keys_.push_back(RegKey{path, {}, {}, {}});
  return keys_.back();
}

RegValue* RegistryStore::FindValue(RegKey& key, const QString& name) {
  for (RegValue& v : key.values)
    if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

const RegValue* RegistryStore::FindValue(const RegKey& key, const QString& name) {
  return FindValue(const_cast<RegKey&>(key), name);
}

}  // namespace platform::registry
