// A song the media channel refuses to open (a file that cannot be played, or
// a program without its media library) is no play: whichever way it was
// started (the playback loop, the queue panel's Enter, the hit panel's play
// button, the list search's OK), its play count stays as it was, and the loop
// drops it from the queue as it drops a file that is not there. The same
// starts, opened, count one play each.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/Forms.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusic.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

class RefusedStart : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "เพลงฮิต");
    for (const char* id : {"00010001", "00010002", "00010003", "00010004"})
      AddSong(id, "0001", QStringLiteral("เพลง %1").arg(id), QStringLiteral("%1.dat").arg(id));
    // Played before, so that the hit panel lists it.
    core::Conn().Execute("UPDATE song SET vote = 3");
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();  // the test drives the ticks
  }
  QStringList Row(const QString& id) { return {"1", "เพลง " + id, id + ".dat", id, "", ""}; }
  // Selects the row of a song in a list (the song's code in `column`).
  static void Select(platform::widgets::ListGrid* grid, int column, const QString& id) {
    for (int r = 0; r < grid->ListCount(); ++r)
      if (grid->CellText(r, column) == id) grid->SetSelectedRow(r);
  }
  frmMain* main = nullptr;
};

struct StartWay {
  const char* name;
  const char* songId;
  std::function<void(const QString&)> start;
};

TEST_F(RefusedStart, ARefusedOpenCountsNothingAndAnOpenedOneCountsOnce) {
  const StartWay ways[] = {
      {"playback loop", "00010001",
       [this](const QString& id) {
         Enqueue(Row(id));
         Tick(main);
       }},
      {"queue panel Enter", "00010002",
       [this](const QString& id) {
         Enqueue(Row(id));
         frmPlayList* panel = Queue();
         panel->show();
         panel->grdplaylist->SetSelectedRow(panel->ListCount() - 1);
         panel->ActiveKey(13);
       }},
      {"hit panel play", "00010003",
       [this](const QString& id) {
         main->TimeShowPic = 0;  // a song runs: the hit starts at once
         auto* hit = core::Forms::Load<frmPlayListHit>();
         hit->Reload();
         Select(hit->grdplaylist, 4, id);
         ASSERT_GE(hit->grdplaylist->SelectedRow(), 0) << "the hit panel lists the song";
         hit->cmdPlay_Click();
       }},
      {"list search OK", "00010004",
       [this](const QString& id) {
         main->TimeShowPic = 0;
         auto* search = core::Forms::Load<frmFindMusic>();
         search->txtFind->setText("เพลง " + id);  // its title
         search->AddGrdMusic();
         Select(search->grdMusic, 5, id);
         ASSERT_EQ(search->grdMusic->SelectedRow(), 0) << "the search found the song";
         search->cmdOk_Click();
       }},
  };
  for (const bool refused : {true, false}) {
    for (const StartWay& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (refused ? ", refused" : ", opened"));
      if (refused) device->refusedVerbs.insert("open");
      else device->refusedVerbs.remove("open");
      device->openedPaths.clear();
      const int before = PlayCount(way.songId);
      way.start(way.songId);
      WaitForSongFileLook(main);
      EXPECT_EQ(device->openedPaths.size(), refused ? 0 : 1);
      EXPECT_EQ(PlayCount(way.songId), before + (refused ? 0 : 1));
      EXPECT_EQ(Queue()->ListCount(), 0) << "the started row leaves the queue";
      core::Forms::Unload<frmFindMusic>();
      Queue()->hide();
    }
  }
}

// A refused start leaves nothing to show: the idle screen's picture (here
// title.jpg, no slideshow being set) shows at once, not at the slideshow's
// next turn; an opened start leaves the screen to the song.
TEST_F(RefusedStart, ARefusedStartShowsTheIdlePictureAtOnce) {
  QImage welcome(64, 48, QImage::Format_RGB32);
  welcome.fill(Qt::yellow);
  const QString title = home->file("title.jpg");
  ASSERT_TRUE(welcome.save(title));
  main->Timer2->stop();
  ASSERT_EQ(main->ShownPicture(), QString());
  device->refusedVerbs.insert("open");
  Enqueue(Row("00010001"));
  Tick(main);
  EXPECT_EQ(Queue()->ListCount(), 0);
  WaitForSlides(main);
  EXPECT_EQ(main->ShownPicture(), title);
  EXPECT_FALSE(main->imgScreen->pixmap().isNull());

  device->refusedVerbs.remove("open");
  QImage other(64, 48, QImage::Format_RGB32);
  other.fill(Qt::blue);
  ASSERT_TRUE(other.save(title));
  Enqueue(Row("00010002"));
  Tick(main);
  EXPECT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(main->imgScreen->pixmap().toImage().pixelColor(1, 1), QColor(Qt::yellow)) << "no picture loaded anew";
}

TEST_F(RefusedStart, TheLoopDropsEveryRefusedSongAndGoesOn) {
  device->refusedVerbs.insert("open");
  Enqueue(Row("00010001"));
  Enqueue(Row("00010002"));
  Tick(main);  // the first row is started, refused and dropped
  EXPECT_EQ(Queue()->ListCount(), 1);
  Tick(main);  // nothing plays: the next row is taken
  EXPECT_EQ(Queue()->ListCount(), 0);
  EXPECT_EQ(PlayCount("00010001"), 3);
  EXPECT_EQ(PlayCount("00010002"), 3);
  EXPECT_EQ(main->TimeShowPic, 0);
  Tick(main);  // and the loop goes idle
  EXPECT_EQ(main->TimeShowPic, -1);
}

}  // namespace
}  // namespace player::test
