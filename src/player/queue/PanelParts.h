#pragma once
// Small pieces the player's floating windows share: design sizes in twips,
// the picture buttons and count labels of the panels, the panels' dark
// artwork, and handing the focus back to the player window.
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace player {

// Twips to pixels at 96 dpi (15 twips a pixel).
constexpr int Twips(int twips) { return twips / 15; }

// A 315 x 315-twip picture button showing a glyph.
QToolButton* PanelButton(QWidget* parent, const QString& name, const QString& glyph, int left, int top);
// The white, framed, bold queue-length label.
QLabel* CountLabel(QWidget* parent, int left, int top, int width, int height);
// Gives a panel its artwork: a dark rounded frame (pure blue around it is the
// colour key, made see-through).
void PaintPanelBackground(QWidget* panel);

// Gives the player window the keyboard focus (its focus button), only while
// the exit menu is not up and no modal window (a queue panel, a dialog) is
// shown; nothing when the player window is not loaded.
void GiveFocusToPlayer();
// The player window when it is loaded, else nullptr: where the keys of a
// hidden panel or banner go.
QWidget* PlayerWindow();
// Parks the pointer on the player window's off-screen focus button.
void ParkPointerOnPlayer();

}  // namespace player
