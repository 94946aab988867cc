#pragma once
// How the data classes read a column of the song database. A database written
// by an older program may hold NULL anywhere; these readers say, in one place,
// what each kind of column becomes then.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::db {
class Recordset;
}

namespace library::fields {

// The stored value as text; NULL gives "".
QString AsStored(const QVariant& value);
// The same, read straight from the current row: for the lists of thousands of rows.
QString AsStored(const platform::db::Recordset& rs, int column);
// Through the program's null guard: "-" for NULL or blank (the manager also trims).
QString Guarded(const QVariant& value);
// A file name as stored, blanks and all (a name may begin or end with one);
// "-" for NULL or a blank name, as the null guard gives.
QString FileName(const QVariant& value);
// A column the read cannot do without (identifiers, file name, size):
// NULL raises Invalid use of Null (94).
QString Required(const QVariant& value);
// The stored text read as a number; NULL or no number gives 0.
double Number(const QVariant& value);
// Taken to the nearest whole number, halves to the even neighbour.
qint64 WholeNumber(const QVariant& value);
// A date column; NULL gives the current date and time.
QDateTime Date(const QVariant& value);
// How a date is stored.
QString DateText(const QDateTime& value);

// A plain number text as the lists show it: 12.5 -> "12.5", 3 -> "3".
QString NumberText(double value);

// A text value to be written: trimmed, "-" when empty (the manager's guard).
QString Normalised(const QString& value);

}  // namespace library::fields
