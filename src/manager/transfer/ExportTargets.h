#pragma once
// Where the export run puts each song: the job folder under the export
// folder, and in it "NN.title_artist.dat" (the position from 1, at least two
// digits). Title and artist go through the file-name cleaner, so a target
// never leaves the job folder whatever the list says.
#include <QDateTime>
#include <QString>

namespace manager {

// The job name the window proposes: "ddmmyyhhmm".
QString ExportJobName(const QDateTime& now);

// True when the job name can be one folder name: not blank, no "/", not "."
// nor "..", no NUL.
bool IsSingleFolderName(const QString& jobName);

// "<export folder>/<job>/" (one "/" between, whatever the folder ends in).
QString ExportJobFolder(const QString& exportFolder, const QString& jobName);

// "03.ABC_XYZ.dat" for position 3.
QString ExportTargetName(int position, const QString& title, const QString& artist);

}  // namespace manager
