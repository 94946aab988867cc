#pragma once
// The pictures of the manager's main window, drawn at run time: the window
// background, the group buttons and their panel icons, the command buttons,
// the panels' background, minimise and exit, and the small row pictures of
// the album and song lists (folder there / missing, file there / missing).
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRect;

namespace manager::art {

// The glyph and colour of group 0..5 (songs, albums, utilities, reports,
// system settings, karaoke settings).
QString GroupGlyph(int group);
QColor GroupColour(int group);

// A rounded tile with a glyph, for the group buttons, panel icons and
// command buttons; hovered tiles are lighter.
QPixmap Tile(const QString& glyph, const QColor& colour, const QSize& size, bool hovered = false);
QPixmap PanelBackground(const QSize& size);
// The window's light background with a dark side panel behind the album
// search, the album list and the preview.
void PaintWindowBackground(QPainter& painter, const QRect& rect, const QRect& sidePanel);

// Row pictures: a folder or file that is there (green) or missing (red).
QPixmap RowMark(bool present);

}  // namespace manager::art
