// What the player shows on a 1280 x 768 screen under X: every line of the key
// help above the control bar, the command captions whole at the top right,
// and the overlay's song line cut before the match position. The checks look
// at the pixels drawn; with TUNORA_SCREENSHOT_DIR set the pictures are saved.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/widgets/ElidedLabel.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

void Save(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  image.save(dir + "/" + name);
}

// Whether two pictures of one area look the same, give or take a few pixels.
bool SameLook(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return false;
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24 ||
          std::abs(qBlue(p) - qBlue(q)) > 24)
        ++differ;
    }
  return differ * 100 <= a.width() * a.height();
}

// The whole screen, once an area of a window shows there what the window
// draws now: the X server shows a repaint in its own time, later still on a
// busy machine, and what was drawn before (an earlier caption or song line)
// must not be taken for it.
QImage ScreenShowing(QWidget* window, const QRect& area) {
  const QRect onScreen(window->mapToGlobal(area.topLeft()), area.size());
  QImage screen;
  const bool shown = QTest::qWaitFor(
      [&] {
        const QImage drawn = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return SameLook(screen.copy(onScreen).convertToFormat(QImage::Format_RGB32), drawn);
      },
      60000);
  EXPECT_TRUE(shown) << "the screen never showed the window's current look";
  return screen;
}
QImage ScreenShowing(QWidget* widget) {
  QWidget* window = widget->window();
  return ScreenShowing(window, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// Rows of an image area holding pixels of the given colour (give or take).
QList<int> RowsWith(const QImage& image, const QRect& area, QRgb colour) {
  QList<int> rows;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c(image.pixel(x, y));
      if (std::abs(c.red() - qRed(colour)) < 60 && std::abs(c.green() - qGreen(colour)) < 60 &&
          std::abs(c.blue() - qBlue(colour)) < 60) {
        rows << y;
        break;
      }
    }
  }
  return rows;
}

// Whether the window came on the screen: the X server maps it in its own
// time, later still on a busy machine.
bool Exposed(QWidget* window) { return QTest::qWaitForWindowExposed(window, 60000); }

class PlayerScreen : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.height() != 768 || screen.width() != 1280)
      GTEST_SKIP() << "needs the test command's 1280 x 768 screen";
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();
    ASSERT_TRUE(Exposed(main)) << "the player window never came on the screen";
  }
  frmMain* main = nullptr;
};

TEST_F(PlayerScreen, EveryKeyHelpLineShowsAboveTheControlBar) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  ASSERT_TRUE(bar->isVisible());
  const QStringList lines = main->lblSetHelp->text().split('\n');
  ASSERT_EQ(lines.size(), 30);  // 29 lines, each ended
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "bar expanded" : "bar collapsed");
    if (expanded) bar->ctButton1_Click();
    const int barTop = bar->frameGeometry().top();
    const QImage screen = ScreenShowing(main, QRect(main->mapFromGlobal(QPoint(0, 0)), QSize(bar->x(), barTop)));
    Save(screen, expanded ? "key-help-bar-expanded.png" : "key-help.png");
    // Yellow ink left of the bar: the help text. Its last rows are those of
    // "Ctrl + F1-F12 ...", the 29th line, and lie above the bar.
    const QList<int> ink = RowsWith(screen, QRect(0, 0, bar->x(), screen.height()), qRgb(0xff, 0xff, 0x00));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.last(), barTop);
    // The 29 lines, spaced as the label's font spaces them, end above the bar.
    const QRect text = main->lblSetHelp->fontMetrics().boundingRect(
        QRect(0, 0, main->lblSetHelp->width(), 100000), Qt::AlignLeft | Qt::AlignTop, main->lblSetHelp->text());
    const int textBottom = main->lblSetHelp->mapToGlobal(QPoint(0, 0)).y() + text.height();
    EXPECT_LE(textBottom, barTop);
    // (the text ends with a line break: its last line slot is empty)
    EXPECT_GT(ink.last(), textBottom - 2 * main->lblSetHelp->fontMetrics().lineSpacing()) << "the last line is drawn";
  }
}

