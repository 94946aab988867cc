#pragma once
// Small SQLite files for the database layer's tests, made with SQLite itself
// (the song schema belongs to core and has its own tests).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tunora::test {

// Creates an SQLite file and runs the statements in it; false on any failure.
bool MakeSqliteFile(const QString& path, const QStringList& statements);
// A file with a table t(x TEXT) holding `rows` rows of 200 bytes each.
bool MakeFilledFile(const QString& path, int rows);
QByteArray ReadBytes(const QString& path);
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace tunora::test
