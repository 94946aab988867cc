// What the user sees of the type-ahead overlay and the control bar, with Thai
// text: the windows are drawn offscreen, the texts must leave ink inside their
// labels, and with TUNORA_SCREENSHOT_DIR set the pictures are written there.
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "platform/widgets/ScrollingBanner.h"

namespace player::test {
namespace {

// Pixels of a rectangle that differ from its most common colour.
int Ink(const QImage& image, const QRect& area) {
  // Counts every pixel colour in the rectangle and takes the most common one as the background;
  // for example, a 10×10 label with 90 background pixels returns 10.
  QHash<QRgb, int> counts;
  // The bounds are inclusive, because QRect's right() and bottom() give the last pixel, not one
  // past it.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  int most = 0;
  for (int c : counts) most = std::max(most, c);
  // An empty area returns 0.
  return area.width() * area.height() - most;
}

void Save(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  // With the variable unset, nothing is written and the checks still run.
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  image.save(dir + "/" + name);
}

class ScreenshotTest : public PlayerFixture {};

TEST_F(ScreenshotTest, OverlayShowsTheTypedCodeAndTheThaiTitle) {
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "a.dat");
  Enqueue({"1", "x", "a.dat", "10001"});
  auto* overlay = core::Forms::Load<frmFindMusicTV>();
  overlay->move(0, 0);
  overlay->show();
  overlay->txtFind->setText("10001");
  overlay->getCountMusicList();
  const QImage image = overlay->grab().toImage();
  Save(image, "overlay.png");
  EXPECT_EQ(overlay->lblSong->text(), "ขอใจเธอแลกเบอร์โทร  # artist # 10001");
  // More than 200 differing pixels in the label means text was drawn there, not just the
  // background.
  EXPECT_GT(Ink(image, overlay->lblSong->geometry()), 200);
  EXPECT_GT(Ink(image, overlay->lblKey->geometry()), 100);
}

TEST_F(ScreenshotTest, ControlBarShowsTheScrollingTitleAndItsSettings) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  bar->ctButton1_Click();  // expanded, with the settings panel
  bar->show();
  bar->lblTitle->SetText("เพลง:ขอใจเธอแลกเบอร์โทร /  ศิลปิน :artist");
  bar->lblTitle->show();
  bar->lblTitle->Start();
  // The banner is grabbed after 40 steps, not at the position where it starts.
  for (int i = 0; i < 40; ++i) bar->lblTitle->Step();
  bar->SetPosition(40);
  bar->lblTime->setText("2:41");
  const QImage image = bar->grab().toImage();
  Save(image, "controlbar.png");
  EXPECT_GT(Ink(image, bar->lblTitle->geometry()), 100);
  // The settings panel is found as the checkbox's parent, and its whole rectangle must hold over
  // 300 ink pixels.
  EXPECT_GT(Ink(image, bar->chkCutTitle->parentWidget()->geometry()), 300);
}

TEST_F(ScreenshotTest, QueueAndHitPanelsListThaiTitles) {
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "a.dat");
  AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
  // Only song 10001 gets votes, so the hit panel is expected to list exactly one row.
  core::Conn().Execute("UPDATE song SET vote = 3 WHERE id = '10001'");
  Enqueue({"1", "ขอใจเธอแลกเบอร์โทร", "a.dat", "10001"});
  Enqueue({"2", "คิดถึงเธอ", "b.dat", "10002"});
  auto* hit = core::Forms::Load<frmPlayListHit>();
  auto* queue = Queue();
  queue->setBGFrom();
  hit->setBGFrom();
  queue->show();
  hit->show();
  Flush();
  const QImage queueImage = queue->grab().toImage();
  const QImage hitImage = hit->grab().toImage();
  Save(queueImage, "queue.png");
  Save(hitImage, "hits.png");
  // The label shows 2 for the two songs enqueued above.
  EXPECT_EQ(queue->lblQ->text(), ": :  2 : :");
  EXPECT_EQ(hit->grdplaylist->ListCount(), 1);
  // The grid's geometry is relative to its parent. Shifting it by the parent's position places it
  // in the queue window's picture, and the clip keeps Ink inside the image.
  const QRect rows = queue->grdplaylist->geometry().translated(queue->grdplaylist->parentWidget()->pos());
  EXPECT_GT(Ink(queueImage, rows.intersected(queueImage.rect())), 300);
}

}  // namespace
}  // namespace player::test