TEST_F(PlayerScreen, CommandCaptionsShowWholeAtTheTopRight) {
  mConfig::write_ini("display", "changMode", "0");
  struct Caption {
    int key;
    const char* text;
    const char* shot;
  };
  const Caption captions[] = {
      {114, "เสียงนักร้องต้นฉบับ", "caption-F3.png"},
      {115, "เสียงสเตอริโอ", "caption-F4.png"},
      {123, "ค้นหาแบบกำหนดเอง", "caption-F12.png"},
      {36, "เริ่มเล่นเพลงเดิมใหม่", "caption-Home.png"},
  };
  const int screenRight = QGuiApplication::primaryScreen()->geometry().right();
  for (const Caption& c : captions) {
    SCOPED_TRACE(c.text);
    main->Form_KeyDown(c.key, 0);
    // The caption stays until it has been looked at (its timer, which keeps
    // running from an earlier caption, would hide it meanwhile).
    main->Timer3->stop();
    main->Timer2->stop();
    ASSERT_EQ(main->lblTitle->text(), QString::fromUtf8(c.text));
    ASSERT_TRUE(main->picTitle->isVisible());
    const QRect frame(main->picTitle->mapToGlobal(QPoint(0, 0)), main->picTitle->size());
    EXPECT_GE(frame.right(), screenRight - 1);  // at its place, the top right
    EXPECT_EQ(frame.top(), 0);
    EXPECT_LE(main->lblTitle->fontMetrics().horizontalAdvance(main->lblTitle->text()), main->lblTitle->width());
    // Green ink inside the frame, none in its last columns: nothing is cut.
    const QImage screen = ScreenShowing(main->picTitle);
    Save(screen.copy(frame.adjusted(-40, 0, 0, 20)), c.shot);
    EXPECT_FALSE(RowsWith(screen, frame, qRgb(0, 0xff, 0)).isEmpty());
    EXPECT_TRUE(RowsWith(screen, QRect(frame.right() - 2, frame.top(), 3, frame.height()), qRgb(0, 0xff, 0)).isEmpty());
  }
}

TEST_F(PlayerScreen, ALongSongLineEndsBeforeTheMatchPosition) {
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร คิดถึงเธอทุกวันทุกคืนจนฟ้าสาง และยังคงรอเธออยู่ที่เดิม", "a.dat");
  core::Forms::Unload<frmFindMusicTV>();  // the song list is read when the overlay loads
  QCoreApplication::processEvents();
  auto* overlay = core::Forms::Load<frmFindMusicTV>();
  overlay->setBGFrom();
  overlay->show();
  overlay->move(overlay->x(), 0);
  overlay->txtFind->setText("10001");
  ASSERT_EQ(overlay->lblList->text(), " (1 / 1)");
  auto* line = dynamic_cast<platform::widgets::ElidedLabel*>(overlay->lblSong);
  ASSERT_NE(line, nullptr);
  // Cut in the title: the artist and the code stay whole.
  EXPECT_TRUE(line->shownText().startsWith(QStringLiteral("ขอใจเธอ"))) << line->shownText().toStdString();
  EXPECT_TRUE(line->shownText().endsWith(QStringLiteral("\u2026  # artist # 10001"))) << line->shownText().toStdString();
  const int positionLeft = overlay->lblList->x() + overlay->lblList->width() -
                           overlay->lblList->fontMetrics().horizontalAdvance(overlay->lblList->text().trimmed());
  EXPECT_LT(line->x() + QFontMetrics(line->shownFont()).horizontalAdvance(line->shownText()), positionLeft);
  Save(overlay->grab().toImage(), "overlay-long-line.png");
}

// The song line in the look the settings offer: marks stacked above a
// consonant ("นั้น") and vowels below one ("ผู้", "ญาติ") drawn whole, the
// code at the end of a long line whole, at the shipped size and at the
// smallest and largest offered ones.
struct SongLineLook {
  const char* face;
  int size;
};

void PrintTo(const SongLineLook& c, std::ostream* os) { *os << c.face << " " << c.size; }

class OverlaySongLine : public PlayerScreen, public ::testing::WithParamInterface<SongLineLook> {
 protected:
  // Checks the label's ink on the screen against what its font draws for
  // the shown text uncut, and returns the screen.
  static QImage ExpectDrawnWhole(platform::widgets::ElidedLabel* label, QRgb colour) {
    QImage uncut(3000, 600, QImage::Format_RGB32);
    uncut.fill(QColor(0x10, 0x14, 0x24));  // the banner's dark ground
    {
      QPainter p(&uncut);
      p.setFont(label->shownFont());
      p.setPen(QColor(colour));
      p.drawText(QPoint(20, 300), label->shownText());
    }
    const QList<int> uncutRows = RowsWith(uncut, uncut.rect(), colour);
    const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
    const QImage screen = ScreenShowing(label);
    const QList<int> rows = RowsWith(screen, area, colour);
    EXPECT_FALSE(uncutRows.isEmpty());
    EXPECT_FALSE(rows.isEmpty());
    if (rows.isEmpty() || uncutRows.isEmpty()) return screen;
    // As tall as drawn uncut: the upper of two stacked marks and the vowels
    // below are there.
    EXPECT_GE(rows.last() - rows.first(), uncutRows.last() - uncutRows.first() - 1);
    // Nothing runs into the last columns of the line: its end is not cut.
    EXPECT_TRUE(RowsWith(screen, QRect(area.right() - 2, area.top(), 3, area.height()), colour).isEmpty());
    return screen;
  }
};

