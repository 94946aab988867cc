#pragma once
// The library reports without their window: the four kinds with their
// templates in the program's rpt folder and headings, the filter lists
// (record labels, genres, album names, each beginning with "ทั้งหมด"), and
// the report itself: the songs of the albums that pass the filters (bound
// values, compared without regard to case), laid out by the kind's template
// with the user's heading as the formula "title", plain text.
#include <QString>
#include <QStringList>

#include "platform/report/Report.h"

namespace manager {

struct ReportFilters {
  QString label;  // GroupSong
  QString genre;  // TypeSong
  QString album;  // NameAlbum
};

class LibraryReport {
 public:
  static constexpr int kKinds = 4;
  // "ทั้งหมด": the first entry of every filter list; it filters nothing.
  static QString All();
  // The heading of a kind ("" for a kind outside 1 to 4).
  static QString Heading(int kind);
  // "<program folder>/rpt/menuMusic.rpt" ... "menuMusic4.rpt" ("" outside 1 to 4).
  static QString TemplateFile(int kind);
  static QString TemplateName(int kind);

  // The filter lists, "ทั้งหมด" first, then the distinct values in the order
  // the database returns them. Raise on a database failure.
  static QStringList GroupSongs();
  static QStringList TypeSongs(const QString& label);
  static QStringList NameAlbums(const QString& label, const QString& genre);

  // The report of a kind, its songs with the fields id, name, namesong,
  // nameAlbum and sizeFile: raises 53 naming the template when it is missing,
  // 380 when it is no template, and the database failure.
  static platform::report::Report Build(int kind, const ReportFilters& filters, const QString& heading);
};

}  // namespace manager
