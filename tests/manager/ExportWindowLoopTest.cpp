// The export window opened from the main window over a library of a few
// hundred songs with their files, closed and commanded while its search, its
// add-all fill or its run still yields to the message loop.
#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include "FolderCatcher.h"
#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {

namespace {

constexpr int kAddedSongs = 300;
constexpr int kFoundSongs = kAddedSongs + 3;  // with the fixture's songs whose code holds a "0"

class ExportWindowLoops : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    main = StartManager();
    ASSERT_NE(main, nullptr);
    AddSongsWithFiles();
    Open();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (window) window->close();
    Settle();
    ManagerTest::TearDown();
  }

  // The export window as the main window's command opens it, set to search by code "0".
  void Open() {
    main->PanelCommand("M3(0)")->click();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* e = qobject_cast<manager::frmExportMusic*>(w); e && e->isVisible()) window = e;
    ASSERT_TRUE(window);
    window->optFind2_Click(3);
    window->txtFind->setText("0");
  }

  void AddSongsWithFiles() {
    const QString folder = AlbumFolder("0001") + "/";
    platform::db::Transaction adding(core::Conn());
    for (int n = 0; n < kAddedSongs; ++n) {
      const QString id = QString("6%1").arg(n, 4, 10, QChar('0'));
      const QString file = "loop" + id + ".dat";
      core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                           "VALUES (?, '0001', ?, 'b', '1', ?, 0)",
                           {id, "t" + id, file});
      QFile f(folder + file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(id.toUtf8());
    }
    adding.Commit();
  }

  // Runs the step at the loop's first turn of the message loop.
  void AtFirstYield(std::function<void()> step) {
    QMetaObject::invokeMethod(window, std::move(step), Qt::QueuedConnection);
  }
  // Held closes, waiting commands and deletions run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void PrepareRun(const QTemporaryDir& out) {
    window->txtPathFile->setText(out.path());
    window->txtJob->setText("J");
    platform::ui::Script::Answer("Yes");
  }
  QStringList Exported(const QTemporaryDir& out) const { return QDir(out.path() + "/J").entryList(QDir::Files); }

  manager::frmEditList* main = nullptr;
  QPointer<manager::frmExportMusic> window;
  FolderCatcher catcher;
};

// A folder seen through FUSE (tunora-stallfs) whose listing of one folder
// does not answer until let go; let go and unmounted lazily when done.
class StalledShare {
 public:
  StalledShare(const QString& source, const QString& mount, const QString& folder) : mount_(mount) {
    QDir().mkpath(mount);
    fs_.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", {source, mount, "--stall-list", folder});
    if (!fs_.waitForStarted(10000)) return;
    while (!said_.contains("ready") && fs_.waitForReadyRead(30000)) said_ += fs_.readAllStandardOutput();
    ready_ = said_.contains("ready");
  }
  ~StalledShare() {
    LetGo();
    QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount_});
    if (!fs_.waitForFinished(10000)) fs_.kill();
  }
  bool Ready() const { return ready_; }
  // Whether a listing stalls now (read as its output comes in).
  bool Stalled() {
    said_ += fs_.readAllStandardOutput();
    return said_.contains("stalled");
  }
  void LetGo() {
    if (fs_.state() == QProcess::Running) ::kill(pid_t(fs_.processId()), SIGUSR1);
  }

 private:
  QString mount_;
  QProcess fs_;
  QByteArray said_;
  bool ready_ = false;
};

