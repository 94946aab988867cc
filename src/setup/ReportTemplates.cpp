/*
 * Builds the four shipped report layouts and writes each as a JSON file into a folder. Layout
 * gives every report the same heading, footer, font and five columns, and varies only the
 * subtitle, sort keys and grouping. WriteReportTemplates walks ShippedReportTemplates in order and
 * stops at the first file it cannot write.
 */
#include "setup/ReportTemplates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/basic/BasicError.h"

namespace setup {
namespace {

platform::report::ReportTemplate Layout(const QString& subtitle, const QStringList& sortBy, const QString& groupBy) {
  platform::report::ReportTemplate t;
  t.title = QStringLiteral("{title}");
  t.subtitle = subtitle;
  t.footer = QStringLiteral("รวม {count} เพลง");
  t.font = QStringLiteral("Loma");
  t.fontSize = 10;
  t.sortBy = sortBy;
  t.groupBy = groupBy;
  // The widths add up to 100 (12+32+22+24+10), and only the size column is right-aligned.
  t.columns = {{QStringLiteral("id"), QStringLiteral("รหัส"), 12, Qt::AlignLeft},
               {QStringLiteral("name"), QStringLiteral("ชื่อเพลง"), 32, Qt::AlignLeft},
               {QStringLiteral("namesong"), QStringLiteral("ศิลปิน"), 22, Qt::AlignLeft},
               {QStringLiteral("nameAlbum"), QStringLiteral("อัลบั้ม"), 24, Qt::AlignLeft},
               {QStringLiteral("sizeFile"), QStringLiteral("ขนาด (MB)"), 10, Qt::AlignRight}};
  return t;
}

// Any BasicError from loading counts as not ours, so the file is rewritten. Other exception types
// are not caught here.
bool IsOurTemplate(const QString& path) {
  try {
    platform::report::LoadTemplate(path);
    return true;
  } catch (const platform::BasicError&) {
    return false;
  }
}

}  // namespace

QList<ShippedReport> ShippedReportTemplates() {
  // Every sort after the first key adds id, so songs with equal titles or artists stay in code
  // order. The album report groups by nameAlbum and keeps id order inside each group.
  return {{QStringLiteral("menuMusic.rpt"), Layout(QStringLiteral("เรียงตามรหัสเพลง"), {QStringLiteral("id")}, {})},
          {QStringLiteral("menuMusic2.rpt"),
           Layout(QStringLiteral("เรียงตามชื่อเพลง"), {QStringLiteral("name"), QStringLiteral("id")}, {})},
          {QStringLiteral("menuMusic3.rpt"),
           Layout(QStringLiteral("เรียงตามชื่อศิลปิน"), {QStringLiteral("namesong"), QStringLiteral("id")}, {})},
          {QStringLiteral("menuMusic4.rpt"),
           Layout(QStringLiteral("รายการเพลงตามอัลบั้ม"), {QStringLiteral("id")}, QStringLiteral("nameAlbum"))}};
}

bool WriteReportTemplates(const QString& rptFolder, QStringList& written, QString* error) {
  if (!QDir().mkpath(rptFolder)) {
    if (error) *error = QStringLiteral("Cannot create the folder ") + rptFolder;
    return false;
  }
  for (const ShippedReport& r : ShippedReportTemplates()) {
    const QString path = rptFolder + QLatin1Char('/') + r.fileName;
    // An existing file that loads is kept even when its layout differs from the shipped one.
    if (QFile::exists(path) && IsOurTemplate(path)) continue;
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(platform::report::TemplateJson(r.layout)) < 0 || !file.commit()) {
      if (error) *error = QStringLiteral("Cannot write ") + path;
      return false;
    }
    written << QStringLiteral("rpt/") + r.fileName;
  }
  return true;
}

}  // namespace setup
