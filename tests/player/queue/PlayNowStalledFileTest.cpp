// A song played now from the queue panel, the hit list or the list search
// whose file sits on a share that does not answer: the window goes on at once
// while the file is looked at aside, and the song starts once the share
// answers.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

#include "core/Conn.h"
#include "core/Forms.h"
#include "platform/fso/Fso.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusic.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// The disk as it is, except that a look at a file named "stalled" hangs
// until opened, as a share that stopped answering.
class StalledShare : public platform::FileSystem {
 public:
  bool FileExists(const QString& path) const override {
    if (path.contains(QStringLiteral("stalled"))) {
      std::unique_lock<std::mutex> held(lock_);
      answers_.wait(held, [&] { return open_; });
    }
    return platform::FileSystem::FileExists(path);
  }
  void Close() {
    const std::lock_guard<std::mutex> guard(lock_);
    open_ = false;
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      open_ = true;
    }
    answers_.notify_all();
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable answers_;
  bool open_ = true;
};

// Outlives every look's thread.
StalledShare& Share() {
  static auto* share = new StalledShare;
  return *share;
}

class PlayNowStalledFile : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "แชร์");
    stalled = AddSong("00010001", "0001", "ค้าง", "stalled.dat");
    core::Conn().Execute("UPDATE song SET vote = 3 WHERE id = '00010001'");
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();   // the loop itself would start a queued row
    main->TimeShowPic = 0;  // a song is being sung
    device->openedPaths.clear();
    Share().Close();
    platform::SetFileSystem(&Share());
  }
  void TearDown() override {
    Share().Open();
    platform::SetFileSystem(nullptr);
    PlayerFixture::TearDown();
  }
  QString stalled;
  frmMain* main = nullptr;
};

TEST_F(PlayNowStalledFile, TheWindowGoesOnAndTheSongStartsOnceTheShareAnswers) {
  const struct {
    const char* path;
    std::function<void()> play;
  } cases[] = {
      {"queue panel's Enter",
       [this] {
         Enqueue({"1", "ค้าง", stalled, "00010001", "", ""});
         frmPlayList* panel = Queue();
         panel->show();
         panel->grdplaylist->SetSelectedRow(0);
         panel->ActiveKey(13);
       }},
      {"hit list's play",
       [] {
         auto* hit = core::Forms::Load<frmPlayListHit>();
         hit->Reload();
         hit->show();
         hit->grdplaylist->SetSelectedRow(0);
         hit->cmdPlay_Click();
       }},
      {"list search's play",
       [] {
         auto* search = core::Forms::Load<frmFindMusic>();
         search->txtFind->setText(QStringLiteral("ค้าง"));
         search->AddGrdMusic();
         search->grdMusic->SetSelectedRow(0);
         search->cmdOk_Click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Share().Close();
    c.play();
    // Back on the window's thread while the share still holds the look.
    EXPECT_TRUE(main->LookingAtSongFile());
    EXPECT_TRUE(device->openedPaths.isEmpty());
    bool processed = false;
    QTimer::singleShot(0, main, [&] {
      processed = true;
      Share().Open();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return processed; }));
    WaitForSongFileLook(main);
    EXPECT_EQ(device->openedPaths, QStringList{stalled});
    EXPECT_EQ(Queue()->ListCount(), 0);
    EXPECT_EQ(LogText().toStdString(), "");
    device->openedPaths.clear();
  }
}

}  // namespace
}  // namespace player::test
