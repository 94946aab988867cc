/*
 * Checks how the stored grid settings in settingGrid, settingGrid_Main and settingGrid_Main2 reach
 * a ListGrid, a queue list and the labels of a search window. Each test writes keys through the
 * fixture's Ini, calls one loader and reads back the font, colours, background picture and the
 * number of log entries. Keys are applied one after another, so the tests look at which keys took
 * effect before and after a failing one. The player flavour, set by the fixture, stops at an empty
 * font size and logs it; the manager flavour does not.
 */
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "WindowsFixture.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

using platform::widgets::ListGrid;

namespace {

class GridStyleTest : public CoreWindowsTest {
 protected:
  // Writes every font and colour key of a section with values that test the parsing: "-1" must
  // count as true for Underline, "abc" as false for Strike, and the font name key is spelled in
  // lower case.
  void FullSection(const QString& section) {
    Ini(section, "Bold", "1");
    Ini(section, "Italic", "0");
    Ini(section, "Underline", "-1");
    Ini(section, "Strike", "abc");
    Ini(section, "FontSize", "16");
    Ini(section, "fontname", "Loma");
    Ini(section, "ForeColor", "255");             // red
    Ini(section, "HeaderForeColor", "16711680");  // &HFF0000, blue
  }
};

// Manager flavour with no picture: every key of the section applies. No log entry shows that
// nothing failed along the way.
TEST_F(GridStyleTest, ManagerListTakesEveryKeyOfSettingGrid) {
  core::SetFlavour(core::Flavour::Manager);
  FullSection("settingGrid");
  Ini("settingGrid", "setBGImg", "0");
  Ini("settingGrid", "BackColor", "65535");  // yellow
  ListGrid list;
  core::LoadDataGrdEffect(list);
  EXPECT_TRUE(list.font().bold());
  EXPECT_FALSE(list.font().italic());
  EXPECT_TRUE(list.font().underline());
  EXPECT_FALSE(list.font().strikeOut());
  EXPECT_EQ(list.font().pointSizeF(), 16.0);
  EXPECT_EQ(list.font().family(), QStringLiteral("Loma"));
  EXPECT_EQ(list.ForeColor(), QColor(255, 0, 0));
  EXPECT_EQ(list.HeaderForeColor(), QColor(0, 0, 255));
  // 65535 is 0x00FFFF; with red in the low byte, as 255 and 0xFF0000 show, that is red and green
  // full, so yellow.
  EXPECT_EQ(list.BackColor(), QColor(255, 255, 0));
  EXPECT_EQ(LogEntries(), 0);
}

TEST_F(GridStyleTest, BackgroundPictureMissingUnreadableOrGood) {
  FullSection("settingGrid");
  Ini("settingGrid", "setBGImg", "1");
  // One list is reused for every step, so each step also shows what a later load changes or clears
  // on an already styled grid.
  ListGrid list;

  // A missing picture: fonts and colours applied, background unchanged, no log.
  Ini("settingGrid", "pic", home->file("none.jpg"));
  core::LoadDataGrdEffect(list);
  EXPECT_TRUE(list.BackgroundPicture().isNull());
  EXPECT_EQ(list.HeaderForeColor(), QColor(0, 0, 255));
  EXPECT_EQ(LogEntries(), 0);

  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  // The first save fails when the Picture folder does not exist yet; the folder is then created
  // and the save is tried again.
  ASSERT_TRUE(image.save(home->file("Picture/bg.png")) || (QDir().mkpath(home->file("Picture")) &&
                                                           image.save(home->file("Picture/bg.png"))));
  Ini("settingGrid", "pic", home->file("picture/BG.png"));  // found without regard to case
  core::LoadDataGrdEffect(list);
  EXPECT_EQ(list.BackgroundPicture().size(), QSize(40, 30));

  // A file that is no picture: a logged failure at the last step.
  home->write("broken.jpg", "not a picture");
  Ini("settingGrid", "pic", home->file("broken.jpg"));
  // The file exists but cannot be decoded, so the fonts and colours are applied and only the
  // picture step fails and logs 481.
  core::LoadDataGrdEffect(list);
  EXPECT_EQ(LogEntries(), 1);
  EXPECT_TRUE(Log().contains(QStringLiteral("mConfig.LoadDataGrdEffect=481")));

  // Switched off: the colour shows, the old picture goes.
  Ini("settingGrid", "setBGImg", "0");
  // BackColor 0 gives black, which the final check can tell apart from any colour set earlier.
  Ini("settingGrid", "BackColor", "0");
  core::LoadDataGrdEffect(list);
  EXPECT_TRUE(list.BackgroundPicture().isNull());
  EXPECT_EQ(list.BackColor(), QColor(0, 0, 0));
}

// FontSize is never written here, so the loader reads it as empty.
TEST_F(GridStyleTest, EmptyFontSizeStopsThePlayerButNotTheManager) {
  Ini("settingGrid", "Bold", "1");
  Ini("settingGrid", "fontname", "Garuda");
  Ini("settingGrid", "ForeColor", "255");
  ListGrid player;
  const double sizeBefore = player.font().pointSizeF();
  core::LoadDataGrdEffect(player);
  EXPECT_TRUE(player.font().bold());                    // flags applied
  EXPECT_EQ(player.font().pointSizeF(), sizeBefore);    // then the empty size failed
  EXPECT_NE(player.font().family(), QStringLiteral("Garuda"));
  EXPECT_NE(player.ForeColor(), QColor(255, 0, 0));
  // Exactly one entry: the player stops at the size and writes nothing for the keys after it.
  EXPECT_EQ(LogEntries(), 1);
  EXPECT_TRUE(Log().contains(QStringLiteral("mConfig.LoadDataGrdEffect=13")));

  core::SetFlavour(core::Flavour::Manager);
  ListGrid manager;
  core::LoadDataGrdEffect(manager);  // size 0 leaves the size, later keys still apply
  EXPECT_EQ(manager.font().family(), QStringLiteral("Garuda"));
  EXPECT_EQ(manager.ForeColor(), QColor(255, 0, 0));
  // HeaderForeColor was never written, so it is applied as not set, which gives black.
  EXPECT_EQ(manager.HeaderForeColor(), QColor(0, 0, 0));
  // The count is still 1: the manager's run adds no entry.
  EXPECT_EQ(LogEntries(), 1);
}

TEST_F(GridStyleTest, QueueListsTakeSettingGridMainWithoutHeadingOrBackground) {
  FullSection("settingGrid_Main");
  Ini("settingGrid_Main", "FontSize", "20");
  ListGrid queue;
  // A back colour set beforehand shows that the queue loader leaves the background alone.
  queue.SetBackColor(QColor(0, 0, 255));
  core::LoadDataGrdEffectList(queue);
  EXPECT_TRUE(queue.font().bold());
  EXPECT_EQ(queue.font().pointSizeF(), 20.0);
  EXPECT_EQ(queue.ForeColor(), QColor(255, 0, 0));
  // The header colour stays invalid because this loader never sets it.
  EXPECT_FALSE(queue.HeaderForeColor().isValid());
  EXPECT_EQ(queue.BackColor(), QColor(0, 0, 255));
  EXPECT_EQ(LogEntries(), 0);
}

// Four labels with the object names the search loader looks for, each given a dark grey text
// colour so the test can tell which of them the loader recolours.
struct SearchWindow : QWidget {
  SearchWindow() {
    for (const char* name : {"lblKey", "lblSong", "lblKey2", "lblSong2"}) {
      auto* label = new QLabel(this);
      label->setObjectName(QString::fromLatin1(name));
      QPalette p = label->palette();
      p.setColor(QPalette::WindowText, QColor(20, 20, 20));
      label->setPalette(p);
    }
  }
  // Finds a label by object name; it gives null when no child has that name.
  QLabel* Label(const char* name) const { return findChild<QLabel*>(QString::fromLatin1(name)); }
};

TEST_F(GridStyleTest, SearchLabelsTakeSettingGridMain2) {
  FullSection("settingGrid_Main2");
  SearchWindow window;
  core::LoadDataGrdEffectFind(&window);
  for (const char* name : {"lblKey", "lblSong", "lblKey2", "lblSong2"}) {
    EXPECT_TRUE(window.Label(name)->font().bold()) << name;
    EXPECT_TRUE(window.Label(name)->font().underline()) << name;
    EXPECT_EQ(window.Label(name)->font().pointSizeF(), 16.0) << name;
    EXPECT_EQ(window.Label(name)->font().family(), QStringLiteral("Loma")) << name;
  }
  // lblKey takes ForeColor and lblSong takes HeaderForeColor; the fonts go to all four labels.
  EXPECT_EQ(window.Label("lblKey")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(window.Label("lblSong")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(window.Label("lblKey2")->palette().color(QPalette::WindowText), QColor(20, 20, 20));  // shadows keep theirs
  EXPECT_EQ(LogEntries(), 0);

  // An empty size in the second run: Bold 0 is applied before it, the font name after it is not.
  Ini("settingGrid_Main2", "FontSize", "");
  Ini("settingGrid_Main2", "Bold", "0");
  Ini("settingGrid_Main2", "fontname", "Garuda");
  core::LoadDataGrdEffectFind(&window);
  EXPECT_FALSE(window.Label("lblSong2")->font().bold());                          // flags: applied
  EXPECT_EQ(window.Label("lblSong2")->font().family(), QStringLiteral("Loma"));  // after the size: not
  EXPECT_EQ(LogEntries(), 1);
  // The failing step is logged once, under this loader's own name.
  EXPECT_TRUE(Log().contains(QStringLiteral("mConfig.LoadDataGrdEffectFind=13")));

  QWidget bare;  // a window without the labels fails and says so
  core::LoadDataGrdEffectFind(&bare);
  EXPECT_TRUE(Log().contains(QStringLiteral("mConfig.LoadDataGrdEffectFind=730")));
}

// Stored values no dialog would write: a size outside the dialogs' 8 to 70
// leaves the font's size (a huge one would not fit in memory), a colour
// number outside the colour range counts as not set (black), and the keys
// after them still apply.
TEST_F(GridStyleTest, StoredSizesAndColoursOutsideTheirRangesAreNotApplied) {
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    double size;     // 0: the font keeps its size
    QColor colour;   // the text colour of the list and of lblKey
  };
  // Black is what a colour number outside the range turns into.
  const QColor red(255, 0, 0), black(0, 0, 0);
  const Case cases[] = {
      {"size 40000", "FontSize", "40000", 0, red},
      {"size 1e300", "FontSize", "1e300", 0, red},
      {"size 7", "FontSize", "7", 0, red},
      {"size 71", "FontSize", "71", 0, red},
      {"size 70.4", "FontSize", "70.4", 70.4, red},
      {"size 8", "FontSize", "8", 8, red},
      {"colour 1e300", "ForeColor", "1e300", 16, black},
      {"colour -1e300", "ForeColor", "-1e300", 16, black},
      {"colour &H1000000 + red", "ForeColor", "16777471", 16, black},
      {"colour &HFFFFFFFF", "ForeColor", "4294967295", 16, black},
      {"colour -1", "ForeColor", "-1", 16, black},
      {"colour white", "ForeColor", "16777215", 16, QColor(255, 255, 255)},
      {"system colour, signed", "ForeColor", "-2147483633", 16, platform::window::FromVbColor(0x8000000F)},
      {"system colour, unsigned", "ForeColor", "2147483663", 16, platform::window::FromVbColor(0x8000000F)},
  };
  // Each case rewrites the full sections first, so only its own key differs from the base values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sections get the case, because the list loaders read settingGrid and the search loader
    // reads settingGrid_Main2.
    for (const char* section : {"settingGrid", "settingGrid_Main2"}) {
      FullSection(section);
      Ini(section, c.key, c.value);
    }
    // A value outside its range must give the same result in both flavours, even though they
    // differ on an empty size.
    for (const core::Flavour flavour : {core::Flavour::Player, core::Flavour::Manager}) {
      core::SetFlavour(flavour);
      ListGrid list;
      const double before = list.font().pointSizeF();
      core::LoadDataGrdEffect(list);
      EXPECT_EQ(list.font().pointSizeF(), c.size > 0 ? c.size : before);
      EXPECT_EQ(list.font().family(), QStringLiteral("Loma"));  // the key after the size still applies
      EXPECT_EQ(list.ForeColor(), c.colour);
      EXPECT_EQ(list.HeaderForeColor(), QColor(0, 0, 255));
    }
    // The search window is loaded as the player, where any failure would stop later keys and show
    // up in the log.
    core::SetFlavour(core::Flavour::Player);
    SearchWindow window;
    const double before = window.Label("lblKey")->font().pointSizeF();
    core::LoadDataGrdEffectFind(&window);
    EXPECT_EQ(window.Label("lblSong")->font().pointSizeF(), c.size > 0 ? c.size : before);
    EXPECT_EQ(window.Label("lblSong")->font().family(), QStringLiteral("Loma"));
    EXPECT_EQ(window.Label("lblKey")->palette().color(QPalette::WindowText), c.colour);
    // No case is logged: a value outside its range is skipped quietly rather than treated as a
    // failure.
    EXPECT_EQ(LogEntries(), 0);
  }
}

}  // namespace
