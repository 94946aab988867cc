/*
 * Builds the lists for the report filters and the report itself from the shared connection. Fill
 * turns a one-column query into a list that starts with All. Narrows decides which filter texts
 * add a condition, and only trimmed values are bound, never pasted into the SQL. RecordsQuery
 * composes the songs statement; ForEachRecord streams its rows as text lists in kRecordFields
 * order. Build loads the kind's template, sets the title and appends the rows one by one.
 */
#include "manager/library/LibraryReport.h"

#include "core/Conn.h"
#include "library/FieldValues.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace manager {
namespace {

// A filter text that narrows the report: neither blank nor "ทั้งหมด".
bool Narrows(const QString& text) {
  // For example "  ทั้งหมด " trims to All and narrows nothing, just like "   ".
  const QString t = text.trimmed();
  return !t.isEmpty() && t != LibraryReport::All();
}

// A NULL becomes an empty string, so a NULL column value gives an empty entry.
QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

QStringList Fill(const QString& sql, const QVariantList& params) {
  // All comes first even when the query returns no rows, which gives a one-entry list.
  QStringList entries{LibraryReport::All()};
  for (auto rs = core::Conn().Query(sql, params); !rs.AtEnd(); rs.MoveNext()) entries << Text(rs.Value(0));
  return entries;
}

}  // namespace

QString LibraryReport::All() { return QStringLiteral("ทั้งหมด"); }

QString LibraryReport::Heading(int kind) {
  switch (kind) {
    case 1: return QStringLiteral("รายงานแบบที่ 1 จัดเรียงจากรหัส");
    case 2: return QStringLiteral("รายงานแบบที่ 2 จัดเรียงจากชื่อเพลง");
    case 3: return QStringLiteral("รายงานแบบที่ 3 จัดเรียงจากชื่อศิลปิน");
    case 4: return QStringLiteral("รายงานแบบที่ 4 พิมพ์รายการเพลง");
    default: return {};
  }
}

QString LibraryReport::TemplateName(int kind) {
  if (kind < 1 || kind > kKinds) return {};
  return kind == 1 ? QStringLiteral("menuMusic.rpt") : QStringLiteral("menuMusic%1.rpt").arg(kind);
}

QString LibraryReport::TemplateFile(int kind) {
  const QString name = TemplateName(kind);
  return name.isEmpty() ? QString() : platform::ProgramFolder() + QStringLiteral("/rpt/") + name;
}

QStringList LibraryReport::GroupSongs() {
  return Fill(QStringLiteral("SELECT DISTINCT GroupSong FROM album"), {});
}

QStringList LibraryReport::TypeSongs(const QString& label) {
  // With no label every genre is listed. Otherwise the trimmed label is matched without regard to
  // case.
  if (!Narrows(label)) return Fill(QStringLiteral("SELECT DISTINCT TypeSong FROM album"), {});
  return Fill(QStringLiteral("SELECT DISTINCT TypeSong FROM album WHERE GroupSong = ?1 COLLATE NOCASE"),
              {label.trimmed()});
}

QStringList LibraryReport::NameAlbums(const QString& label, const QString& genre) {
  // The condition drops albums whose id is empty, and by SQL's NULL rules it drops those with a
  // NULL id too.
  QString sql = QStringLiteral("SELECT DISTINCT NameAlbum FROM album WHERE NOT id = ''");
  QVariantList params;
  if (Narrows(label)) {
    params << label.trimmed();
    // Each placeholder's number is the count of values bound so far. Label and genre give ?1 and
    // ?2, and a genre alone gives ?1.
    sql += QStringLiteral(" AND GroupSong = ?%1 COLLATE NOCASE").arg(params.size());
  }
  if (Narrows(genre)) {
    params << genre.trimmed();
    sql += QStringLiteral(" AND TypeSong = ?%1 COLLATE NOCASE").arg(params.size());
  }
  return Fill(sql, params);
}

namespace {

// The statement of the report's songs and its bound filter values.
std::pair<QString, QVariantList> RecordsQuery(const ReportFilters& filters) {
  QString sql = QStringLiteral(
      "SELECT Song.id, Song.name, Song.namesong, Album.nameAlbum, Song.sizeFile "
      "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id WHERE Album.id <> ''");
  QVariantList params;
  // The conditions are added in the order album, genre, label and numbered as bound. With only
  // genre and label set, this gives TypeSong = ?1 and GroupSong = ?2.
  const std::pair<QString, const char*> narrowing[] = {
      {filters.album, "Album.NameAlbum"}, {filters.genre, "Album.TypeSong"}, {filters.label, "Album.GroupSong"}};
  for (const auto& [text, column] : narrowing) {
    if (!Narrows(text)) continue;
    params << text.trimmed();
    // Column names come from the fixed table above; only the user's texts are bound.
    sql += QStringLiteral(" AND %1 = ?%2 COLLATE NOCASE").arg(QLatin1String(column)).arg(params.size());
  }
  sql += QStringLiteral(" ORDER BY Song.id");
  return {sql, params};
}

// These names follow the SELECT's column order and the order of the lists that ForEachRecord
// builds.
const QStringList kRecordFields{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("namesong"),
                                QStringLiteral("nameAlbum"), QStringLiteral("sizeFile")};

// Each song of the report, as its values in the order of kRecordFields.
template <typename Visit>
void ForEachRecord(const ReportFilters& filters, Visit visit) {
  const auto [sql, params] = RecordsQuery(filters);
  for (auto rs = core::Conn().Query(sql, params); !rs.AtEnd(); rs.MoveNext()) {
    // The id is kept as stored and the three names are trimmed. sizeFile goes through Number and
    // then NumberText.
    visit(QStringList{Text(rs.Value(0)), Text(rs.Value(1)).trimmed(), Text(rs.Value(2)).trimmed(),
                      Text(rs.Value(3)).trimmed(),
                      library::fields::NumberText(library::fields::Number(rs.Value(4)))});
  }
}

}  // namespace

platform::report::Report LibraryReport::Build(int kind, const ReportFilters& filters, const QString& heading) {
  const QString file = TemplateFile(kind);
  // A kind outside 1 to 4 raises InvalidProcedureCall before any template is loaded.
  if (file.isEmpty()) platform::Raise(platform::err::InvalidProcedureCall);
  platform::report::Report report(platform::report::LoadTemplate(file));
  // The heading is passed as the title formula exactly as given.
  report.SetFormula(QStringLiteral("title"), heading);
  // Row by row into the report's compact store: a whole library's songs
  // are not held twice.
  report.SetFields(kRecordFields);
  ForEachRecord(filters, [&](const QStringList& values) { report.AppendRecord(values); });
  return report;
}

}  // namespace manager
