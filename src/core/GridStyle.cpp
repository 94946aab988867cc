#include "core/GridStyle.h"

#include <QLabel>
#include <QPixmap>
#include <functional>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace core {

namespace {

using platform::basic::Val;
using platform::widgets::ListGrid;

const QString kObject = QStringLiteral("mConfig");
constexpr long kInvalidPicture = 481;

bool FlagOn(const QString& section, const QString& key) { return Val(mConfig::read_ini(section, key)) != 0; }

QColor ColourOf(const QString& section, const QString& key) {
  return platform::window::FromVbColor(platform::window::StoredColourNumber(Val(mConfig::read_ini(section, key))));
}

// The font size as the player takes it: the text itself, so an empty or
// non-numeric text is a type mismatch.
double SizeAsText(const QString& section) {
  return platform::basic::ToDblStrict(QVariant(mConfig::read_ini(section, QStringLiteral("FontSize"))));
}

// A size the dialogs do not offer (0 for an empty text in the manager, or a
// size no list could draw) is not applied: the font keeps its size.
void SetSize(QFont& font, double size) {
  if (IsOfferedFontSize(size)) font.setPointSizeF(size);
}

// Steps 1 to 4 shared by the two list appliers; each key read just before
// it is applied and applied at once, so a failure keeps the earlier ones.
void ApplyListFontAndColour(ListGrid& list, const QString& section, bool sizeAsText) {
  using Setter = void (QFont::*)(bool);
  const std::pair<const char*, Setter> flags[] = {
      {"Bold", &QFont::setBold}, {"Italic", &QFont::setItalic}, {"Underline", &QFont::setUnderline},
      {"Strike", &QFont::setStrikeOut}};
  for (const auto& [key, setter] : flags) {
    QFont font = list.font();
    (font.*setter)(FlagOn(section, QString::fromLatin1(key)));
    list.setFont(font);
  }
  QFont font = list.font();
  SetSize(font, sizeAsText ? SizeAsText(section) : Val(mConfig::read_ini(section, QStringLiteral("FontSize"))));
  list.setFont(font);
  const QString name = mConfig::read_ini(section, QStringLiteral("fontname"));
  font = list.font();
  if (!name.isEmpty()) font.setFamily(name);
  list.setFont(font);
  list.SetForeColor(ColourOf(section, QStringLiteral("ForeColor")));
}

QLabel* LabelOf(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
  if (!label) platform::Raise(730, QStringLiteral("Control '%1' not found").arg(QString::fromLatin1(name)));
  return label;
}

}  // namespace

bool IsOfferedFontSize(double size) {
  // The whole value as the dialogs' size bar takes it (halves to even).
  if (!(size >= kMinFontSize - 1 && size <= kMaxFontSize + 1)) return false;
  const qint16 whole = platform::basic::CInt(size);
  return whole >= kMinFontSize && whole <= kMaxFontSize;
}

void LoadDataGrdEffect(ListGrid& list) {
  core::Guard(kObject, QStringLiteral("LoadDataGrdEffect"), [&] {
    const QString section = QStringLiteral("settingGrid");
    ApplyListFontAndColour(list, section, IsPlayer());
    list.SetHeaderForeColor(ColourOf(section, QStringLiteral("HeaderForeColor")));
    if (FlagOn(section, QStringLiteral("setBGImg"))) {
      const QString pic = mConfig::read_ini(section, QStringLiteral("pic"));
      if (!pic.isEmpty() && platform::fso().FileExists(pic)) {
        QPixmap picture;
        if (!picture.load(platform::fso().Resolve(pic))) platform::Raise(kInvalidPicture, QStringLiteral("Invalid picture"));
        list.SetBackgroundPicture(picture);
      }
    } else {
      // The colour shows only without a picture, so a picture of an earlier
      // setting goes.
      list.SetBackgroundPicture({});
      list.SetBackColor(ColourOf(section, QStringLiteral("BackColor")));
    }
  });
}

void LoadDataGrdEffectList(ListGrid& list) {
  core::Guard(kObject, QStringLiteral("LoadDataGrdEffectList"),
              [&] { ApplyListFontAndColour(list, QStringLiteral("settingGrid_Main"), true); });
}

void LoadDataGrdEffectFind(QWidget* window) {
  core::Guard(kObject, QStringLiteral("LoadDataGrdEffectFind"), [&] {
    if (!window) platform::Raise(platform::err::ObjectVariableNotSet);
    const QString section = QStringLiteral("settingGrid_Main2");
    QLabel* labels[] = {LabelOf(window, "lblKey"), LabelOf(window, "lblSong"), LabelOf(window, "lblKey2"),
                        LabelOf(window, "lblSong2")};
    auto eachFont = [&](const std::function<void(QFont&)>& change) {
      for (QLabel* label : labels) {
        QFont font = label->font();
        change(font);
        label->setFont(font);
      }
    };
    using Setter = void (QFont::*)(bool);
    const std::pair<const char*, Setter> flags[] = {
        {"Bold", &QFont::setBold}, {"Italic", &QFont::setItalic}, {"Underline", &QFont::setUnderline},
        {"Strike", &QFont::setStrikeOut}};
    for (const auto& [key, setter] : flags) {
      const bool on = FlagOn(section, QString::fromLatin1(key));
      eachFont([&](QFont& f) { (f.*setter)(on); });
    }
    const double size = SizeAsText(section);
    eachFont([&](QFont& f) { SetSize(f, size); });
    const QString name = mConfig::read_ini(section, QStringLiteral("fontname"));
    if (!name.isEmpty()) eachFont([&](QFont& f) { f.setFamily(name); });
    auto setColour = [](QLabel* label, const QColor& colour) {
      QPalette p = label->palette();
      p.setColor(QPalette::WindowText, colour);
      label->setPalette(p);
    };
    setColour(labels[0], ColourOf(section, QStringLiteral("ForeColor")));
    setColour(labels[1], ColourOf(section, QStringLiteral("HeaderForeColor")));
  });
}

}  // namespace core
