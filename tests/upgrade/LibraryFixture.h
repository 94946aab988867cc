#pragma once
// Song databases for the upgrade tests, made by the schema tool: an older-format
// library (two albums, four songs with Thai titles and no marks), a current one,
// and small readers of what ends up on disk.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace upgrade::test {

// The older format: table song without TimeStart/TimeStop.
QString MakeOldLibrary(const QString& path);
// The current format with one song titled `title` (marks set).
QString MakeCurrentLibrary(const QString& path, const QString& title = QStringLiteral("เพลงเดิม"));

int CountRows(const QString& path, const QString& table, const QString& where = {});
QStringList SongColumns(const QString& path);
QStringList SongTitles(const QString& path);

QByteArray Bytes(const QString& path);
// Every entry below a folder (recursively), relative, sorted.
QStringList Listing(const QString& folder);

}  // namespace upgrade::test