// Closed by the title bar or by "ปิดหน้าต่าง" while the search checks the
// songs' files or the add-all fill runs: the loop ends, then the window goes.
TEST_F(ExportWindowLoops, ClosingDuringASearchOrAFillEndsTheLoopAndThenTheWindow) {
  enum class Loop { Search, Fill };
  enum class Close { TitleBar, Button };
  for (const Loop loop : {Loop::Search, Loop::Fill}) {
    for (const Close how : {Close::TitleBar, Close::Button}) {
      SCOPED_TRACE(int(loop) * 2 + int(how));
      if (!window) Open();
      if (loop == Loop::Fill) Click(window->cmdFind);
      ASSERT_EQ(window->grdList->ListCount(), loop == Loop::Fill ? kFoundSongs : 0);
      bool closedMidway = false;
      AtFirstYield([&] {
        closedMidway = loop == Loop::Search ? window->Searching() : window->grdMusic->ListCount() < kFoundSongs;
        if (how == Close::TitleBar)
          window->windowHandle()->close();
        else
          Click(window->isButton9);
      });
      Click(loop == Loop::Search ? window->cmdFind : window->cmdAddAll);
      EXPECT_TRUE(closedMidway);
      Settle();
      EXPECT_TRUE(window.isNull());
      EXPECT_TRUE(main->isVisible());
      EXPECT_EQ(Log(), "");
    }
  }
}

// "เพิ่มทั้งหมด" and "เริ่มคัดลอกไฟล์" pressed during the search, then
// Enter on the start button: the list is filled once the search has found
// every song, and one run, asked about once, copies all of it.
TEST_F(ExportWindowLoops, AddAllAndStartPressedDuringTheSearchExportEverySongFound) {
  QTemporaryDir out;
  PrepareRun(out);
  platform::ui::Script::Answer("Yes");  // for a second question, should one come
  int listedAtPress = -1;
  AtFirstYield([&] {
    listedAtPress = window->grdList->ListCount();
    Click(window->cmdAddAll);
    Click(window->cmdStart);
    QTest::keyClick(window->cmdStart, Qt::Key_Return);
    EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());  // no question before the list is whole
  });
  Click(window->cmdFind);
  Settle();
  ASSERT_TRUE(window);
  EXPECT_LT(listedAtPress, kFoundSongs);
  EXPECT_EQ(window->grdList->ListCount(), kFoundSongs);
  EXPECT_EQ(window->grdMusic->ListCount(), kFoundSongs);
  EXPECT_EQ(Exported(out).size(), kFoundSongs);
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? ")});
  EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
  EXPECT_EQ(Log(), "");
}

// "เริ่มคัดลอกไฟล์" pressed while "เพิ่มทั้งหมด" still fills the export
// list: the run waits for the whole list.
TEST_F(ExportWindowLoops, StartPressedDuringTheAddAllFillExportsTheWholeList) {
  QTemporaryDir out;
  PrepareRun(out);
  Click(window->cmdFind);
  int exportRowsAtPress = -1;
  AtFirstYield([&] {
    exportRowsAtPress = window->grdMusic->ListCount();
    Click(window->cmdStart);
  });
  Click(window->cmdAddAll);
  Settle();
  EXPECT_LT(exportRowsAtPress, kFoundSongs);
  EXPECT_EQ(window->grdMusic->ListCount(), kFoundSongs);
  EXPECT_EQ(Exported(out).size(), kFoundSongs);
  EXPECT_EQ(AskedPrompts().size(), 1);
}

