#pragma once
// The BASIC conversions every layer uses, in one place: the numeric reading of
// texts (Val), integer conversions that round halves to even and raise
// Overflow (6), number-to-text as CStr, and the Format patterns the programs use.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::basic {

// The number at the start of the text (leading blanks skipped), 0 when there is none.
double Val(const QString& text);
double Val(const QVariant& value);

// Rounds to the nearest integer, halves to the even neighbour; a result outside
// -32768..32767 (CInt) or the 32-bit range (CLng) raises Overflow (6).
qint16 CInt(double value);
qint32 CLng(double value);
// The reading procedures' form: Val then CInt / CLng.
qint16 ValInt(const QString& text);
qint32 ValLng(const QString& text);

// Strict conversions of a value that must be numeric: an empty, null or
// non-numeric value raises Type mismatch (13); out of range raises Overflow (6).
qint16 ToIntStrict(const QVariant& value);
qint32 ToLngStrict(const QVariant& value);
double ToDblStrict(const QVariant& value);

// CStr of a number: 12.5 -> "12.5", 3 -> "3", 0.5 -> "0.5", -1 -> "-1".
QString CStr(double value);
QString CStr(qint64 value);

// Format(value, pattern) for the patterns the programs use:
//   "####0000" (at least four digits), "##.00" (".50", "12.00"), "0%", "0.0%",
//   "0.00%", "00", "0", "##,###" ("1,234", "" for 0).
QString Format(double value, const QString& pattern);
// Format(date, pattern): "dd-mm-yyyy", "hh:mm:ss", "dd/mm/yyyy", "yyyy-mm-dd",
//   "m:ss" (minutes may pass 59).
QString Format(const QDateTime& value, const QString& pattern);

}  // namespace platform::basic
