#pragma once
// Turns the common-dialog filter form "Description|*.a;*.b|Other|*.*" into
// Qt's "Description (*.a *.b);;Other (*)", and tests names against such
// patterns without regard to case.
#include <QString>
#include <QStringList>

namespace platform::ui {

QString ToQtFilter(const QString& commonDialogFilter);
// The patterns of the first filter ("*.a", "*.b"), for scripted answers.
QStringList FirstFilterPatterns(const QString& commonDialogFilter);

}  // namespace platform::ui
