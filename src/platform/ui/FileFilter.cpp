/*
 * Converts common-dialog filter strings into Qt name filters by walking the "|"-separated
 * description and pattern pairs, and cleans each ";" list through SplitPatterns.
 */
#include "platform/ui/FileFilter.h"

namespace platform::ui {

namespace {
// Trims each pattern, turns "*.*" into "*" and drops empty ones. " *.a ; ;*.*" gives "*.a" and
// "*".
QStringList SplitPatterns(const QString& patterns) {
  QStringList out;
  for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    if (!p.isEmpty()) out << p;
  }
  return out;
}
}  // namespace

QString ToQtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  // Walks the parts as pairs, so a trailing description with no pattern part is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const QStringList patterns = SplitPatterns(parts[i + 1]);
    // A pair left with no patterns adds no entry.
    if (patterns.isEmpty()) continue;
    // Qt reads the patterns from the last parentheses; a description that
    // already lists them in parentheses would repeat them.
    description.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  // A bare list without "|" repeats itself as the description. "*.mp3;*.wav" gives "*.mp3 *.wav
  // (*.mp3 *.wav)".
  if (entries.isEmpty() && parts.size() == 1 && !filter.trimmed().isEmpty()) {
    // A bare pattern list without a description.
    const QStringList patterns = SplitPatterns(filter);
    entries << patterns.join(QLatin1Char(' ')) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

QStringList FirstFilterPatterns(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  // With no "|", the whole string is read as one pattern list.
  if (parts.size() >= 2) return SplitPatterns(parts[1]);
  return SplitPatterns(filter);
}

}  // namespace platform::ui
