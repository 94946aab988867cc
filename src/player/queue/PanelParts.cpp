/*
 * Builds the pieces that the player's floating panels share, and hands control back to the player
 * window. The button and label are child widgets with fixed pixel geometry and their own style
 * sheets. The background rule is appended to the panel's sheet and keyed on its object name. The
 * focus and pointer helpers act on frmMain only when core::Forms reports that it is loaded.
 */
#include "player/queue/PanelParts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/frmMain.h"
#include "player/window/modMouse_Control.h"

namespace player {

QToolButton* PanelButton(QWidget* parent, const QString& name, const QString& glyph, int left, int top) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(glyph);
  // Twips(315) is 315 / 15, so each button is 21 by 21 pixels.
  button->setGeometry(left, top, Twips(315), Twips(315));
  // With no focus policy, clicking a panel button leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral(
      "QToolButton { color: white; background: #303848; border: 1px solid #8090a0; border-radius: 3px; }"
      "QToolButton:pressed, QToolButton:checked { background: #60a0e0; }"));
  return button;
}

QLabel* CountLabel(QWidget* parent, int left, int top, int width, int height) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("lblQ"));
  label->setGeometry(left, top, width, height);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; border: 1px solid white; "
                                      "background: transparent; }"));
  QFont font(QStringLiteral("Loma"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  label->setFont(font);
  return label;
}

void PaintPanelBackground(QWidget* panel) {
  // A plain QWidget paints a style-sheet background only with this attribute set.
  panel->setAttribute(Qt::WA_StyledBackground, true);
  // The panel needs its object name set before this call, because the #name selector limits the
  // gradient to the panel itself and not its children; appending keeps any earlier rules.
  panel->setStyleSheet(panel->styleSheet() +
                       QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                      "stop:0 #101828, stop:1 #000000); border: 2px solid #405070; "
                                      "border-radius: 6px; }")
                           .arg(panel->objectName()));
}

void GiveFocusToPlayer() {
  if (MenuActive != 0) return;
  // The timers that hand the focus back (the overlay sliding away, the
  // load's own grab) may fire while a panel is up: taking the focus from it
  // would close it.
  if (QApplication::activeModalWidget()) return;
  if (auto* main = core::Forms::IfLoaded<frmMain>()) {
    main->activateWindow();
    // Command1 may be absent, in which case the window is activated without moving the focus to a
    // widget.
    if (main->Command1) main->Command1->setFocus();
  }
}

QWidget* PlayerWindow() { return core::Forms::IfLoaded<frmMain>(); }

void ParkPointerOnPlayer() {
  if (auto* main = core::Forms::IfLoaded<frmMain>()) modMouse_Control::M__CenterMouseOn(main->Command1);
}

}  // namespace player
