// The appearance dialog of the player's lists and overlay: what opening shows
// and leaves on disk, what each choice stores in config.ini, the restore from
// the shipped defaults, and how it meets bad settings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"
#include "settings/ColourSwatch.h"
#include "settings/FontControls.h"
#include "settings/frmSettingGrd_Main.h"
#include "support/TempHome.h"

namespace {

using settings::FontControls;
using settings::frmSettingGrd_Main;

// Uses CRLF line endings. Every key in each live section differs from the same key in its _Default
// section (Bold 1 against 0, FontSize 14 against 20, and so on). A restore therefore changes every
// key, and a shown value tells which section it came from.
const char* const kConfig =
    "[display]\r\n"
    "changMode=0\r\n"
    "[settingGrid_Main]\r\n"
    "Bold=1\r\nItalic=0\r\nUnderline=1\r\nStrike=0\r\nFontSize=14\r\nfontname=Garuda\r\nForeColor=65535\r\n"
    "[settingGrid_Main2]\r\n"
    "Bold=0\r\nItalic=1\r\nUnderline=0\r\nStrike=1\r\nFontSize=30\r\nfontname=Purisa\r\nForeColor=255\r\n"
    "HeaderForeColor=16711680\r\n"
    "[settingGrid_Main_Default]\r\n"
    "Bold=0\r\nItalic=1\r\nUnderline=0\r\nStrike=1\r\nFontSize=20\r\nfontname=Loma\r\nForeColor=16777215\r\n"
    "[settingGrid_Main2_Default]\r\n"
    "Bold=1\r\nItalic=0\r\nUnderline=1\r\nStrike=0\r\nFontSize=24\r\nfontname=Garuda\r\nForeColor=65280\r\n"
    "HeaderForeColor=8421376\r\n";

// The sample's text colour is read from the WindowText role of its palette, where the dialog
// places the chosen colour.
QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
// Converts a stored colour number the same way the program does. For example, the tests expect the
// stored 65280 to show as QColor(0, 255, 0).
QColor Vb(qint64 n) { return platform::window::FromVbColor(n); }

// The scroll bar's own parts: its arrows, the groove beside the thumb, the thumb.
QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
  // The style option mirrors the bar's current range, position and steps, so the style reports
  // each part where it is actually drawn for this value.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  // Without the horizontal flag the style would lay out the parts as for a vertical bar, and
  // clicks would miss the arrows.
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Clicks the centre of the requested part, which is what a user's click on an arrow or on the
// groove does.
void ClickPart(QScrollBar* bar, QStyle::SubControl part) {
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, part).center());
}

// Presses on the thumb, then sends four moves of dx/4 each with the left button held, and releases
// at the full offset. The bar sees a drag through several values rather than a jump.
void DragThumbBy(QScrollBar* bar, int dx) {
  const QPoint from = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = from + QPoint(dx * step / 4, 0);
    // The button argument is NoButton because a move has no triggering button, while LeftButton in
    // the buttons argument marks it as still held.
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
  }
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

class SettingGrdMain : public ::testing::Test {
 protected:
  // Each test starts from a fresh copy of kConfig in its own temporary home.
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    platform::ui::Script::Enable();
    platform::ui::Script::Reset();
    home.write("config.ini", kConfig);
  }
  QByteArray Bytes() const { return home.read("config.ini"); }
  QString Log() const { return QString::fromLocal8Bit(home.read("log.txt")); }
  // Every key of config.ini, "section/key" -> value.
  QMap<QString, QString> Keys() const {
    QMap<QString, QString> keys;
    const QString file = home.file("config.ini");
    for (const QString& section : platform::profile::GetSectionNames(file))
      for (const QString& key : platform::profile::GetKeyNames(section, file))
        keys.insert(section + "/" + key, mConfig::read_ini(section, key));
    return keys;
  }
  tunora::test::TempHome home;
};

