// The export window opened from the main window over a library of a few
// hundred songs with their files, closed and commanded while its search, its
// add-all fill or its run still yields to the message loop.
#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QLabel>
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

// A folder seen through FUSE (tunora-stallfs) whose listing of a folder or
// reads of a file do not answer until let go; let go and unmounted lazily when done.
class StalledShare {
 public:
  StalledShare(const QString& source, const QString& mount, const QStringList& stalls) : mount_(mount) {
    QDir().mkpath(mount);
    fs_.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", QStringList{source, mount} + stalls);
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

// Runs a step on a thread of its own once a bound of 20 s has passed, unless
// dropped before; joined when dropped.
class Bound {
 public:
  explicit Bound(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          std::unique_lock<std::mutex> held(lock_);
          if (!done_.wait_for(held, std::chrono::seconds(20), [&] { return ended_; })) {
            passed_ = true;
            step();
          }
        }) {}
  ~Bound() {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      ended_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  bool Passed() const { return passed_; }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool ended_ = false;
  std::atomic<bool> passed_{false};
  std::thread thread_;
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
  StalledShare share(source, mount, {"--stall-list", "far"});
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

// A song of the list sits on a share whose reads stop answering: the run
// copies the others aside and the window keeps answering (a click on "<--",
// a key in the search box, the progress shown). Closed then (title bar or
// "ปิดหน้าต่าง"), the user is asked with the songs copied so far. Yes closes
// the window at once while the share still holds its song: no target is
// named before its copy is whole, and once the share answers the held copy
// is gone and no hidden file stays. No lets the run go on: once the share
// answers, every song is exported and the job folder opened; the window stays.
TEST_F(ExportWindowLoops, ARunHeldByAShareThatStopsAnsweringLeavesTheWindowFreeToCloseAtOnce) {
  enum class Close { TitleBar, Button };
  const struct {
    Close how;
    const char* answer;
  } cases[] = {{Close::TitleBar, "Yes"}, {Close::Button, "Yes"}, {Close::TitleBar, "No"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.how == Close::TitleBar ? " title bar" : " button"));
    QTemporaryDir dir;
    const QString source = dir.path() + "/source", mount = dir.path() + "/share";
    ASSERT_TRUE(QDir().mkpath(source + "/far"));
    QFile far(source + "/far/far.dat");
    ASSERT_TRUE(far.open(QIODevice::WriteOnly));
    far.write("601500");
    far.close();
    StalledShare share(source, mount, {"--stall-read", "far.dat"});
    ASSERT_TRUE(share.Ready()) << "the FUSE folder could not be mounted";
    // One song on the share, its code right after 60150's: in the middle of the list.
    core::Conn().Execute("DELETE FROM song WHERE id = '601500'");
    core::Conn().Execute("DELETE FROM album WHERE id = '0099'");
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                         "VALUES ('0099', 'far', '2024-01-01 00:00:00', 'Pop', 'x', '-', ?)",
                         {mount + "/far"});
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES ('601500', '0099', 'far', 'b', '1', 'far.dat', 0)");
    if (!window) Open();
    platform::ui::Script::Reset();
    QTemporaryDir out;
    PrepareRun(out);
    platform::ui::Script::Answer(c.answer);
    catcher.folders.clear();
    Click(window->cmdFind);
    Click(window->cmdAddAll);
    ASSERT_EQ(window->grdMusic->ListCount(), kFoundSongs + 1);
    const QString stalledName = manager::ExportTargetName(155, "far", "b");
    ASSERT_EQ(window->grdMusic->CellText(154, 2), "601500");
    QHash<QString, QString> sourceOf;  // target name -> the song's file, the share's read from its source
    for (int row = 0; row < window->grdMusic->ListCount(); ++row)
      sourceOf.insert(manager::ExportTargetName(row + 1, window->grdMusic->CellText(row, 3),
                                                window->grdMusic->CellText(row, 4)),
                      window->grdMusic->CellText(row, 6).replace(mount, source));
    // Only the failure's bound: a window held by the read never gets to the
    // close, so the share lets go after a while and such a run ends.
    Bound bound([&] { share.LetGo(); });
    bool answeredWhileStalled = false;
    QString jobAfterClick, typed, shownLabel;
    int shownValue = -1;
    QElapsedTimer sinceStalled;
    std::function<void()> step = [&] {
      if (!window || !window->Busy()) return;
      if (!sinceStalled.isValid()) {
        if (!share.Stalled()) return AtFirstYield(step);
        sinceStalled.start();
        Click(window->cmdJob);
        jobAfterClick = window->txtJob->text();
        QTest::keyClicks(window->txtFind, "9");
        typed = window->txtFind->text();
      }
      // The progress as the window shows it once it has had a turn to.
      if (window->pgCopy->value() == 0 && sinceStalled.elapsed() < 5000) return AtFirstYield(step);
      shownLabel = window->lblFileCopy->text();
      shownValue = window->pgCopy->value();
      answeredWhileStalled = !bound.Passed();
      if (c.how == Close::TitleBar)
        window->windowHandle()->close();
      else
        Click(window->isButton9);
    };
    AtFirstYield(step);
    Click(window->cmdStart);
    Settle();
    const bool stillStalled = !bound.Passed();
    EXPECT_TRUE(answeredWhileStalled);
    EXPECT_NE(jobAfterClick, "J");
    EXPECT_EQ(typed, "09");
    EXPECT_FALSE(shownLabel.isEmpty());
    EXPECT_GT(shownValue, 0);
    const QStringList asked = AskedPrompts();
    ASSERT_EQ(asked.size(), 2);
    const QRegularExpression question(QStringLiteral("^กำลังคัดลอกไฟล์ คัดลอกแล้ว (\\d+) จาก %1 ไฟล์\r\r"
                                                     "ต้องการหยุดการคัดลอกและปิดหน้าต่าง ใช่หรือไม่ \\?\r\\(ไฟล์ที่คัดลอกแล้วยังอยู่ครบ\\)$")
                                          .arg(kFoundSongs + 1));
    const QRegularExpressionMatch match = question.match(asked[1]);
    ASSERT_TRUE(match.hasMatch()) << asked[1].toStdString();
    const int copiedAtQuestion = match.captured(1).toInt();
    EXPECT_GT(copiedAtQuestion, 0);
    EXPECT_LT(copiedAtQuestion, kFoundSongs + 1);
    const QString job = out.path() + "/J/";
    // Each name at the target holds its song whole.
    const auto checkNamed = [&] {
      for (const QString& name : Exported(out)) {
        ASSERT_TRUE(sourceOf.contains(name)) << name.toStdString();
        QFile copy(job + name), song(sourceOf.value(name));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && song.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(copy.readAll(), song.readAll()) << name.toStdString();
      }
    };
    if (QByteArray(c.answer) == "Yes") {
      EXPECT_TRUE(window.isNull());
      EXPECT_TRUE(stillStalled);  // closed while the share held its song
      EXPECT_FALSE(Exported(out).contains(stalledName));
      checkNamed();
      share.LetGo();
      // The copy held by the share is dropped once it answers; the songs
      // copied whole take their names, and nothing stays hidden.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return QDir(job).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty(); }, 10000));
      EXPECT_FALSE(Exported(out).contains(stalledName));
      checkNamed();
      EXPECT_TRUE(catcher.folders.isEmpty());
    } else {
      ASSERT_FALSE(window.isNull());
      EXPECT_TRUE(window->isVisible());
      share.LetGo();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Busy(); }, 10000));
      EXPECT_EQ(Exported(out).size(), kFoundSongs + 1);
      EXPECT_TRUE(Exported(out).contains(stalledName));
      checkNamed();
      EXPECT_EQ(QDir(job).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList{});
      EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
    }
    EXPECT_EQ(Log(), "");
  }
}

}  // namespace
}  // namespace tunora::test

