#include "platform/profile/Profile.h"

#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/atomicfile/AtomicFile.h"
#include "platform/basic/AsciiCase.h"
#include "platform/basic/BasicError.h"

namespace platform::profile {
namespace {

constexpr qsizetype kMaxRead = 255;  // a 256-character buffer, less its terminator

// Blanks around names and values. A CR left by a CR CR LF line end and a
// Ctrl-Z (the old end-of-file mark) count as blanks, as Windows reads them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\x1a'; }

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
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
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

// Calls f(line) for each line of the content, without its line end, until f
// returns false. A line ends at LF, CR LF, CR CR LF or a lone CR; a final line
// end does not start a new line.
template <class F>
void ForEachLine(QByteArrayView all, F&& f) {
  qsizetype start = 0;
  const qsizetype size = all.size();
  const char* data = all.data();
  while (start < size) {
    const void* lf = std::memchr(data + start, '\n', size_t(size - start));
    qsizetype end = lf ? static_cast<const char*>(lf) - data : size;
    if (const void* cr = std::memchr(data + start, '\r', size_t(end - start))) end = static_cast<const char*>(cr) - data;
    if (!f(all.sliced(start, end - start))) return;
    if (end >= size) return;
    qsizetype next = end;
    while (next < size && all[next] == '\r') ++next;
    if (next < size && all[next] == '\n') ++next;
    start = next;
  }
}

std::vector<QByteArrayView> SplitLines(QByteArrayView content) {
  std::vector<QByteArrayView> lines;
  ForEachLine(content, [&](QByteArrayView line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

// The text encoding of a profile file: code page 874, or the Unicode form a
// byte-order mark at its start names. The lines are parsed as bytes of code
// page 874 or, for a file with a mark, of UTF-8; a write goes back in the
// file's own encoding, mark included.
enum class Encoding { Cp874, Utf8, Utf16Le, Utf16Be };

struct WorkText {
  Encoding encoding = Encoding::Cp874;
  QByteArray bytes;  // code page 874 or UTF-8, without the mark
};

WorkText ToWork(const QByteArray& raw) {
  if (raw.startsWith("\xEF\xBB\xBF")) return {Encoding::Utf8, raw.mid(3)};
  const bool le = raw.startsWith("\xFF\xFE"), be = raw.startsWith("\xFE\xFF");
  if (le || be) {
    QStringDecoder decode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decode(QByteArrayView(raw).sliced(2));
    return {le ? Encoding::Utf16Le : Encoding::Utf16Be, text.toUtf8()};
  }
  return {Encoding::Cp874, raw};
}

QByteArray FromWork(const QByteArray& bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Cp874: return bytes;
    case Encoding::Utf8: return QByteArray("\xEF\xBB\xBF") + bytes;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool le = encoding == Encoding::Utf16Le;
      QStringEncoder encode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
      return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encode(QString::fromUtf8(bytes)));
    }
  }
  return bytes;
}

QByteArray EncodeText(const QString& text, Encoding encoding, bool* lossless) {
  if (encoding == Encoding::Cp874) return cp874::Encode(text, lossless);
  if (lossless) *lossless = true;
  return text.toUtf8();
}

QString DecodeText(QByteArrayView bytes, Encoding encoding) {
  return encoding == Encoding::Cp874 ? cp874::Decode(bytes.toByteArray()) : QString::fromUtf8(bytes);
}

QByteArrayView StripQuotes(QByteArrayView v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.sliced(1, v.size() - 2);
  return v;
}

// Names are trimmed and stored in the file's encoding, as the writer stores them.
QByteArray EncodeName(const QString& name, Encoding encoding, bool* exact = nullptr) {
  bool lossless = true;
  QByteArray bytes = EncodeText(name.trimmed(), encoding, &lossless);
  if (exact) *exact = lossless;
  return bytes;
}

// A value reads back as written unless the reader would trim blanks around it
// or take matching quotes off it.
bool ReadsBackAsWritten(const QString& value) {
  const QByteArray latin = value.toUtf8();
  const QByteArrayView v(latin);
  return Trim(v).size() == v.size() && StripQuotes(v).size() == v.size();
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
  if (ReadWholeFile(file, &content)) {
    const WorkText text = ToWork(content);
    const QByteArray wantSection = EncodeName(section, text.encoding);
    const QByteArray wantKey = EncodeName(key, text.encoding);
    bool inSection = false, seenSection = false;
    std::optional<QString> found;
    ForEachLine(text.bytes, [&](QByteArrayView raw) {
      const Line line = Classify(raw);
      if (line.kind == Line::Section) {
        // Only the first of sections that share a name counts.
        if (inSection) return false;
        inSection = !seenSection && SameName(line.name, wantSection);
        seenSection = seenSection || inSection;
      } else if (inSection && line.kind == Line::Entry && SameName(line.name, wantKey)) {
        found = DecodeText(StripQuotes(line.value), text.encoding).left(kMaxRead);
        return false;
      }
      return true;
    });
    if (found) return *found;
  }
  return defaultValue.left(kMaxRead);
}

WriteResult WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                      const QString& file, long* errorNumber) {
  bool changed = false;
  bool sectionExact = true, keyExact = true, valueExact = true;
  const QString sectionText = OneLine(section, &changed);
  const QString keyText = OneLine(key, &changed);
  const QString valueText = OneLine(value, &changed);
  if (!ReadsBackAsWritten(valueText)) changed = true;
  if (errorNumber) *errorNumber = 0;
  if (sectionText.trimmed().isEmpty() || keyText.trimmed().isEmpty()) {
    if (errorNumber) *errorNumber = err::InvalidProcedureCall;
    return WriteResult::Failed;
  }

  const AtomicUpdateResult r = AtomicUpdate(file, [&](QByteArray& content) {
    const WorkText text = ToWork(content);
    const QByteArray sectionBytes = EncodeName(sectionText, text.encoding, &sectionExact);
    const QByteArray keyBytes = EncodeName(keyText, text.encoding, &keyExact);
    const QByteArray valueBytes = EncodeText(valueText, text.encoding, &valueExact);
    const std::vector<QByteArrayView> views = SplitLines(text.bytes);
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
    content = FromWork(Join(lines), text.encoding);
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
  const AtomicUpdateResult r = AtomicUpdate(file, [&](QByteArray& content) {
    const WorkText text = ToWork(content);
    const QByteArray sectionBytes = EncodeName(section, text.encoding);
    const QByteArray keyBytes = EncodeName(key, text.encoding);
    const std::vector<QByteArrayView> views = SplitLines(text.bytes);
    bool inSection = false;
    qsizetype found = -1;
    for (qsizetype i = 0; i < qsizetype(views.size()); ++i) {
      const Line line = Classify(views[size_t(i)]);
      if (line.kind == Line::Section) {
        if (inSection) break;  // only the first of sections that share a name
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
    content = FromWork(Join(lines), text.encoding);
    return true;
  });
  return r.ok;
}

QStringList GetSectionNames(const QString& file) {
  QByteArray content;
  QStringList names;
  if (!ReadWholeFile(file, &content)) return names;
  const WorkText text = ToWork(content);
  QSet<QString> seen;
  for (auto v : SplitLines(text.bytes)) {
    const Line line = Classify(v);
    if (line.kind != Line::Section) continue;
    const QString name = DecodeText(line.name, text.encoding);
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
  const WorkText text = ToWork(content);
  const QByteArray want = EncodeName(section, text.encoding);
  QSet<QString> seen;
  bool inSection = false;
  for (auto v : SplitLines(text.bytes)) {
    const Line line = Classify(v);
    if (line.kind == Line::Section) {
      if (inSection) break;  // only the first of sections that share a name
      inSection = SameName(line.name, want);
    } else if (inSection && line.kind == Line::Entry) {
      const QString name = DecodeText(line.name, text.encoding);
      if (!seen.contains(name.toLower())) {
        seen.insert(name.toLower());
        names << name;
      }
    }
  }
  return names;
}

}  // namespace platform::profile