TEST_P(OverlaySongLine, DrawsStackedMarksAndTheCodeWhole) {
  const SongLineLook& look = GetParam();
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ฝนตกไหมทางนั้น", "a.dat");
  AddSong("10002", "0001", "ฝนตกไหมทางนั้น ผู้หญิงคนนั้นคิดถึงญาติพี่น้องทุกวันทุกคืนจนฟ้าสาง และยังรอเธออยู่ที่เดิม",
          "b.dat");
  const QString section = "settingGrid_Main2";
  mConfig::write_ini(section, "fontname", look.face);
  mConfig::write_ini(section, "FontSize", QString::number(look.size));
  mConfig::write_ini(section, "Bold", "1");
  mConfig::write_ini(section, "HeaderForeColor", QString::number(0x00FF00));  // green
  core::Forms::Unload<frmFindMusicTV>();  // the look and the songs are read when the overlay loads
  QCoreApplication::processEvents();
  auto* overlay = core::Forms::Load<frmFindMusicTV>();
  overlay->Timer1->stop();  // the banner stays in, at the top
  overlay->Timer2->stop();
  overlay->setBGFrom();
  overlay->show();
  overlay->move(overlay->x(), 0);
  ASSERT_TRUE(Exposed(overlay)) << "the overlay never came on the screen";
  auto* line = dynamic_cast<platform::widgets::ElidedLabel*>(overlay->lblSong);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->font().family(), look.face);
  const QRgb green = qRgb(0, 0xff, 0);

  for (const QString id : {"10001", "10002"}) {
    SCOPED_TRACE(id.toStdString());
    overlay->txtFind->setText(id);
    overlay->Timer2->stop();  // no idle slide-out while the screen is looked at
    ASSERT_EQ(overlay->lblList->text(), " (1 / 1)");
    const QString shown = line->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ฝนตก"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("  # artist # " + id)) << shown.toStdString();
    // Whole when it fits, else cut with an ellipsis in the title.
    if (QFontMetrics(line->shownFont()).horizontalAdvance(line->text()) <= line->contentsRect().width()) {
      EXPECT_EQ(shown, line->text());
    } else {
      EXPECT_TRUE(shown.contains(QStringLiteral("\u2026  # artist # "))) << shown.toStdString();
    }
    if (id == "10001" && look.size <= 24) {
      EXPECT_EQ(shown, line->text());
    }

    overlay->update();
    const QImage screen = ExpectDrawnWhole(line, green);
    Save(screen.copy(QRect(overlay->mapToGlobal(QPoint(0, 0)), overlay->size())),
         QStringLiteral("overlay-song-line-%1-%2-%3.png").arg(look.face).arg(look.size).arg(id));
  }

  // The typed line (yellow) with stacked marks.
  overlay->txtFind->setText(QStringLiteral("ปั้นนั้น"));
  overlay->Timer2->stop();
  auto* typed = dynamic_cast<platform::widgets::ElidedLabel*>(overlay->lblKey);
  ASSERT_NE(typed, nullptr);
  ASSERT_EQ(typed->text(), QStringLiteral("ปั้นนั้น"));
  overlay->update();
  const QImage screen = ExpectDrawnWhole(typed, qRgb(0xff, 0xff, 0));
  Save(screen.copy(QRect(overlay->mapToGlobal(QPoint(0, 0)), overlay->size())),
       QStringLiteral("overlay-typed-line-%1-%2.png").arg(look.face).arg(look.size));
}

INSTANTIATE_TEST_SUITE_P(Looks, OverlaySongLine,
                         ::testing::Values(SongLineLook{"Garuda", 24}, SongLineLook{"Garuda", 8},
                                           SongLineLook{"Garuda", 16}, SongLineLook{"Garuda", 36},
                                           SongLineLook{"Garuda", 70}, SongLineLook{"Loma", 24},
                                           SongLineLook{"Norasi", 24}),
                         [](const ::testing::TestParamInfo<SongLineLook>& info) {
                           return std::string(info.param.face) + std::to_string(info.param.size);
                         });

}  // namespace
}  // namespace player::test
