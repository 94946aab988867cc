#include "platform/basic/Basic.h"

#include <cstdlib>
#include <cmath>
#include <iterator>

#include <QVarLengthArray>

#include "platform/basic/BasicError.h"

namespace platform::basic {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr quint64 kExactWhole = quint64(1) << 53;  // every whole number up to it is a double

// Reads the number at the start of `text` the way Val does: blanks anywhere in
// the number are skipped, an optional sign, digits with one ".", an optional
// exponent ("E" or "D"). Sets *consumed to the count of characters read
// (blanks included) and *digits to whether any digit was seen.
// A number of at most 2^53 in its digits and 22 decimals, without exponent
// (sizes, counts, codes), is one exact division, which rounds as strtod does;
// any other is given to strtod.
double ScanNumber(const QString& text, int* consumed, bool* digits) {
  QVarLengthArray<char, 64> number;
  int i = 0;
  const int n = text.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    number.append(char(text[i].unicode()));
    ++i;
  }
  bool seenDigit = false, seenPoint = false, exact = true;
  quint64 whole = 0;  // the digits read as one whole number, while exact
  int decimals = 0;
  for (;;) {
    skipBlanks();
    if (i >= n) break;
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      number.append(char(c.unicode()));
      seenDigit = true;
      const unsigned digit = c.unicode() - u'0';
      if (exact && whole <= (kExactWhole - digit) / 10) {
        whole = whole * 10 + digit;
        if (seenPoint) ++decimals;
      } else {
        exact = false;
      }
      ++i;
    } else if (c == u'.' && !seenPoint) {
      number.append('.');
      seenPoint = true;
      ++i;
    } else {
      break;
    }
  }
  int end = i;
  bool exponentRead = false;
  if (seenDigit && i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
    int j = i + 1;
    QVarLengthArray<char, 16> exponent;
    exponent.append('e');
    while (j < n && IsBlank(text[j])) ++j;
    if (j < n && (text[j] == u'+' || text[j] == u'-')) exponent.append(char(text[j++].unicode()));
    bool expDigit = false;
    for (;;) {
      while (j < n && IsBlank(text[j])) ++j;
      if (j < n && text[j] >= u'0' && text[j] <= u'9') {
        exponent.append(char(text[j++].unicode()));
        expDigit = true;
      } else {
        break;
      }
    }
    if (expDigit) {
      number.append(exponent.constData(), exponent.size());
      end = j;
      exponentRead = true;
    }
  }
  if (consumed) *consumed = end;
  if (digits) *digits = seenDigit;
  if (!seenDigit) return 0.0;
  if (exact && !exponentRead && decimals < int(std::size(kExactPowersOfTen))) {
    const double value = double(whole) / kExactPowersOfTen[decimals];
    return negative ? -value : value;
  }
  number.append('\0');
  return std::strtod(number.constData(), nullptr);
}

double RoundHalfEven(double value) {
  // nearbyint honours the current rounding mode; the programs never change it
  // from round-to-nearest, which breaks ties to even.
  return std::nearbyint(value);
}

// A text that is wholly one number (blanks around it allowed), as the strict
// conversions accept it.
bool ParseStrict(const QString& text, double* out) {
  int consumed = 0;
  bool digits = false;
  const double v = ScanNumber(text, &consumed, &digits);
  if (!digits) return false;
  for (int i = consumed; i < text.size(); ++i)
    if (!IsBlank(text[i])) return false;
  *out = v;
  return true;
}

double StrictNumber(const QVariant& value) {
  if (value.isNull() || !value.isValid()) Raise(err::TypeMismatch);
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    default: break;
  }
  double v = 0;
  if (!ParseStrict(value.toString(), &v)) Raise(err::TypeMismatch);
  return v;
}

// "12.50" -> "12.5", "3.000" -> "3"
QString TrimFraction(QString s) {
  if (!s.contains(u'.')) return s;
  while (s.endsWith(u'0')) s.chop(1);
  if (s.endsWith(u'.')) s.chop(1);
  return s;
}

}  // namespace

double Val(const QString& text) { return ScanNumber(text, nullptr, nullptr); }

double Val(const QVariant& value) {
  if (value.isNull() || !value.isValid()) Raise(err::InvalidUseOfNull);
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toDouble();
    default: return Val(value.toString());
  }
}

qint16 CInt(double value) {
  const double r = RoundHalfEven(value);
  if (!(r >= -32768.0 && r <= 32767.0)) Raise(err::Overflow);
  return static_cast<qint16>(r);
}

