/*
 * Builds the six-cell export rows and the size and count label texts. Size totals are read back
 * from each row's size text, so the label sums what is shown rather than the stored numbers.
 */
#include "manager/transfer/ExportListRows.h"

#include "core/modMain.h"
#include "library/FieldValues.h"
#include "library/SizeText.h"
#include "platform/basic/Basic.h"

namespace manager {
namespace {

// The stored size as the main song list shows it ("16.76" of a stored
// "16.759999999999998"); "-" when none is stored.
QString SizeCellNumber(const QVariant& sizeFile) {
  const QString stored = modMain::ChkNull(sizeFile);
  // A "-" from ChkNull is kept as it is, so the cell reads "-MB.", which ExportSizeOfCell counts
  // as 0.
  if (stored == QStringLiteral("-")) return stored;
  return library::fields::NumberText(library::fields::Number(sizeFile));
}

}  // namespace

QStringList ExportListRow(int number, const QVariant& id, const QVariant& name, const QVariant& namesong,
                          const QVariant& sizeFile, const QString& path) {
  return {QString::number(number), id.toString(), modMain::ChkNull(name), modMain::ChkNull(namesong),
          SizeCellNumber(sizeFile) + QStringLiteral("MB."), path};
}

double ExportSizeOfCell(const QString& sizeCell) { return platform::basic::Val(sizeCell.left(6)); }

QString SumSizeFile(const QList<QStringList>& rows) {
  QStringList sizeCells;
  sizeCells.reserve(rows.size());
  // Index 4 is the fifth cell, the size text; a row without it gives an empty cell.
  for (const QStringList& row : rows) sizeCells << row.value(4);
  return SumSizeCells(sizeCells);
}

QString SumSizeCells(const QStringList& sizeCells) {
  // An empty list gives "0 Mb." directly, without calling library::SizeText.
  if (sizeCells.isEmpty()) return QStringLiteral("0 Mb.");
  double total = 0;
  for (const QString& cell : sizeCells) total += ExportSizeOfCell(cell);
  return library::SizeText(total);
}

QString SizeLabelText(const QList<QStringList>& rows) { return QStringLiteral("ขนาดไฟล์: ") + SumSizeFile(rows); }

QString SizeLabelTextOfCells(const QStringList& sizeCells) {
  return QStringLiteral("ขนาดไฟล์: ") + SumSizeCells(sizeCells);
}

QString CountLabelText(int rows) {
  return QStringLiteral("เพลงจำนวน:    ") + QString::number(rows) + QStringLiteral(" ไฟล์");
}

}  // namespace manager
