// The song list appearance dialog: what opening shows and leaves on disk, the
// keys and the song list's look after each choice, the picture background,
// the restore after its question, and "ปิด" against the close box.
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>

#include "ManagerFixture.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmSettingGrd.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/widgets/PictureButton.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"
#include "settings/ColourSwatch.h"
#include "settings/FontControls.h"

namespace tunora::test {
namespace {

using manager::frmSettingGrd;
using settings::FontControls;

// Draws a 40x30 bitmap filled with one colour at a path under the temporary home, creating missing
// folders first, and returns that path so it can be stored as the `pic` key or answered to the
// file picker.
QString Picture(const TempHome& home, const QString& name, const QColor& colour) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = home.file(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  image.save(path, "BMP");
  return path;
}

// Clicks the add-line arrow of a scroll bar the way a user would, moving its value up one single
// step; the style option copies the bar's range, position and steps so the style places the arrow
// rectangle where the bar actually draws it.
void ClickAddLine(QScrollBar* bar) {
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
  option.state |= QStyle::State_Horizontal;
  const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

class SettingGrd : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The shipped defaults, different from the live values of the fixture.
    const std::pair<const char*, QString> defaults[] = {
        {"Bold", "1"},      {"Italic", "1"},         {"Underline", "0"},         {"Strike", "0"},
        {"FontSize", "16"}, {"fontname", "Garuda"},   {"ForeColor", "8388608"},   {"HeaderForeColor", "255"},
        {"setBGImg", "1"},  {"BackColor", "12632256"}};
    // Each default lands in settingGrid_Default before the manager starts; the restore test
    // expects exactly these values back in settingGrid, plus an empty `pic`.
    for (const auto& [key, value] : defaults) mConfig::write_ini("settingGrid_Default", key, value);
    MakeLibrary();
    main = StartManager();
  }
  // The raw bytes of config.ini, compared before and after a step to prove that step wrote nothing
  // at all.
  QByteArray Bytes() const { return home->read("config.ini"); }
  QString Key(const char* key) const { return mConfig::read_ini("settingGrid", key); }
  // Every key present in the settingGrid section and its value; keys missing from the file are
  // missing from the map, so an unexpected new key also fails a comparison.
  QMap<QString, QString> Section() const {
    QMap<QString, QString> keys;
    for (const QString& key : platform::profile::GetKeyNames("settingGrid", home->file("config.ini")))
      keys.insert(key, mConfig::read_ini("settingGrid", key));
    return keys;
  }
  // The main window's song list, the grid the appearance dialog restyles as each choice is made.
  platform::widgets::ListGrid& Songs() const { return *main->grdList; }
  manager::frmEditList* main = nullptr;
};

TEST_F(SettingGrd, OpeningShowsTheStoredLookOnTheSongListAndWritesNothing) {
  ASSERT_NE(main, nullptr);
  const QString back = Picture(*home, "pics/back.bmp", Qt::darkCyan);
  mConfig::write_ini("settingGrid", "fontname", "Kinnari");
  mConfig::write_ini("settingGrid", "Underline", "1");
  mConfig::write_ini("settingGrid", "FontSize", "13");
  mConfig::write_ini("settingGrid", "setBGImg", "1");
  mConfig::write_ini("settingGrid", "pic", back);
  const QByteArray before = Bytes();
  frmSettingGrd dialog(main);
  // Only building the dialog: the file must stay byte for byte the same and nothing may be logged.
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(dialog.windowTitle(), "Sorvane Tunora 1.011");
  EXPECT_EQ(dialog.font->cboFontsScreen->currentText(), "Kinnari");
  EXPECT_TRUE(dialog.font->chkStyle[FontControls::Underline]->isChecked());
  EXPECT_EQ(dialog.font->hsbFontSize->value(), 13);
  EXPECT_TRUE(dialog.chksetBGImg->isChecked());
  EXPECT_EQ(dialog.cmdHcolor->Colour(), 0x800000);
  EXPECT_EQ(dialog.cmdBgcolor->Colour(), 0xFFFFFF);
  ASSERT_NE(dialog.Image2->pixmap().isNull(), true);
  EXPECT_EQ(Songs().font().family(), "Kinnari");
  EXPECT_TRUE(Songs().font().underline());
  EXPECT_EQ(Songs().font().pointSize(), 13);
  EXPECT_FALSE(Songs().BackgroundPicture().isNull());
  // FromVbColor turns the stored integer into a QColor, so the heading colour on the grid agrees
  // with the swatch above.
  EXPECT_EQ(Songs().HeaderForeColor(), platform::window::FromVbColor(0x800000));
  dialog.close();
  EXPECT_EQ(Bytes(), before);
}

using Action = std::function<void(frmSettingGrd&)>;
using Look = std::function<void(const platform::widgets::ListGrid&, const frmSettingGrd&)>;
// One choice in the dialog: `act` drives it, `changed` lists the settingGrid keys that may end up
// different, and `look` checks the song list and dialog afterwards.
struct ActionCase {
  const char* name;
  Action act;
  QMap<QString, QString> changed;  // keys of settingGrid; nothing else may change
  Look look;
};

TEST_F(SettingGrd, EachChoiceStoresItsKeysAndRestylesTheSongList) {
  ASSERT_NE(main, nullptr);
  const QString back = Picture(*home, "pics/back.bmp", Qt::darkCyan);
  const ActionCase cases[] = {
      {"pick a face",
       [](frmSettingGrd& d) {
         d.font->cboFontsScreen->setCurrentIndex(d.font->cboFontsScreen->findText("Norasi"));
         emit d.font->cboFontsScreen->activated(d.font->cboFontsScreen->currentIndex());
       },
       {{"fontname", "Norasi"}},
       [](const auto& g, const auto&) { EXPECT_EQ(g.font().family(), "Norasi"); }},
      {"tick Bold", [](frmSettingGrd& d) { d.font->chkStyle[FontControls::Bold]->click(); }, {{"Bold", "1"}},
       [](const auto& g, const auto&) { EXPECT_TRUE(g.font().bold()); }},
      {"tick Strike", [](frmSettingGrd& d) { d.font->chkStyle[FontControls::Strike]->click(); }, {{"Strike", "1"}},
       [](const auto& g, const auto&) { EXPECT_TRUE(g.font().strikeOut()); }},
      {"size arrow", [](frmSettingGrd& d) { ClickAddLine(d.font->hsbFontSize); }, {{"FontSize", "12"}},
       [](const auto& g, const auto& d) {
         EXPECT_EQ(g.font().pointSize(), 12);
         EXPECT_EQ(d.font->lblSize->text(), "ขนาดตัวอักษร : 12");
       }},
      {"row colour",
       [](frmSettingGrd& d) {
         platform::ui::Script::Answer("#0000ff");
         d.cmdForeColor->click();
       },
       {{"ForeColor", "16711680"}}, [](const auto& g, const auto&) { EXPECT_EQ(g.ForeColor(), QColor(0, 0, 255)); }},
      {"heading colour",
       [](frmSettingGrd& d) {
         platform::ui::Script::Answer("#ff0000");
         d.cmdHcolor->click();
       },
       {{"HeaderForeColor", "255"}},
       [](const auto& g, const auto&) { EXPECT_EQ(g.HeaderForeColor(), QColor(255, 0, 0)); }},
      {"background colour",
       [](frmSettingGrd& d) {
         platform::ui::Script::Answer("#ffff00");
         d.cmdBgcolor->click();
       },
       {{"BackColor", "65535"}}, [](const auto& g, const auto&) { EXPECT_EQ(g.BackColor(), QColor(255, 255, 0)); }},
      {"add a picture while the box is unticked",
       [back](frmSettingGrd& d) {
         platform::ui::Script::Answer(back);
         d.cmdAddPic->click();
       },
       {{"pic", back}, {"setBGImg", "1"}},
       [](const auto& g, const auto& d) {
         EXPECT_FALSE(g.BackgroundPicture().isNull());
         EXPECT_TRUE(d.chksetBGImg->isChecked());
         EXPECT_FALSE(d.Image2->pixmap().isNull());
       }},
      {"tick the box while pic is empty", [](frmSettingGrd& d) { d.chksetBGImg->click(); }, {{"setBGImg", "1"}},
       [](const auto& g, const auto&) { EXPECT_TRUE(g.BackgroundPicture().isNull()); }},
      {"choose no picture",
       [](frmSettingGrd& d) {
         platform::ui::Script::Answer("cancel");
         d.cmdAddPic->click();
       },
       {}, [](const auto& g, const auto&) { EXPECT_TRUE(g.BackgroundPicture().isNull()); }},
      {"close", [](frmSettingGrd& d) { d.cmdCancle->click(); }, {}, [](const auto&, const auto&) {}},
  };
  // The section as the fixture left it, restored before every case so each choice starts from the
  // same keys.
  const QMap<QString, QString> start = Section();
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto it = start.begin(); it != start.end(); ++it) mConfig::write_ini("settingGrid", it.key(), it.value());
    // `pic` is cleared on its own because the restore loop only rewrites keys that existed at the
    // start, and the picture cases add or fill `pic`.
    mConfig::write_ini("settingGrid", "pic", "");
    frmSettingGrd dialog(main);
    // Taken after the dialog is built, so only what the action writes counts; an empty `changed`
    // means the whole section must come out as it went in.
    QMap<QString, QString> expected = Section();
    c.act(dialog);
    // The case's keys are laid over the expected section; any other key that differs afterwards
    // fails the comparison.
    for (auto it = c.changed.begin(); it != c.changed.end(); ++it) expected.insert(it.key(), it.value());
    EXPECT_EQ(Section(), expected);
    c.look(Songs(), dialog);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(SettingGrd, PictureModeSwitchesAndDeletingThePictureKeepsTheBox) {
  ASSERT_NE(main, nullptr);
  const QString back = Picture(*home, "pics/back.bmp", Qt::darkCyan);
  mConfig::write_ini("settingGrid", "pic", back);
  mConfig::write_ini("settingGrid", "BackColor", "12632256");
  frmSettingGrd dialog(main);
  // Each click flips the box; the first one here ticks it and brings in the stored picture.
  dialog.chksetBGImg->click();  // ticked: the stored picture
  EXPECT_EQ(Key("setBGImg"), "1");
  EXPECT_FALSE(Songs().BackgroundPicture().isNull());

  // A colour chosen in picture mode is stored; the picture and mode stay.
  platform::ui::Script::Answer("#00ff00");
  dialog.cmdBgcolor->click();
  EXPECT_EQ(Key("BackColor"), "65280");
  EXPECT_EQ(Key("setBGImg"), "1");
  EXPECT_FALSE(Songs().BackgroundPicture().isNull());

  dialog.chksetBGImg->click();  // unticked: the stored colour, no picture
  EXPECT_EQ(Key("setBGImg"), "0");
  EXPECT_TRUE(Songs().BackgroundPicture().isNull());
  EXPECT_EQ(Songs().BackColor(), QColor(0, 255, 0));

  dialog.chksetBGImg->click();
  // Deleting the picture clears `pic` but leaves `setBGImg` at 1 and the box ticked, so the grid
  // falls back to no picture while picture mode stays on.
  dialog.cmdDelPic->click();
  EXPECT_EQ(Key("pic"), "");
  EXPECT_EQ(Key("setBGImg"), "1");
  EXPECT_TRUE(dialog.chksetBGImg->isChecked());
  EXPECT_TRUE(Songs().BackgroundPicture().isNull());
  EXPECT_TRUE(dialog.Image2->pixmap().isNull());
  EXPECT_EQ(Log(), "");
}

TEST_F(SettingGrd, RestoreAsksFirstAndCopiesTheDefaultsWithoutPicture) {
  ASSERT_NE(main, nullptr);
  const QString back = Picture(*home, "pics/back.bmp", Qt::darkCyan);
  mConfig::write_ini("settingGrid", "setBGImg", "1");
  mConfig::write_ini("settingGrid", "pic", back);
  frmSettingGrd dialog(main);
  ASSERT_FALSE(Songs().BackgroundPicture().isNull());

  const QByteArray before = Bytes();
  // Answering "No" to the restore question must leave config.ini byte for byte as it was.
  platform::ui::Script::Answer("No");
  dialog.cmdSetDefault->click();
  EXPECT_EQ(Bytes(), before);
  const auto asked = platform::ui::Script::Asked();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_EQ(asked.last().prompt, "คุณแน่ใจหรือไม่!  ในการเรียกการตั้งค่ารูปแบบระบบเดิม");
  EXPECT_EQ(asked.last().title, "Sorvane Tunora 1.011");
  EXPECT_EQ(asked.last().buttons, platform::ui::vbYesNo + platform::ui::vbExclamation);

  platform::ui::Script::Answer("Yes");
  dialog.cmdSetDefault->click();
  // The values written to settingGrid_Default in SetUp, with `pic` emptied: the restore copies no
  // picture, so the grid shows none even though `setBGImg` stays 1.
  const QMap<QString, QString> expected{{"Bold", "1"},      {"Italic", "1"},       {"Underline", "0"},
                                        {"Strike", "0"},    {"FontSize", "16"},     {"fontname", "Garuda"},
                                        {"ForeColor", "8388608"}, {"HeaderForeColor", "255"}, {"setBGImg", "1"},
                                        {"BackColor", "12632256"}, {"pic", ""}};
  EXPECT_EQ(Section(), expected);
  EXPECT_TRUE(Songs().BackgroundPicture().isNull());
  EXPECT_TRUE(dialog.Image2->pixmap().isNull());
  EXPECT_EQ(Songs().BackColor(), platform::window::FromVbColor(12632256));
  EXPECT_EQ(Songs().font().family(), "Garuda");
  EXPECT_TRUE(Songs().font().bold());
  EXPECT_TRUE(dialog.chksetBGImg->isChecked());
  EXPECT_EQ(Log(), "");
}

TEST_F(SettingGrd, CloseButtonRestylesTheAlbumListAndTheCloseBoxDoesNot) {
  ASSERT_NE(main, nullptr);
  // The close box runs first, then the button; each pass resets Italic and the album list's font
  // so the previous pass leaves no trace.
  for (bool withButton : {false, true}) {
    SCOPED_TRACE(withButton ? "ปิด" : "close box");
    mConfig::write_ini("settingGrid", "Italic", "0");
    main->grdFind->setFont(QFont("Loma", 11));
    auto* dialog = new frmSettingGrd(main);
    // The dialog deletes itself once closed, so each pass creates a fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->font->chkStyle[FontControls::Italic]->click();
    platform::ui::Script::Answer("#0000ff");
    dialog->cmdForeColor->click();
    if (withButton)
      dialog->cmdCancle->click();
    else
      dialog->close();
    // The album list takes the italic font and blue rows only when "ปิด" is pressed, while the
    // song list has already been restyled by the click itself in both passes.
    EXPECT_EQ(main->grdFind->font().italic(), withButton);
    EXPECT_EQ(main->grdFind->ForeColor() == QColor(0, 0, 255), withButton);
    EXPECT_TRUE(Songs().font().italic());
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(SettingGrd, CancelledColourAndBlackChangeNothing) {
  ASSERT_NE(main, nullptr);
  frmSettingGrd dialog(main);
  const QByteArray before = Bytes();
  const QColor rows = Songs().ForeColor();
  // Each answer goes to all three swatches, six clicks in all; neither cancelling nor picking
  // black may write a key or recolour anything.
  for (const char* answer : {"cancel", "#000000"})
    for (settings::ColourSwatch* swatch : {dialog.cmdForeColor, dialog.cmdHcolor, dialog.cmdBgcolor}) {
      platform::ui::Script::Answer(answer);
      swatch->click();
    }
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Songs().ForeColor(), rows);
  // The background swatch still shows 0xFFFFFF, the colour it had on opening.
  EXPECT_EQ(dialog.cmdBgcolor->Colour(), 0xFFFFFF);
}

// A picture that has gone, or a file that is none, costs only the picture.
TEST_F(SettingGrd, AMissingStoredPictureSkipsOnlyThePicture) {
  ASSERT_NE(main, nullptr);
  const QString notPicture = home->write("pics/notes.bmp", "not a picture");
  // One stored picture that does not exist and one file that is text under a .bmp name; both must
  // load the rest of the look.
  for (const QString& pic : {home->file("pics/gone.bmp"), notPicture}) {
    SCOPED_TRACE(pic.toStdString());
    mConfig::write_ini("settingGrid", "setBGImg", "1");
    mConfig::write_ini("settingGrid", "pic", pic);
    mConfig::write_ini("settingGrid", "BackColor", "12632256");
    frmSettingGrd dialog(main);
    EXPECT_EQ(dialog.cmdBgcolor->Colour(), 12632256);
    EXPECT_TRUE(dialog.Image2->pixmap().isNull());
    EXPECT_TRUE(dialog.chksetBGImg->isChecked());
    // Unticking and ticking again with an unusable picture still stores `setBGImg` as 1 and leaves
    // the grid without a picture.
    dialog.chksetBGImg->click();
    dialog.chksetBGImg->click();  // ticked again with the picture gone
    EXPECT_EQ(Key("setBGImg"), "1");
    EXPECT_TRUE(Songs().BackgroundPicture().isNull());
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(SettingGrd, ChosenFilesThatCannotServeAreRefusedWithAMessage) {
  ASSERT_NE(main, nullptr);
  const QString notPicture = home->write("pics/readme.gif", "plain text");
  // A real bitmap whose name holds non-Thai, non-Latin characters, refused just like the text file
  // with a .gif name.
  const QString foreign = Picture(*home, QString::fromUtf8("pics/夜景.bmp"), Qt::darkBlue);
  frmSettingGrd dialog(main);
  const QByteArray before = Bytes();
  for (const QString& file : {notPicture, foreign}) {
    SCOPED_TRACE(file.toStdString());
    platform::ui::Script::Reset();
    platform::ui::Script::Answer(file);
    dialog.cmdAddPic->click();
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(Songs().BackgroundPicture().isNull());
    EXPECT_FALSE(dialog.chksetBGImg->isChecked());
    const auto asked = platform::ui::Script::Asked();
    // Exactly two prompts: the Open picker with its picture filter, then one message box that
    // names the refused file.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, "Open");
    EXPECT_EQ(asked[0].prompt, "Picture file|*.jpg;*.bmp;*.gif");
    EXPECT_EQ(asked[1].kind, "MsgBox");
    EXPECT_TRUE(asked[1].prompt.contains(file));
  }
}

TEST_F(SettingGrd, StandInAndRefusedStoredValues) {
  ASSERT_NE(main, nullptr);
  // "MS Sans Serif" from a Windows machine: its stand-in, and the load goes on.
  mConfig::write_ini("settingGrid", "fontname", "MS Sans Serif");
  {
    frmSettingGrd dialog(main);
    EXPECT_EQ(dialog.font->cboFontsScreen->currentText(), "Loma");
    EXPECT_EQ(dialog.cmdHcolor->Colour(), 0x800000);
    EXPECT_EQ(Log(), "");
  }
  // An empty, a non-numeric and two out-of-range sizes, plus a face that is not installed; each
  // must stop the load with a log entry.
  const std::pair<const char*, const char*> bad[] = {
      {"FontSize", ""}, {"FontSize", "x"}, {"FontSize", "7"}, {"FontSize", "71"}, {"fontname", "Nowhere Sans"}};
  for (const auto& [key, value] : bad) {
    SCOPED_TRACE(std::string(key) + "=" + value);
    mConfig::write_ini("settingGrid", "fontname", "Loma");
    mConfig::write_ini("settingGrid", "FontSize", "11");
    mConfig::write_ini("settingGrid", key, value);
    // The log file is removed and the script reset so Log() and Asked() show only what this one
    // load produced.
    QFile::remove(home->file("log.txt"));
    platform::ui::Script::Reset();
    const QByteArray before = Bytes();
    frmSettingGrd dialog(main);
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(Log().contains("frmSettingGrd.LoadData=")) << Log().toStdString();
    // The manager's logger shows its box; the colours were not reached.
    EXPECT_FALSE(platform::ui::Script::Asked().isEmpty());
    // The heading swatch still holds its initial 0x0000FF because the load stopped before the
    // colours were read.
    EXPECT_EQ(dialog.cmdHcolor->Colour(), 0x0000FF);
    EXPECT_EQ(dialog.font->cboFontsScreen->currentText(), "Loma");
  }
}

// What the user sees: the dialog with its Thai captions, and the song list
// behind it painted over the chosen picture.
TEST_F(SettingGrd, ScreenshotShowsThePictureUnderTheSongList) {
  ASSERT_NE(main, nullptr);
  const QString back = Picture(*home, "pics/back.bmp", QColor(0, 128, 128));
  frmSettingGrd dialog(main);
  platform::ui::Script::Answer(back);
  dialog.cmdAddPic->click();
  main->show();
  // Lets the shown window paint before its viewport is grabbed.
  QCoreApplication::processEvents();
  const QImage list = Songs().viewport()->grab().toImage();
  // Every second pixel in both directions is sampled, about w*h/4 samples; requiring more than
  // w*h/16 exact matches with the picture colour means over a quarter of the samples show the
  // picture through the list.
  int tinted = 0;
  for (int y = 0; y < list.height(); y += 2)
    for (int x = 0; x < list.width(); x += 2)
      if (QColor(list.pixel(x, y)) == QColor(0, 128, 128)) ++tinted;
  EXPECT_GT(tinted, list.width() * list.height() / 16);
  // Screenshots are saved only when TUNORA_SCREENSHOT_DIR is set; the test's pass or fail does not
  // depend on them.
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    dialog.grab().save(dir + "/list-appearance-dialog.png");
    main->grab().save(dir + "/manager-song-list.png");
  }
}

// The panel commands: each stops the preview first, then shows its dialog
// modally without an owner; the song list dialog styles this main window.
TEST_F(SettingGrd, PanelCommandsStopThePreviewThenOpenTheDialogsModally) {
  ASSERT_NE(main, nullptr);
  // The player's list sections, which the manager edits in its own config.ini.
  for (const char* section : {"settingGrid_Main", "settingGrid_Main2"}) {
    mConfig::write_ini(section, "FontSize", "20");
    mConfig::write_ini(section, "fontname", "Garuda");
  }
  // A panel command: `group` indexes Mmenu to reveal the panel, `name` is the command to click and
  // `className` is the dialog class it must open.
  struct Command {
    int group;
    const char* name;
    const char* className;
  };
  for (const Command& c : {Command{4, "M5(0)", "manager::frmSettingGrd"},
                           Command{5, "M6(0)", "settings::frmSettingGrd_Main"}}) {
    SCOPED_TRACE(c.name);
    media->commands.clear();
    QStringList commandsWhenShown;
    // An application-wide event filter that copies the media commands sent so far at the moment a
    // widget of the given class is shown, proving the preview was stopped before the dialog
    // appeared; returning false lets the Show event continue.
    struct ShowSpy : QObject {
      QStringList* seen;
      platform::mci::RecordingBackend* media;
      const char* className;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && o->metaObject()->className() == QByteArray(className))
          *seen = media->commands;
        return false;
      }
    } spy;
    spy.seen = &commandsWhenShown;
    spy.media = media;
    spy.className = c.className;
    qApp->installEventFilter(&spy);
    // Clicking the menu group first shows the panel that holds the command, which must then exist
    // and be visible.
    QTest::mouseClick(main->Mmenu[c.group], Qt::LeftButton);
    ASSERT_NE(main->PanelCommand(c.name), nullptr);
    EXPECT_TRUE(main->PanelCommand(c.name)->isVisible());
    main->PanelCommand(c.name)->click();
    // Removed before the spy leaves scope at the end of the pass, so the application never keeps a
    // filter that no longer exists.
    qApp->removeEventFilter(&spy);

    QDialog* dialog = nullptr;
    // The dialog is found among the visible top-level widgets by its class name, since the command
    // hands back no pointer.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->metaObject()->className() == QByteArray(c.className) && top->isVisible())
        dialog = qobject_cast<QDialog*>(top);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(commandsWhenShown, QStringList{"close KOVELTA"});
    // Only the manager's own list dialog restyles this window's song list; the player's dialog
    // edits the settingGrid_Main sections instead.
    if (auto* list = qobject_cast<frmSettingGrd*>(dialog)) {
      list->font->chkStyle[FontControls::Bold]->click();
      EXPECT_TRUE(Songs().font().bold());
    }
    // After the posted deferred deletes run, the dialog must have deleted itself on close.
    QPointer<QDialog> watch(dialog);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
  }
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace tunora::test
