#pragma once
// The font part that every frame of the appearance dialogs shares: the face
// list, the Bold, Italic, Underline and Strike boxes (each caption drawn in
// its own style) and the size bar (8 to 70) with its label. The controls
// restyle the frame's targets (sample labels, or a list grid) and report what
// the user did; the dialog stores it. Loading a stored value goes through the
// Load* steps, which raise when a control refuses the value, so that a load
// stops at the first refused key as its caller reports it.
//
// The size bar reports a size at an arrow step, a page step, a wheel turn or
// the end of a thumb drag; a step at either end reports nothing.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <functional>

#include "core/GridStyle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QWidget;

namespace settings {

class FontControls : public QObject {
  Q_OBJECT
 public:
  enum Style { Bold, Italic, Underline, Strike };
  static constexpr int kStyles = 4;
  static constexpr int kMinSize = core::kMinFontSize;
  static constexpr int kMaxSize = core::kMaxFontSize;

  // Builds the controls in frame, the face caption at origin (twips); the
  // controls are named "cboFontsScreen", "chkBold"... followed by suffix, the
  // size caption sizeLabelName.
  FontControls(QWidget* frame, QPoint originTwips, const QString& suffix, const QString& sizeLabelName,
               QList<QWidget*> targets);

  // The settings key of a style: "Bold", "Italic", "Underline", "Strike".
  static QString KeyOf(int style);
  // "ขนาดตัวอักษร : " followed by the size.
  static QString SizeCaption(int size);

  // Loading steps. Style: on when the number is non-zero (box and targets).
  // Size: the text itself is the targets' size (an empty or non-numeric text
  // raises Type mismatch), its whole value the bar's (outside 8 to 70 raises
  // Invalid property value before the targets take it). Face: the targets
  // take the name (or its stand-in), then the list selects it (raises when
  // the list does not hold it).
  void LoadStyle(int style, const QString& text);
  void LoadSize(const QString& text);
  void LoadFace(const QString& text);

  // Effects of the user's choices on the targets (and the size caption).
  void ShowStyle(int style, bool on);
  void ShowSize(int size);
  void ShowFace(const QString& face);

  QComboBox* cboFontsScreen = nullptr;
  std::array<QCheckBox*, kStyles> chkStyle{};  // chkBold, chkItalic, chkUnderline, chkStrike
  QLabel* lblSize = nullptr;                    // Label1 / Label7
  QScrollBar* hsbFontSize = nullptr;

 signals:
  void FaceChosen(const QString& face);
  void StyleClicked(int style, bool on);
  void SizeChosen(int size);

 private:
  void EachTargetFont(const std::function<void(QFont&)>& change);
  QList<QWidget*> targets_;
  int sizeAtPress_ = 0;
};

// One key of a load or of a restore: the text is read from section from and
// handed to apply (which raises when refused); in a restore (to not empty)
// the text is then written, as read, under the same key of section to.
void LoadKey(const QString& from, const QString& to, const QString& key,
             const std::function<void(const QString&)>& apply);

// A stored colour number read as a number (0 for an empty or non-numeric text,
// or a number outside the colour range).
qint64 ColourNumber(const QString& text);

}  // namespace settings
