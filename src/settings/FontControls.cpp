/*
 * Builds the shared face list, four style boxes and size bar, and relays user actions as
 * FaceChosen, StyleClicked and SizeChosen. The Show* methods restyle every target font. The Load*
 * methods also set the controls without emitting those signals, because setChecked and setValue do
 * not fire clicked or actionTriggered. LoadKey feeds a stored settings text to a Load* step and,
 * in a restore, copies the text on only after that step accepted it.
 */
#include "settings/FontControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QVariant>

#include "core/mConfig.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/window/Window.h"
#include "settings/FontList.h"

namespace settings {

namespace {

using platform::window::TwipsRect;

// Turns one style flag on or off in a font; an index outside the four styles leaves the font as it
// was.
void SetStyle(QFont& font, int style, bool on) {
  switch (style) {
    case FontControls::Bold: font.setBold(on); break;
    case FontControls::Italic: font.setItalic(on); break;
    case FontControls::Underline: font.setUnderline(on); break;
    case FontControls::Strike: font.setStrikeOut(on); break;
    default: break;
  }
}

}  // namespace

FontControls::FontControls(QWidget* frame, QPoint origin, const QString& suffix, const QString& sizeLabelName,
                           QList<QWidget*> targets)
    : QObject(frame), targets_(std::move(targets)) {
  const int x = origin.x();
  const int y = origin.y();
  auto* faceCaption = new QLabel(QStringLiteral("แบบตัวอักษร :"), frame);
  faceCaption->setGeometry(TwipsRect(x, y, 2445, 225));

  cboFontsScreen = new QComboBox(frame);
  cboFontsScreen->setObjectName(QStringLiteral("cboFontsScreen") + suffix);
  cboFontsScreen->setGeometry(TwipsRect(x, y + 225, 2445, 315));
  FillFontList(*cboFontsScreen);

  // Two columns 1275 twips apart and two rows: Bold and Italic above, Underline and Strike below,
  // indexed in Style order.
  const QPoint boxes[kStyles] = {{x, y + 630}, {x + 1275, y + 630}, {x, y + 915}, {x + 1275, y + 915}};
  for (int style = 0; style < kStyles; ++style) {
    auto* box = new QCheckBox(KeyOf(style), frame);
    box->setObjectName(QStringLiteral("chk") + KeyOf(style) + suffix);
    box->setGeometry(TwipsRect(boxes[style].x(), boxes[style].y(), 1245, 240));
    // Each box's caption is drawn in the style it stands for.
    QFont captionFont = box->font();
    SetStyle(captionFont, style, true);
    box->setFont(captionFont);
    // clicked comes only from the user, never from setChecked, so LoadStyle emits nothing.
    connect(box, &QCheckBox::clicked, this, [this, style](bool on) { emit StyleClicked(style, on); });
    chkStyle[style] = box;
  }

  lblSize = new QLabel(QStringLiteral("ขนาดตัวอักษร :"), frame);
  lblSize->setObjectName(sizeLabelName);
  lblSize->setGeometry(TwipsRect(x, y + 1230, 2445, 225));
  hsbFontSize = new QScrollBar(Qt::Horizontal, frame);
  hsbFontSize->setObjectName(QStringLiteral("hsbFontSize") + suffix);
  hsbFontSize->setGeometry(TwipsRect(x, y + 1455, 2445, 255));
  hsbFontSize->setRange(kMinSize, kMaxSize);
  hsbFontSize->setSingleStep(1);
  hsbFontSize->setPageStep(5);
  // The bar starts at 10 until LoadSize sets a stored size.
  hsbFontSize->setValue(10);

  // activated fires only on the user's choice, so SelectFace reports nothing.
  connect(cboFontsScreen, &QComboBox::activated, this,
          [this](int index) { emit FaceChosen(cboFontsScreen->itemText(index)); });
  // An action has already moved the position, not yet the value: a step that
  // leaves the value where it is (at an end) reports nothing. A drag reports
  // once, where the thumb is let go.
  connect(hsbFontSize, &QAbstractSlider::actionTriggered, this, [this](int action) {
    // SliderNoAction carries no step; during a drag each SliderMove is skipped, and the release
    // handler reports instead.
    if (action == QAbstractSlider::SliderNoAction) return;
    if (action == QAbstractSlider::SliderMove && hsbFontSize->isSliderDown()) return;
    const int size = hsbFontSize->sliderPosition();
    // The position has already moved but the value has not. At 70, a right arrow leaves the
    // position at 70 too, so nothing is emitted.
    if (size != hsbFontSize->value()) emit SizeChosen(size);
  });
  // Remembers the value a drag starts from, so a drag that ends where it began reports nothing.
  connect(hsbFontSize, &QAbstractSlider::sliderPressed, this, [this] { sizeAtPress_ = hsbFontSize->value(); });
  connect(hsbFontSize, &QAbstractSlider::sliderReleased, this, [this] {
    if (hsbFontSize->value() != sizeAtPress_) emit SizeChosen(hsbFontSize->value());
  });
}

QString FontControls::KeyOf(int style) {
  static const QString keys[kStyles] = {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline"),
                                        QStringLiteral("Strike")};
  // Any index outside 0..3 gives an empty key.
  return style >= 0 && style < kStyles ? keys[style] : QString();
}

QString FontControls::SizeCaption(int size) { return QStringLiteral("ขนาดตัวอักษร : ") + QString::number(size); }

// Each target's font is copied, changed and set back. A null target raises partway, and targets
// before it keep their change.
void FontControls::EachTargetFont(const std::function<void(QFont&)>& change) {
  for (QWidget* target : targets_) {
    if (!target) platform::Raise(platform::err::ObjectVariableNotSet);
    QFont font = target->font();
    change(font);
    target->setFont(font);
  }
}

void FontControls::LoadStyle(int style, const QString& text) {
  // Any non-zero number turns the style on: "1" or "-1" are on, while "" or "abc" give 0 and are
  // off.
  const bool on = platform::basic::Val(text) != 0;
  ShowStyle(style, on);
  // The targets are changed before the box is checked; setChecked does not emit clicked, so no
  // StyleClicked follows.
  chkStyle[style]->setChecked(on);
}

void FontControls::LoadSize(const QString& text) {
  const double size = platform::basic::ToDblStrict(QVariant(text));
  // Zero or a negative size is refused before the range check.
  if (size <= 0) platform::Raise(platform::err::InvalidPropertyValue);
  // A size the bar refuses never reaches the targets (a huge one would not
  // fit in memory).
  if (!core::IsOfferedFontSize(size))
    platform::Raise(platform::err::InvalidPropertyValue,
                    QStringLiteral("Invalid property value: font size %1 is outside %2 to %3")
                        .arg(text.trimmed())
                        .arg(kMinSize)
                        .arg(kMaxSize));
  // The targets take the exact text value, the bar and caption its whole value: "12.4" gives 12.4
  // pt targets and a bar at 12.
  EachTargetFont([&](QFont& font) { font.setPointSizeF(size); });
  const int whole = platform::basic::CInt(size);
  hsbFontSize->setValue(whole);
  lblSize->setText(SizeCaption(whole));
}

void FontControls::LoadFace(const QString& text) {
  const QString face = StandInFace(text);
  // An empty name skips restyling, but SelectFace still runs and raises for it. A name the list
  // lacks has already restyled the targets when it raises.
  if (!face.isEmpty()) ShowFace(face);
  SelectFace(*cboFontsScreen, text);
}

void FontControls::ShowStyle(int style, bool on) {
  EachTargetFont([&](QFont& font) { SetStyle(font, style, on); });
}

// Takes whole points only, as the bar gives them.
void FontControls::ShowSize(int size) {
  EachTargetFont([&](QFont& font) { font.setPointSize(size); });
  lblSize->setText(SizeCaption(size));
}

void FontControls::ShowFace(const QString& face) {
  EachTargetFont([&](QFont& font) { font.setFamily(face); });
}

void LoadKey(const QString& from, const QString& to, const QString& key,
             const std::function<void(const QString&)>& apply) {
  const QString text = mConfig::read_ini(from, key);
  // apply runs before the write, so a refused key raises and nothing is written for it.
  apply(text);
  if (!to.isEmpty()) mConfig::write_ini(to, key, text);
}

// The text goes through Val first, so "" or non-numeric text becomes 0 before the range check.
qint64 ColourNumber(const QString& text) { return platform::window::StoredColourNumber(platform::basic::Val(text)); }

}  // namespace settings
