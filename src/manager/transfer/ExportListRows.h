#pragma once
// The rows of the export window's two grids and the texts computed from them.
// An export row has six cells: number; song id; title; artist; size text
// ending in "MB." (the stored number as the main song list shows it, e.g.
// "16.76MB." of a stored "16.759999999999998"; "-MB." when none is stored);
// full path of the media file.
#include <QList>
#include <QStringList>
#include <QVariant>

namespace manager {

QStringList ExportListRow(int number, const QVariant& id, const QVariant& name, const QVariant& namesong,
                          const QVariant& sizeFile, const QString& path);

// The megabytes a size cell counts: the number at the start of its first six
// characters ("1234.56MB." counts 1234.5, "-MB." counts 0).
double ExportSizeOfCell(const QString& sizeCell);

// The total size of the rows (cell 5 of each): "0 Mb." for none, else
// "12.50 Mb." or, from 1024 on, "1.50 Gb.".
QString SumSizeFile(const QList<QStringList>& rows);
// The same from the size cells alone (cell 5 of each row).
QString SumSizeCells(const QStringList& sizeCells);

// "ขนาดไฟล์: <total>" and "เพลงจำนวน:    <n> ไฟล์", the two labels under the list.
QString SizeLabelText(const QList<QStringList>& rows);
QString SizeLabelTextOfCells(const QStringList& sizeCells);
QString CountLabelText(int rows);

}  // namespace manager