qint32 CLng(double value) {
  const double r = RoundHalfEven(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(err::Overflow);
  return static_cast<qint32>(r);
}

qint16 ValInt(const QString& text) { return CInt(Val(text)); }
qint32 ValLng(const QString& text) { return CLng(Val(text)); }

qint16 ToIntStrict(const QVariant& value) { return CInt(StrictNumber(value)); }
qint32 ToLngStrict(const QVariant& value) { return CLng(StrictNumber(value)); }
double ToDblStrict(const QVariant& value) { return StrictNumber(value); }

QString CStr(double value) {
  if (std::isnan(value) || std::isinf(value)) Raise(err::Overflow);
  if (value == 0) return QStringLiteral("0");
  QString s = QString::number(value, 'g', 15);
  const int e = s.indexOf(u'e');
  if (e < 0) return s;
  // 1e+20 -> 1E+20, 1.5e-05 -> 1.5E-05, as the run time writes them.
  QString mantissa = TrimFraction(s.left(e));
  QString exponent = s.mid(e + 1);
  const QChar sign = exponent.startsWith(u'-') ? u'-' : u'+';
  if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) exponent.remove(0, 1);
  while (exponent.size() < 2) exponent.prepend(u'0');
  return mantissa + u'E' + sign + exponent;
}

QString CStr(qint64 value) { return QString::number(value); }

QString Format(double value, const QString& pattern) {
  QString body = pattern;
  bool percent = false;
  if (body.endsWith(u'%')) {
    percent = true;
    body.chop(1);
    value *= 100.0;
  }
  const int point = body.indexOf(u'.');
  const QString intPart = point < 0 ? body : body.left(point);
  const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
  const int minInt = int(intPart.count(u'0'));
  const int decimals = int(fracPart.size());
  const int minDecimals = int(fracPart.count(u'0'));

  // Round half away from zero at the last shown decimal, as Format does.
  const double scale = std::pow(10.0, decimals);
  double scaled = std::round(std::fabs(value) * scale + 1e-9 * std::max(1.0, std::fabs(value) * scale));
  const bool negative = value < 0 && scaled != 0;
  QString digits = QString::number(scaled, 'f', 0);
  while (digits.size() < decimals + 1) digits.prepend(u'0');
  QString whole = digits.left(digits.size() - decimals);
  QString frac = digits.right(decimals);
  // Optional decimals ("#") drop trailing zeros down to the required ones.
  while (frac.size() > minDecimals && frac.endsWith(u'0')) frac.chop(1);
  while (whole.startsWith(u'0')) whole.remove(0, 1);
  while (whole.size() < minInt) whole.prepend(u'0');
  // A "," in the whole part ("##,###") groups the digits by thousands.
  if (intPart.contains(u','))
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, u',');
  QString out = whole;
  if (point >= 0) out += u'.' + frac;
  if (negative) out.prepend(u'-');
  if (percent) out += u'%';
  return out;
}

QString Format(const QDateTime& value, const QString& pattern) {
  const QDate d = value.date();
  const QTime t = value.time();
  QString out;
  const int n = pattern.size();
  bool lastWasHour = false;
  for (int i = 0; i < n;) {
    const QChar c = pattern[i].toLower();
    int run = 1;
    while (i + run < n && pattern[i + run].toLower() == c) ++run;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (c == u'd') {
      out += run >= 2 ? two(d.day()) : QString::number(d.day());
      lastWasHour = false;
    } else if (c == u'y') {
      out += run >= 4 ? QString::number(d.year()) : two(d.year() % 100);
      lastWasHour = false;
    } else if (c == u'h') {
      out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
      lastWasHour = true;
    } else if (c == u'n') {
      out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
      lastWasHour = false;
    } else if (c == u's') {
      out += run >= 2 ? two(t.second()) : QString::number(t.second());
      lastWasHour = false;
    } else if (c == u'm') {
      // "m" is a minute after an hour or before seconds, else the month.
      int k = i + run;
      while (k < n && !pattern[k].isLetter()) ++k;
      const bool beforeSeconds = k < n && pattern[k].toLower() == u's';
      if (lastWasHour || beforeSeconds) {
        // Standing alone before seconds ("m:ss") the minutes count on past 59.
        const int minutes = lastWasHour ? t.minute() : t.hour() * 60 + t.minute();
        out += run >= 2 ? two(minutes) : QString::number(minutes);
      } else {
        out += run >= 2 ? two(d.month()) : QString::number(d.month());
      }
      lastWasHour = false;
    } else {
      out += pattern.mid(i, run);
    }
    i += run;
  }
  return out;
}

}  // namespace platform::basic
