/*
 * Rewrites one list-file cell so ';' and line breaks cannot split cells or lines.
 */
#include "core/ListFileCell.h"

namespace core {

QString ListFileCell(QString text) {
  text.replace(QLatin1Char(';'), QLatin1Char(','));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

}  // namespace core
