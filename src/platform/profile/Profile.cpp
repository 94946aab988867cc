#include "platform/profile/Profile.h"

#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <vector>

#include "platform/atomicfile/AtomicFile.h"
#include "platform/basic/BasicError.h"

namespace platform::profile {
namespace {

constexpr qsizetype kMaxRead = 255;  // a 256-character buffer, less its terminator

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView Trim(QByteArrayView v) {
  qsizetype b = 0, e = v.size();
  while (b < e && IsBlank(v[b])) ++b;
  while (e > b && IsBlank(v[e - 1])) --e;
  return v.sliced(b, e - b);
}

// Bytes of code page 874 compared without regard to ASCII case (Thai has none).
bool SameName(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One line of the file, without its line end.
struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  QByteArrayView name;   // section or key name, trimmed
  QByteArrayView value;  // entry value, trimmed
};

Line Classify(QByteArrayView raw) {
  Line line;
  const QByteArrayView t = Trim(raw);
  if (t.startsWith('[')) {
    line.kind = Line::Section;
    qsizetype close = t.indexOf(']');
    line.name = Trim(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
    return line;
  }
  const qsizetype eq = t.indexOf('=');
  if (eq < 0) return line;
  line.kind = Line::Entry;
  line.name = Trim(t.first(eq));
  line.value = Trim(t.sliced(eq + 1));
  return line;
}

// Splits the content into lines; a final line end does not start a new line.
std::vector<QByteArrayView> SplitLines(const QByteArray& content) {
  std::vector<QByteArrayView> lines;
  const QByteArrayView all(content);
  qsizetype start = 0;
  while (start < all.size()) {
    qsizetype nl = all.indexOf('\n', start);
    qsizetype end = nl < 0 ? all.size() : nl;
    QByteArrayView line = all.sliced(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(line);
    if (nl < 0) break;
    start = nl + 1;
  }
  return lines;
}

QByteArrayView StripQuotes(QByteArrayView v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.sliced(1, v.size() - 2);
  return v;
}

// Names are trimmed and stored in code page 874, as the writer stores them.
QByteArray EncodeName(const QString& name, bool* exact = nullptr) {
  bool lossless = true;
  QByteArray bytes = cp874::Encode(name.trimmed(), &lossless);
  if (exact) *exact = lossless;
  return bytes;
}

// A line break inside a name or value would start a line of its own in the
// file (and could forge a key): it is stored as a blank.
QString OneLine(const QString& text, bool* changed) {
  if (!text.contains(u'\r') && !text.contains(u'\n')) return text;
  *changed = true;
  QString s = text;
  s.replace(u'\r', u' ').replace(u'\n', u' ');
  return s;
}

QByteArray Join(const std::vector<QByteArray>& lines) {
  QByteArray out;
  qsizetype size = 0;
  for (const auto& l : lines) size += l.size() + 2;
  out.reserve(size);
  for (const auto& l : lines) {
    out.append(l);
    out.append("\r\n", 2);
  }
  return out;
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& file) {
  QByteArray content;
  const QByteArray wantSection = EncodeName(section);
  const QByteArray wantKey = EncodeName(key);
  if (ReadWholeFile(file, &content)) {
    const QByteArrayView all(content);
    bool inSection = false;
    qsizetype start = 0;
    while (start < all.size()) {
      qsizetype nl = all.indexOf('\n', start);
      qsizetype end = nl < 0 ? all.size() : nl;
      QByteArrayView raw = all.sliced(start, end - start);
      start = nl < 0 ? all.size() : nl + 1;
      // Cheap pre-test: only section lines and lines of the wanted section matter.
      const Line line = Classify(raw.endsWith('\r') ? raw.chopped(1) : raw);
      if (line.kind == Line::Section) {
        inSection = SameName(line.name, wantSection);
      } else if (inSection && line.kind == Line::Entry && SameName(line.name, wantKey)) {
        return cp874::Decode(StripQuotes(line.value).toByteArray()).left(kMaxRead);
      }
    }
  }
  return defaultValue.left(kMaxRead);
}

WriteResult WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                      const QString& file, long* errorNumber) {
  bool changed = false;
  bool sectionExact = true, keyExact = true, valueExact = true;
  const QByteArray sectionBytes = EncodeName(OneLine(section, &changed), &sectionExact);
  const QByteArray keyBytes = EncodeName(OneLine(key, &changed), &keyExact);
  const QByteArray valueBytes = cp874::Encode(OneLine(value, &changed), &valueExact);
  if (errorNumber) *errorNumber = 0;
  if (sectionBytes.isEmpty() || keyBytes.isEmpty()) {
    if (errorNumber) *errorNumber = err::InvalidProcedureCall;
    return WriteResult::Failed;
  }

  const AtomicUpdateResult r = AtomicUpdate(file, [&](QByteArray& content) {
    const std::vector<QByteArrayView> views = SplitLines(content);
    std::vector<QByteArray> lines;
    lines.reserve(views.size() + 3);
    for (auto v : views) lines.push_back(v.toByteArray());

    const QByteArray entry = keyBytes + '=' + valueBytes;
    qsizetype sectionAt = -1, lastContent = -1, keyAt = -1;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
      const Line line = Classify(lines[size_t(i)]);
      if (line.kind == Line::Section) {
        if (sectionAt >= 0) break;  // the end of the wanted section
        if (SameName(line.name, sectionBytes)) sectionAt = lastContent = i;
      } else if (sectionAt >= 0) {
        if (!Trim(lines[size_t(i)]).isEmpty()) lastContent = i;
        if (line.kind == Line::Entry && SameName(line.name, keyBytes)) {
          keyAt = i;
          break;
        }
      }
    }
    if (keyAt >= 0) {
      // In place; the key keeps the spelling it has in the file.
      const Line line = Classify(lines[size_t(keyAt)]);
      lines[size_t(keyAt)] = line.name.toByteArray() + '=' + valueBytes;
    } else if (sectionAt >= 0) {
      lines.insert(lines.begin() + lastContent + 1, entry);
    } else {
      if (!lines.empty() && !Trim(lines.back()).isEmpty()) lines.emplace_back();
      lines.push_back('[' + sectionBytes + ']');
      lines.push_back(entry);
    }
    content = Join(lines);
    return true;
  });
  if (!r.ok) {
    if (errorNumber) *errorNumber = r.errorNumber;
    return WriteResult::Failed;
  }
  return (changed || !sectionExact || !keyExact || !valueExact) ? WriteResult::StoredLossy : WriteResult::Stored;
}

WriteResult WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                      const QString& file) {
  return WritePrivateProfileString(section, key, value, file, nullptr);
}

bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& file) {
  const QByteArray sectionBytes = EncodeName(section);
  const QByteArray keyBytes = EncodeName(key);
  const AtomicUpdateResult r = AtomicUpdate(file, [&](QByteArray& content) {
    const std::vector<QByteArrayView> views = SplitLines(content);
    bool inSection = false;
    qsizetype found = -1;
    for (qsizetype i = 0; i < qsizetype(views.size()); ++i) {
      const Line line = Classify(views[size_t(i)]);
      if (line.kind == Line::Section) {
        inSection = SameName(line.name, sectionBytes);
      } else if (inSection && line.kind == Line::Entry && SameName(line.name, keyBytes)) {
        found = i;
        break;
      }
    }
    if (found < 0) return false;
    std::vector<QByteArray> lines;
    for (qsizetype i = 0; i < qsizetype(views.size()); ++i)
      if (i != found) lines.push_back(views[size_t(i)].toByteArray());
    content = Join(lines);
    return true;
  });
  return r.ok;
}

QStringList GetSectionNames(const QString& file) {
  QByteArray content;
  QStringList names;
  if (!ReadWholeFile(file, &content)) return names;
  QSet<QString> seen;
  for (auto v : SplitLines(content)) {
    const Line line = Classify(v);
    if (line.kind != Line::Section) continue;
    const QString name = cp874::Decode(line.name.toByteArray());
    if (!seen.contains(name.toLower())) {
      seen.insert(name.toLower());
      names << name;
    }
  }
  return names;
}

QStringList GetKeyNames(const QString& section, const QString& file) {
  QByteArray content;
  QStringList names;
  if (!ReadWholeFile(file, &content)) return names;
  const QByteArray want = EncodeName(section);
  QSet<QString> seen;
  bool inSection = false;
  for (auto v : SplitLines(content)) {
    const Line line = Classify(v);
    if (line.kind == Line::Section) {
      inSection = SameName(line.name, want);
    } else if (inSection && line.kind == Line::Entry) {
      const QString name = cp874::Decode(line.name.toByteArray());
      if (!seen.contains(name.toLower())) {
        seen.insert(name.toLower());
        names << name;
      }
    }
  }
  return names;
}

}  // namespace platform::profile