// The songs' files are looked for off the window's thread: an album folder
// on a share that stops answering holds the search at its song while the
// window still answers, and "ยกเลิก" stops the search there with the rows
// before that song listed.
TEST_F(ExportWindowLoops, ASearchHeldByAFolderThatNeverAnswersStillStopsOnCancel) {
  QTemporaryDir dir;
  const QString source = dir.path() + "/source", mount = dir.path() + "/share";
  ASSERT_TRUE(QDir().mkpath(source + "/far"));
  QFile far(source + "/far/far.dat");
  ASSERT_TRUE(far.open(QIODevice::WriteOnly));
  far.close();
  StalledShare share(source, mount, "far");
  ASSERT_TRUE(share.Ready()) << "the FUSE folder could not be mounted";
  // One song on the share, its code right after 60150's.
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                       "VALUES ('0099', 'far', '2024-01-01 00:00:00', 'Pop', 'x', '-', ?)",
                       {mount + "/far"});
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                       "VALUES ('601500', '0099', 'far', 'b', '1', 'far.dat', 0)");
  // Only the failure's bound: a window held by the listing never takes the
  // cancel, so the share lets go after a minute and such a search goes on.
  std::mutex lock;
  std::condition_variable done;
  bool ended = false;
  std::atomic<bool> letGo{false};
  std::thread bound([&] {
    std::unique_lock<std::mutex> held(lock);
    if (!done.wait_for(held, std::chrono::seconds(60), [&] { return ended; })) {
      letGo = true;
      share.LetGo();
    }
  });
  bool cancelledWhileStalled = false;
  std::function<void()> step = [&] {
    if (!window->Searching()) return;
    if (!share.Stalled()) return AtFirstYield(step);
    cancelledWhileStalled = !letGo;
    Click(window->isButton2);
  };
  AtFirstYield(step);
  Click(window->cmdFind);
  {
    const std::lock_guard<std::mutex> guard(lock);
    ended = true;
  }
  done.notify_all();
  bound.join();
  EXPECT_TRUE(cancelledWhileStalled);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->Searching());
  const int listed = window->grdList->ListCount();
  ASSERT_GT(listed, 0);
  EXPECT_EQ(window->grdList->CellText(listed - 1, 2), "60150");
  EXPECT_EQ(window->grdList->CellText(listed - 1, 1), QString::number(listed));
  EXPECT_EQ(Log(), "");
}

// Closed during the run (title bar or "ปิดหน้าต่าง"): the user is asked,
// with the songs copied so far, while the run stands still. Yes stops it
// after those songs, which keep their names and bytes; nothing opens and the
// window goes. No lets the run copy the whole list and open its folder; the
// window stays.
TEST_F(ExportWindowLoops, ClosingDuringTheRunAsksBeforeItStops) {
  enum class Close { TitleBar, Button };
  const struct {
    Close how;
    const char* answer;
  } cases[] = {{Close::TitleBar, "Yes"}, {Close::Button, "Yes"}, {Close::TitleBar, "No"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.how == Close::TitleBar ? " title bar" : " button"));
    if (!window) Open();
    platform::ui::Script::Reset();
    QTemporaryDir out;
    PrepareRun(out);
    platform::ui::Script::Answer(c.answer);
    catcher.folders.clear();
    Click(window->cmdFind);
    Click(window->cmdAddAll);
    ASSERT_EQ(window->grdMusic->ListCount(), kFoundSongs);
    int yields = 0;
    int copiedAtClose = -1;
    // The close comes a few songs into the run.
    std::function<void()> step = [&] {
      if (++yields < 5) return AtFirstYield(step);
      copiedAtClose = int(QDir(out.path() + "/J").entryList(QDir::Files | QDir::Hidden).size());
      if (c.how == Close::TitleBar)
        window->windowHandle()->close();
      else
        Click(window->isButton9);
    };
    AtFirstYield(step);
    Click(window->cmdStart);
    Settle();
    ASSERT_GT(copiedAtClose, 0);
    ASSERT_LT(copiedAtClose, kFoundSongs);
    EXPECT_EQ(AskedPrompts(),
              (QStringList{QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? "),
                           QStringLiteral("กำลังคัดลอกไฟล์ คัดลอกแล้ว %1 จาก %2 ไฟล์\r\r"
                                          "ต้องการหยุดการคัดลอกและปิดหน้าต่าง ใช่หรือไม่ ?\r(ไฟล์ที่คัดลอกแล้วยังอยู่ครบ)")
                               .arg(copiedAtClose)
                               .arg(kFoundSongs)}));
    const QStringList copied = Exported(out);
    EXPECT_EQ(QDir(out.path() + "/J").entryList({".*"}, QDir::Files | QDir::Hidden), QStringList{});
    if (QByteArray(c.answer) == "Yes") {
      EXPECT_TRUE(window.isNull());
      EXPECT_EQ(copied.size(), copiedAtClose);
      EXPECT_TRUE(catcher.folders.isEmpty());
    } else {
      ASSERT_FALSE(window.isNull());
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(copied.size(), kFoundSongs);
      EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
    }
    EXPECT_EQ(Log(), "");
  }
}

}  // namespace
}  // namespace tunora::test

