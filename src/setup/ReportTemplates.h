#pragma once
// The four report templates of the manager's reports, written into the
// program folder's rpt/ as our JSON layouts: menuMusic.rpt by song code,
// menuMusic2.rpt by title, menuMusic3.rpt by artist, menuMusic4.rpt by album
// then code. Each lists code, title, artist, album and size under the
// heading the user types (the formula "title").
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/report/ReportTemplate.h"

namespace setup {

struct ShippedReport {
  QString fileName;
  platform::report::ReportTemplate layout;
};
QList<ShippedReport> ShippedReportTemplates();

// Writes each template that is missing or that is no template of ours (the
// old programs' report files cannot be read here), keeping the rest; adds
// "rpt/<name>" to written for each file it wrote. False when a file cannot be
// written (*error says which).
bool WriteReportTemplates(const QString& rptFolder, QStringList& written, QString* error);

}  // namespace setup