// Opening must neither write to config.ini nor log. The stored look must appear on the left sample
// and on both right samples.
TEST_F(SettingGrdMain, OpeningShowsTheStoredLookAndWritesNothing) {
  const QByteArray before = Bytes();
  frmSettingGrd_Main dialog;
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  EXPECT_EQ(dialog.windowTitle(), "Sorvane Tunora Player 1.011");

  // Left frame.
  EXPECT_EQ(dialog.left->cboFontsScreen->currentText(), "Garuda");
  EXPECT_TRUE(dialog.left->chkStyle[FontControls::Bold]->isChecked());
  EXPECT_FALSE(dialog.left->chkStyle[FontControls::Italic]->isChecked());
  EXPECT_TRUE(dialog.left->chkStyle[FontControls::Underline]->isChecked());
  EXPECT_EQ(dialog.left->hsbFontSize->value(), 14);
  EXPECT_EQ(dialog.left->lblSize->text(), "ขนาดตัวอักษร : 14");
  EXPECT_EQ(dialog.lblShow->font().family(), "Garuda");
  EXPECT_TRUE(dialog.lblShow->font().bold());
  EXPECT_TRUE(dialog.lblShow->font().underline());
  EXPECT_EQ(dialog.lblShow->font().pointSize(), 14);
  // The same stored number, 65535, drives both the sample's text colour and the swatch's colour.
  EXPECT_EQ(TextColour(dialog.lblShow), Vb(65535));
  EXPECT_EQ(dialog.cmdForeColor->Colour(), 65535);

  // Right frame: the font keys on both samples, ForeColor on the search line,
  // HeaderForeColor on the song line.
  EXPECT_EQ(dialog.right->cboFontsScreen->currentText(), "Purisa");
  EXPECT_EQ(dialog.right->hsbFontSize->value(), 30);
  // The right frame's font keys apply to both of its samples, while its two colour keys are split
  // between them.
  for (QLabel* sample : {dialog.lblShow2, dialog.lblShow4}) {
    EXPECT_EQ(sample->font().family(), "Purisa");
    EXPECT_TRUE(sample->font().italic());
    EXPECT_TRUE(sample->font().strikeOut());
    EXPECT_FALSE(sample->font().bold());
    EXPECT_EQ(sample->font().pointSize(), 30);
  }
  EXPECT_EQ(TextColour(dialog.lblShow2), Vb(255));
  EXPECT_EQ(TextColour(dialog.lblShow4), Vb(16711680));
  EXPECT_EQ(dialog.cmdForeColor2->Colour(), 255);
  EXPECT_EQ(dialog.cmdHcolor2->Colour(), 16711680);

  // Closing stores nothing either.
  dialog.cmdCancle_Click();
  // Cancel hides the dialog and leaves config.ini byte for byte as it was.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Bytes(), before);
}

TEST_F(SettingGrdMain, TheManagersDialogCarriesTheManagersTitle) {
  core::SetFlavour(core::Flavour::Manager);
  frmSettingGrd_Main dialog;
  EXPECT_EQ(dialog.windowTitle(), "Sorvane Tunora 1.011");
}

// Both lists must be read-only, sorted without regard to case, and built from installed faces.
// Loma must be there, and the Windows face name must not.
TEST_F(SettingGrdMain, FontListsAreSortedInstalledFacesWithoutTyping) {
  frmSettingGrd_Main dialog;
  for (QComboBox* list : {dialog.left->cboFontsScreen, dialog.right->cboFontsScreen}) {
    EXPECT_FALSE(list->isEditable());
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items, sorted);
    EXPECT_TRUE(items.contains("Loma"));
    EXPECT_FALSE(items.contains("MS Sans Serif"));
  }
}

// A stored "MS Sans Serif" (from a Windows machine) is shown as its stand-in
// and the frame loads on to its colours.
TEST_F(SettingGrdMain, MsSansSerifStandsInAsLomaAndLoadingGoesOn) {
  // Only the left section's face is replaced, so every other key still comes from kConfig.
  mConfig::write_ini("settingGrid_Main", "fontname", "MS Sans Serif");
  const QByteArray before = Bytes();
  frmSettingGrd_Main dialog;
  EXPECT_EQ(dialog.left->cboFontsScreen->currentText(), "Loma");
  EXPECT_EQ(dialog.lblShow->font().family(), "Loma");
  // The colour key comes after the face in the load, so seeing 65535 here shows loading went on
  // past the substituted face.
  EXPECT_EQ(dialog.cmdForeColor->Colour(), 65535);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  EXPECT_EQ(Bytes(), before);
}

using Action = std::function<void(frmSettingGrd_Main&)>;
// changed lists only the keys that must differ after act, and every other key must keep its value.
// An empty map means the action writes nothing.
struct ActionCase {
  const char* name;
  Action act;
  QMap<QString, QString> changed;  // "section/key" -> value; nothing else may change
};

// Every action must store its key immediately, with no separate save step, and must touch no other
// key.
TEST_F(SettingGrdMain, EachChoiceStoresItsKeyAtOnceAndNothingElse) {
  const QString l = "settingGrid_Main/", r = "settingGrid_Main2/";
  const ActionCase cases[] = {
      {"pick a face, left",
       [](frmSettingGrd_Main& d) {
         // setCurrentIndex does not emit activated, which Qt sends only for a user's choice. The
         // test emits it itself so the dialog reacts as if a user had picked the face.
         d.left->cboFontsScreen->setCurrentIndex(d.left->cboFontsScreen->findText("Norasi"));
         emit d.left->cboFontsScreen->activated(d.left->cboFontsScreen->currentIndex());
       },
       {{l + "fontname", "Norasi"}}},
      {"pick a face, right",
       [](frmSettingGrd_Main& d) {
         d.right->cboFontsScreen->setCurrentIndex(d.right->cboFontsScreen->findText("Kinnari"));
         emit d.right->cboFontsScreen->activated(d.right->cboFontsScreen->currentIndex());
       },
       {{r + "fontname", "Kinnari"}}},
      {"untick Bold", [](frmSettingGrd_Main& d) { d.left->chkStyle[FontControls::Bold]->click(); },
       {{l + "Bold", "0"}}},
      {"tick Italic", [](frmSettingGrd_Main& d) { d.left->chkStyle[FontControls::Italic]->click(); },
       {{l + "Italic", "1"}}},
      {"untick Underline", [](frmSettingGrd_Main& d) { d.left->chkStyle[FontControls::Underline]->click(); },
       {{l + "Underline", "0"}}},
      {"tick Strike", [](frmSettingGrd_Main& d) { d.left->chkStyle[FontControls::Strike]->click(); },
       {{l + "Strike", "1"}}},
      {"tick Bold2", [](frmSettingGrd_Main& d) { d.right->chkStyle[FontControls::Bold]->click(); },
       {{r + "Bold", "1"}}},
      {"untick Strike2", [](frmSettingGrd_Main& d) { d.right->chkStyle[FontControls::Strike]->click(); },
       {{r + "Strike", "0"}}},
      {"size arrow right", [](frmSettingGrd_Main& d) { ClickPart(d.left->hsbFontSize, QStyle::SC_ScrollBarAddLine); },
       {{l + "FontSize", "15"}}},
      {"size arrow left", [](frmSettingGrd_Main& d) { ClickPart(d.left->hsbFontSize, QStyle::SC_ScrollBarSubLine); },
       {{l + "FontSize", "13"}}},
      {"size page step", [](frmSettingGrd_Main& d) { ClickPart(d.right->hsbFontSize, QStyle::SC_ScrollBarAddPage); },
       {{r + "FontSize", "35"}}},
      {"left colour",
       [](frmSettingGrd_Main& d) {
         // "#102030" is expected to be stored as 0x302010: red 0x10 becomes the lowest byte and
         // blue 0x30 the highest.
         platform::ui::Script::Answer("#102030");
         d.cmdForeColor->click();
       },
       {{l + "ForeColor", QString::number(0x302010)}}},
      {"search colour",
       [](frmSettingGrd_Main& d) {
         // Green sits in the middle byte, so "#00ff00" is stored as 65280 (0x00FF00) with the same
         // digits either way round.
         platform::ui::Script::Answer("#00ff00");
         d.cmdForeColor2->click();
       },
       {{r + "ForeColor", "65280"}}},
      {"song colour",
       [](frmSettingGrd_Main& d) {
         // White has all three bytes at 0xFF, so it is stored as 16777215.
         platform::ui::Script::Answer("#ffffff");
         d.cmdHcolor2->click();
       },
       {{r + "HeaderForeColor", "16777215"}}},
      {"restore left", [](frmSettingGrd_Main& d) { d.cmdSetDefault->click(); },
       {{l + "Bold", "0"},
        {l + "Italic", "1"},
        {l + "Underline", "0"},
        {l + "Strike", "1"},
        {l + "FontSize", "20"},
        {l + "fontname", "Loma"},
        {l + "ForeColor", "16777215"}}},
      {"restore right", [](frmSettingGrd_Main& d) { d.cmdSetDefault2->click(); },
       {{r + "Bold", "1"},
        {r + "Italic", "0"},
        {r + "Underline", "1"},
        {r + "Strike", "0"},
        {r + "FontSize", "24"},
        {r + "fontname", "Garuda"},
        {r + "ForeColor", "65280"},
        {r + "HeaderForeColor", "8421376"}}},
      {"close", [](frmSettingGrd_Main& d) { d.cmdCancle->click(); }, {}},
  };
  // Each case gets a fresh config.ini and a fresh dialog. The snapshot is taken after
  // construction, so only the action's writes are compared.
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    home.write("config.ini", kConfig);
    frmSettingGrd_Main dialog;
    const QMap<QString, QString> before = Keys();
    c.act(dialog);
    QMap<QString, QString> expected = before;
    // insert overwrites any existing key, so expected is the snapshot with each changed key
    // replaced or added.
    for (auto it = c.changed.begin(); it != c.changed.end(); ++it) expected.insert(it.key(), it.value());
    EXPECT_EQ(Keys(), expected);
  }
  // Checked once after all the cases, so a log line from any action fails the test.
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Each frame's choices must reach only its own samples. The right face goes to lblShow2 and
// lblShow4 but not lblShow, and ticking Italic on the left leaves the right samples alone.
TEST_F(SettingGrdMain, ChoicesShowOnTheirFramesSamples) {
  frmSettingGrd_Main dialog;
  dialog.right->cboFontsScreen->setCurrentIndex(dialog.right->cboFontsScreen->findText("Kinnari"));
  emit dialog.right->cboFontsScreen->activated(dialog.right->cboFontsScreen->currentIndex());
  EXPECT_EQ(dialog.lblShow2->font().family(), "Kinnari");
  EXPECT_EQ(dialog.lblShow4->font().family(), "Kinnari");
  EXPECT_EQ(dialog.lblShow->font().family(), "Garuda");

  dialog.left->chkStyle[FontControls::Italic]->click();
  EXPECT_TRUE(dialog.lblShow->font().italic());
  EXPECT_FALSE(dialog.lblShow2->font().bold());

  // One arrow click on the right bar moves its size from 30 to 31, on both right samples and in
  // the right caption only.
  ClickPart(dialog.right->hsbFontSize, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(dialog.lblShow2->font().pointSize(), 31);
  EXPECT_EQ(dialog.lblShow4->font().pointSize(), 31);
  EXPECT_EQ(dialog.right->lblSize->text(), "ขนาดตัวอักษร : 31");
  EXPECT_EQ(dialog.left->lblSize->text(), "ขนาดตัวอักษร : 14");

  platform::ui::Script::Answer("#00ff00");
  dialog.cmdForeColor2->click();
  // The search colour changes only lblShow2, and the song colour changes only lblShow4.
  EXPECT_EQ(TextColour(dialog.lblShow2), QColor(0, 255, 0));
  EXPECT_EQ(TextColour(dialog.lblShow4), Vb(16711680));
  EXPECT_EQ(dialog.cmdForeColor2->Colour(), 65280);
  platform::ui::Script::Answer("#ff0000");
  dialog.cmdHcolor2->click();
  EXPECT_EQ(TextColour(dialog.lblShow4), QColor(255, 0, 0));
  EXPECT_EQ(TextColour(dialog.lblShow2), QColor(0, 255, 0));
}

// Both a cancelled picker and black leave everything as it was: the file, the swatches and the
// samples.
TEST_F(SettingGrdMain, CancelledColourAndBlackChangeNothing) {
  frmSettingGrd_Main dialog;
  const QByteArray before = Bytes();
  for (const char* answer : {"cancel", "#000000"}) {
    SCOPED_TRACE(answer);
    for (settings::ColourSwatch* swatch : {dialog.cmdForeColor, dialog.cmdForeColor2, dialog.cmdHcolor2}) {
      platform::ui::Script::Answer(answer);
      swatch->click();
    }
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(dialog.cmdForeColor->Colour(), 65535);
    EXPECT_EQ(dialog.cmdForeColor2->Colour(), 255);
    EXPECT_EQ(dialog.cmdHcolor2->Colour(), 16711680);
    EXPECT_EQ(TextColour(dialog.lblShow), Vb(65535));
    EXPECT_EQ(TextColour(dialog.lblShow2), Vb(255));
    EXPECT_EQ(TextColour(dialog.lblShow4), Vb(16711680));
  }
  // Each click asked, starting at the swatch's colour.
  const auto asked = platform::ui::Script::Asked();
  // Three swatches clicked under two answers give six questions, each of kind Color.
  ASSERT_EQ(asked.size(), 6);
  EXPECT_EQ(asked[0].kind, "Color");
  // The colour picker is asked with the swatch's current colour as its starting value.
  EXPECT_EQ(asked[0].prompt, Vb(65535).name());
}

// Each of the five arrow clicks stores the size at once, so config.ini goes 15, 16, 17, 18, 19
// from the stored 14.
TEST_F(SettingGrdMain, FiveArrowClicksStoreFiveSizesAndSeventyDoesNotGrow) {
  frmSettingGrd_Main dialog;
  QStringList stored;
  for (int click = 0; click < 5; ++click) {
    ClickPart(dialog.left->hsbFontSize, QStyle::SC_ScrollBarAddLine);
    stored << mConfig::read_ini("settingGrid_Main", "FontSize");
  }
  EXPECT_EQ(stored, QStringList({"15", "16", "17", "18", "19"}));
  EXPECT_EQ(dialog.lblShow->font().pointSize(), 19);

  // A thumb drag stores once, where it ends.
  DragThumbBy(dialog.left->hsbFontSize, 60);
  // The dragged value depends on the style's thumb geometry, so only "above 19" and "stored as
  // shown" are checked, not an exact size.
  const int dragged = dialog.left->hsbFontSize->value();
  EXPECT_GT(dragged, 19);
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main", "FontSize"), QString::number(dragged));

  // 71 is refused below while 70 loads, and an arrow click at 70 neither moves the bar nor writes
  // anything.
  mConfig::write_ini("settingGrid_Main2", "FontSize", "70");
  frmSettingGrd_Main atTop;
  const QByteArray before = Bytes();
  ClickPart(atTop.right->hsbFontSize, QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(atTop.right->hsbFontSize->value(), 70);
  EXPECT_EQ(Bytes(), before);
}

// With removeSection set, key and value are null and the case deletes the left section's keys
// instead of writing one.
struct BadInput {
  const char* name;
  const char* key;
  const char* value;
  bool removeSection;
};

// A refused value stops its frame's loading there (logged under LoadData):
// the keys before it are shown, the colours after it keep the design look,
// and the other frame still loads. Nothing is written.
TEST_F(SettingGrdMain, BadStoredValuesStopTheirFrameOnlyAndAreLogged) {
  // Covers an empty size, a non-number, 7 and 71 just beyond the accepted range, a size too large
  // for a bar, 1e300, an uninstalled face, and a section with no keys.
  const BadInput cases[] = {
      {"empty size", "FontSize", "", false},
      {"size not a number", "FontSize", "big", false},
      {"size 7", "FontSize", "7", false},
      {"size 71", "FontSize", "71", false},
      {"size 40000", "FontSize", "40000", false},
      {"size 1e300", "FontSize", "1e300", false},
      {"face not installed", "fontname", "Wingdings Nowhere", false},
      {"section missing", nullptr, nullptr, true},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    home.write("config.ini", kConfig);
    QFile::remove(home.file("log.txt"));
    if (c.removeSection) {
      // Deleting each of the seven keys leaves the left section with nothing to read.
      for (const char* key : {"Bold", "Italic", "Underline", "Strike", "FontSize", "fontname", "ForeColor"})
        platform::profile::DeletePrivateProfileKey("settingGrid_Main", key, home.file("config.ini"));
    } else {
      mConfig::write_ini("settingGrid_Main", c.key, c.value);
    }
    const QByteArray before = Bytes();
    frmSettingGrd_Main dialog;
    EXPECT_EQ(Bytes(), before);
    // The sample never takes a size the bar refuses.
    EXPECT_LE(dialog.lblShow->font().pointSizeF(), FontControls::kMaxSize);
    const QString log = Log();
    EXPECT_TRUE(log.contains("frmSettingGrd_Main.LoadData=")) << log.toStdString();
    // No LoadData2 entry shows that the right frame loaded without any error.
    EXPECT_FALSE(log.contains("LoadData2")) << log.toStdString();
    // Colours are not loaded: the swatch keeps its design red.
    EXPECT_EQ(dialog.cmdForeColor->Colour(), 0x0000FF);
    // The list keeps the stand-in the opening selected.
    EXPECT_EQ(dialog.left->cboFontsScreen->currentText(), "Loma");
    // The right frame loaded whole.
    EXPECT_EQ(dialog.right->cboFontsScreen->currentText(), "Purisa");
    EXPECT_EQ(dialog.cmdHcolor2->Colour(), 16711680);
  }
}

// Refuses the left size and gives the right frame a face that is not installed, so both frames
// stop early.
TEST_F(SettingGrdMain, RefusedValuesLeaveWhatTheyReachedOnTheSample) {
  mConfig::write_ini("settingGrid_Main", "FontSize", "71");
  mConfig::write_ini("settingGrid_Main2", "fontname", "Wingdings Nowhere");
  frmSettingGrd_Main dialog;
  // The bar refused the size before the sample took it; both keep their
  // design sizes.
  EXPECT_EQ(dialog.lblShow->font().pointSize(), 18);
  EXPECT_EQ(dialog.left->hsbFontSize->value(), 10);
  EXPECT_EQ(dialog.lblShow->font().family(), "Loma");  // the face key was not reached
  // The samples took the unknown name; the list did not.
  EXPECT_EQ(dialog.lblShow2->font().family(), "Wingdings Nowhere");
  EXPECT_EQ(dialog.right->cboFontsScreen->currentText(), "Loma");
  EXPECT_EQ(dialog.cmdForeColor2->Colour(), 0x0000FF);
  const QString log = Log();
  // Each frame logs its own entry, and the right one also names the face it could not find.
  EXPECT_TRUE(log.contains("frmSettingGrd_Main.LoadData=380")) << log.toStdString();
  EXPECT_TRUE(log.contains("frmSettingGrd_Main.LoadData2=380")) << log.toStdString();
  EXPECT_TRUE(log.contains("Wingdings Nowhere")) << log.toStdString();
}

// A colour number outside the colour range counts as not set (0), on the
// swatch and on the sample alike.
TEST_F(SettingGrdMain, StoredColourNumbersOutsideTheRangeCountAsNotSet) {
  // Beyond the common colours, 16777215 is kept, and so are the two numbers near the 32-bit
  // bounds. 16777471, 4294967295, -1 and both 1e300 forms become 0.
  const std::pair<const char*, qint64> cases[] = {
      {"1e300", 0}, {"-1e300", 0}, {"16777471", 0}, {"4294967295", 0}, {"-1", 0},
      {"16777215", 16777215}, {"-2147483633", -2147483633LL}, {"2147483663", 2147483663LL},
  };
  for (const auto& [stored, number] : cases) {
    SCOPED_TRACE(stored);
    mConfig::write_ini("settingGrid_Main", "ForeColor", stored);
    frmSettingGrd_Main dialog;
    EXPECT_EQ(dialog.cmdForeColor->Colour(), number);
    EXPECT_EQ(TextColour(dialog.lblShow), Vb(number));
    // ColourNumber is also checked directly, so the parser, the swatch and the sample must agree
    // on every stored text.
    EXPECT_EQ(settings::ColourNumber(stored), number);
  }
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// The restore copies each default as text: "20.0" is stored unchanged while the bar shows 20. A
// default key that is missing is written as an empty key, and an empty colour shows black on the
// sample.
TEST_F(SettingGrdMain, RestoreWritesEachDefaultAsReadAndMissingKeysEmpty) {
  platform::profile::DeletePrivateProfileKey("settingGrid_Main_Default", "ForeColor", home.file("config.ini"));
  platform::profile::DeletePrivateProfileKey("settingGrid_Main_Default", "Italic", home.file("config.ini"));
  mConfig::write_ini("settingGrid_Main_Default", "FontSize", "20.0");
  frmSettingGrd_Main dialog;
  dialog.cmdSetDefault->click();
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main", "Italic"), "");
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main", "FontSize"), "20.0");
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main", "ForeColor"), "");
  const QString file = home.file("config.ini");
  // read_ini cannot tell a missing key from an empty one, so the key list confirms that ForeColor
  // was written empty.
  EXPECT_TRUE(platform::profile::GetKeyNames("settingGrid_Main", file).contains("ForeColor"));
  EXPECT_EQ(dialog.left->hsbFontSize->value(), 20);
  EXPECT_EQ(TextColour(dialog.lblShow), QColor(0, 0, 0));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();

  // A default without a size stops the restore there: the keys before it are
  // copied, the ones after it are not.
  platform::profile::DeletePrivateProfileKey("settingGrid_Main2_Default", "FontSize", file);
  // Bold, which comes before the missing FontSize, is copied as 1. FontSize and fontname after it
  // keep their live values.
  dialog.cmdSetDefault2->click();
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main2", "Bold"), "1");
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main2", "FontSize"), "30");
  EXPECT_EQ(mConfig::read_ini("settingGrid_Main2", "fontname"), "Purisa");
  // The log entry names the default section that stopped the restore.
  EXPECT_TRUE(Log().contains("frmSettingGrd_Main.settingGrid_Main2_Default=13")) << Log().toStdString();
}

// With config.ini read-only, every write fails and is logged under write_ini. The file stays
// unchanged, yet the sample still shows the choice.
TEST_F(SettingGrdMain, ReadOnlyConfigIsLoggedAndNothingBreaks) {
  frmSettingGrd_Main dialog;
  const QString file = home.file("config.ini");
  // Only read permission is left for everyone. It is restored to owner read-write at the end so
  // the file can be written again.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QByteArray before = Bytes();
  dialog.left->chkStyle[FontControls::Italic]->click();
  ClickPart(dialog.left->hsbFontSize, QStyle::SC_ScrollBarAddLine);
  dialog.cmdSetDefault2->click();
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(Log().contains("mConfig.write_ini=")) << Log().toStdString();
  EXPECT_TRUE(dialog.lblShow->font().italic());
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace
