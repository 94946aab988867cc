// The export window on the fixture library: the search, the export list, the
// run, the list files and the preview, with scripted boxes and a recording
// media channel.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

#include "FolderCatcher.h"
#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileSub.h"
#include "manager/transfer/ExportSongSearch.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/Slider.h"
#include "support/AsNobody.h"
#include "support/OpenFileLimit.h"

namespace tunora::test {

namespace {

class ExportWindow : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    StartManager();
    window = std::make_unique<manager::frmExportMusic>();
    window->clock = [] { return QDateTime(QDate(2009, 3, 7), QTime(21, 5)); };
    window->Form_Load();
  }
  void TearDown() override {
    window.reset();
    ManagerTest::TearDown();
  }
  void Search(int field, const QString& text) {
    window->optFind2_Click(field);
    window->txtFind->setText(text);
    window->cmdFind_Click();
  }
  QString SongFile(const QString& album, const QString& name) const {
    return AlbumFolder(album) + QLatin1Char('/') + name;
  }
  // count songs of album 0001, ids 50000 on, each file holding its id.
  QStringList AddSongsWithFiles(int count) {
    const QString folder = AlbumFolder("0001") + "/";
    QStringList ids;
    platform::db::Transaction adding(core::Conn());
    for (int n = 0; n < count; ++n) {
      ids << QString("5%1").arg(n, 4, 10, QChar('0'));
      const QString file = "batch" + ids.last() + ".dat";
      core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                           "VALUES (?, '0001', ?, 'b', '1', ?, 0)",
                           {ids.last(), "t" + ids.last(), file});
      QFile f(folder + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(ids.last().toUtf8());
    }
    adding.Commit();
    return ids;
  }
  void ListForExport(const QStringList& ids) {
    window->grdMusic->Clear();
    for (int n = 0; n < ids.size(); ++n)
      window->grdMusic->AddRow({QString::number(n + 1), ids[n], "t" + ids[n], "b", "0MB.", AlbumFolder("0001") + "/x"});
  }
  std::unique_ptr<manager::frmExportMusic> window;
};

TEST_F(ExportWindow, LoadsWithTheJobNameTheProgramFolderAndTheTitleField) {
  EXPECT_EQ(window->windowTitle(), core::ProgramTitle());
  EXPECT_EQ(window->txtJob->text(), "0703092105");
  EXPECT_EQ(window->txtPathFile->text(), home->path());
  EXPECT_EQ(window->g_FindType, 1);
  EXPECT_EQ(window->lblFind->text(), QStringLiteral("ค้นหา เพลง:"));
  mConfig::write_ini("ExportFile", "pathFileExport", "/srv/out");
  manager::frmExportMusic again;
  EXPECT_EQ(again.txtPathFile->text(), "/srv/out");
}

TEST_F(ExportWindow, SearchListsOnlySongsWhoseFilesAreThereNumberedWithoutGaps) {
  struct Case {
    int button;
    const char* text;
    QStringList ids;
  };
  const Case cases[] = {
      {0, "รัก", {"10001"}},
      {1, "ลูกทุ่ง", {"10001", "10002"}},
      {2, "Eagles", {}},                    // its file is missing
      {3, "0001", {"10001", "30001"}},      // code contains, 20001 skipped
      {3, "%0_", {"10001", "10002", "30001"}},  // wildcards stay wildcards
      {0, "Don't", {}},
  };
  for (const Case& c : cases) {
    Search(c.button, QString::fromUtf8(c.text));
    EXPECT_EQ(Column(*window->grdList, 2), c.ids) << c.text;
    QStringList numbers;
    for (int i = 1; i <= c.ids.size(); ++i) numbers << QString::number(i);
    EXPECT_EQ(Column(*window->grdList, 1), numbers) << c.text;
    EXPECT_EQ(window->windowTitle(), core::ProgramTitle());
  }
  Search(0, "รัก");
  EXPECT_EQ(window->grdList->RowCells(0),
            (QStringList{"1", "10001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "5MB.", SongFile("0001", "a.mp3")}));
  // A blank text leaves the rows as they were.
  window->txtFind->setText("   ");
  window->cmdFind_Click();
  EXPECT_EQ(window->grdList->ListCount(), 1);
  EXPECT_EQ(window->lblFind->text(), QStringLiteral("ค้นหา เพลง:"));
}

// The size a song row stores, as another program or an older version wrote
// it: the export rows show it as the main list does, "MB." after it.
class ExportSizes : public ManagerTest {};

TEST_F(ExportSizes, ExportRowsShowTheSizeAsTheMainListDoes) {
  MakeLibrary();
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  core::Conn().Execute("UPDATE song SET sizeFile = '16.759999999999998' WHERE id = '10001'");
  core::Conn().Execute("UPDATE song SET sizeFile = '12.5' WHERE id = '10002'");
  core::Conn().Close();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Column(*w->grdList, 2), (QStringList{"10001", "10002"}));
  EXPECT_EQ(Column(*w->grdList, 5), (QStringList{"16.76MB", "12.5MB"}));
  manager::frmExportMusic window;
  window.Form_Load();
  window.optFind2_Click(1);
  window.txtFind->setText(QStringLiteral("ลูกทุ่ง"));
  window.cmdFind_Click();
  ASSERT_EQ(Column(*window.grdList, 2), (QStringList{"10001", "10002"}));
  EXPECT_EQ(Column(*window.grdList, 5), (QStringList{"16.76MB.", "12.5MB."}));
}

TEST_F(ExportWindow, SongsOfAnAlbumWithoutAFolderAreSkippedNotLookedUpInTheWorkingFolder) {
  core::Conn().Execute("UPDATE album SET pathFile = '' WHERE id = '0001'");
  QFile bare(QDir::current().filePath("a.mp3"));
  const bool made = !bare.exists() && bare.open(QIODevice::WriteOnly);
  Search(3, "0");
  if (made) bare.remove();
  EXPECT_EQ(Column(*window->grdList, 2), QStringList{"30001"});
}

TEST_F(ExportWindow, CancelKeepsTheRowsListedAndAnIdleCancelDoesNotReachTheNextSearch) {
  window->isButton2_Click();  // pressed while nothing runs
  Search(3, "0");
  EXPECT_EQ(window->grdList->ListCount(), 3);
  // Pressed during the first row's turn of the event loop: the search stops
  // at the top of the next row.
  QTimer::singleShot(0, window.get(), [this] { window->isButton2_Click(); });
  Search(3, "0");
  EXPECT_EQ(Column(*window->grdList, 2), QStringList{"10001"});
  EXPECT_EQ(window->g_V, 0);
  EXPECT_TRUE(window->cmdFind->isEnabled());
}

// The search read a few codes at a time gives the songs the one statement
// gives, in the same order: songs without a code first, codes shared by
// several songs or in other letters, stretches ending on a shared code.
TEST_F(ExportWindow, SearchReadInStretchesFindsWhatTheWholeStatementFinds) {
  for (const char* id : {"a7", "A7", "a7", "b1", "B2", "c3"})
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES (?1, '0001', 'x' || ?1, 'y', '1', 'a.mp3', 0)",
                         {QString::fromLatin1(id)});
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                       "VALUES (NULL, '0001', 'xnull', 'y', '1', 'a.mp3', 0)");
  const struct {
    manager::ExportField field;
    const char* column;
    const char* text;
  } searches[] = {{manager::ExportField::Title, "Song.name", "x"},
                  {manager::ExportField::Code, "Song.id", "7"},
                  {manager::ExportField::Artist, "Song.namesong", "y"},
                  {manager::ExportField::Album, "Album.nameAlbum", "ลูกทุ่ง"},
                  {manager::ExportField::Title, "Song.name", "nothing"}};
  for (const auto& search : searches) {
    QStringList whole;
    for (auto rs = core::Conn().Query(
             QStringLiteral("SELECT Song.id, Song.name FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                            "WHERE %1 LIKE ?1 ORDER BY Song.id")
                 .arg(QLatin1String(search.column)),
             {QStringLiteral("%%1%").arg(QString::fromUtf8(search.text))});
         !rs.AtEnd(); rs.MoveNext())
      whole << rs.Value(0).toString() + "/" + rs.Value(1).toString();
    for (int codes : {1, 2, 3, 100}) {
      SCOPED_TRACE(std::string(search.text) + ", codes per stretch " + std::to_string(codes));
      QStringList read;
      for (manager::ExportSongSearch found(search.field, QString::fromUtf8(search.text), codes); !found.AtEnd();
           found.MoveNext())
        if (found.HasRow()) read << found.Value(0).toString() + "/" + found.Value(1).toString();
      EXPECT_EQ(read, whole);
    }
  }
}

// A search whose one match lies past the first stretch of codes lets the
// window's events in before it reads on: a stop pressed at once ends it
// before the match is read.
TEST_F(ExportWindow, ASearchLetsTheEventsInBeforeReadingPastAStretchWithoutAMatch) {
  const QStringList ids = AddSongsWithFiles(manager::ExportSongSearch::kCodesPerStretch + 10);
  Search(0, "t" + ids.last());
  EXPECT_EQ(Column(*window->grdList, 2), QStringList{ids.last()});
  QTimer::singleShot(0, window.get(), [this] { window->isButton2_Click(); });
  Search(0, "t" + ids.last());
  EXPECT_EQ(window->grdList->ListCount(), 0);
  EXPECT_EQ(window->g_V, 0);
  EXPECT_EQ(window->windowTitle(), core::ProgramTitle());
  EXPECT_TRUE(window->cmdFind->isEnabled());
}

TEST_F(ExportWindow, ExportListAddsEachSongOnceAndRenumbersAfterEveryChange) {
  Search(3, "0");
  window->grdList->SetSelectedRow(1);
  window->cmdOk_Click();
  window->cmdOk_Click();  // already listed
  EXPECT_EQ(Column(*window->grdMusic, 2), QStringList{"10002"});
  window->cmdAddAll_Click();
  window->cmdAddAll_Click();
  EXPECT_EQ(Column(*window->grdMusic, 2), (QStringList{"10002", "10001", "30001"}));
  EXPECT_EQ(Column(*window->grdMusic, 1), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(window->lblFileCount->text(), QStringLiteral("เพลงจำนวน:    3 ไฟล์"));
  EXPECT_EQ(window->lblSizeFile->text(), QStringLiteral("ขนาดไฟล์: 10.00 Mb."));

  // Drags: an export row moved to the end; a search row already listed adds nothing.
  window->grdMusic_DropList(window->grdMusic, 0, 3);
  EXPECT_EQ(Column(*window->grdMusic, 2), (QStringList{"10001", "30001", "10002"}));
  window->grdMusic_DropList(window->grdList, 0, 0);
  EXPECT_EQ(window->grdMusic->ListCount(), 3);
  // Sorted by code, the numbers follow the new order.
  window->grdMusic->SortByColumn(2, false);
  EXPECT_EQ(Column(*window->grdMusic, 2), (QStringList{"30001", "10002", "10001"}));
  EXPECT_EQ(Column(*window->grdMusic, 1), (QStringList{"1", "2", "3"}));

  window->grdMusic->SetSelectedRow(-1);
  window->cmdDel_Click();  // nothing selected
  EXPECT_EQ(window->grdMusic->ListCount(), 3);
  window->cmdDelall_Click();
  EXPECT_EQ(window->lblFileCount->text(), QStringLiteral("เพลงจำนวน:    0 ไฟล์"));
  EXPECT_EQ(window->lblSizeFile->text(), QStringLiteral("ขนาดไฟล์: 0 Mb."));
}

TEST_F(ExportWindow, RunCopiesEachSongUnderItsNumberedNameAndOpensTheJobFolder) {
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  Search(3, "0");
  window->cmdAddAll_Click();
  window->grdMusic->SetCellText(1, 3, "a/../../x");  // an edited title never leaves the job folder
  window->grdMusic->SetCellText(2, 2, "99999");      // a song the library no longer holds
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  const QString job = out.path() + "/J/";
  EXPECT_EQ(QDir(job).entryList(QDir::Files),
            (QStringList{"01.ยังรักกันอยู่ไหม_ต่าย อรทัย.dat", "02.a_._._x_ไผ่ พงศธร.dat"}));
  QFile first(job + "01.ยังรักกันอยู่ไหม_ต่าย อรทัย.dat"), source(SongFile("0001", "a.mp3"));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), source.readAll());
  const QStringList asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? "));
  EXPECT_EQ(asked[1], QStringLiteral("เกิดข้อผิดพลาดในการคัดลอกไฟล์ \r\r") + job +
                          QStringLiteral("03.เพื่อนกัน_บอย โกสิยพงษ์.dat\r\rไม่สามารถคัดลอกได้ !"));
  EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
  EXPECT_TRUE(window->cmdStart->isEnabled());
  EXPECT_EQ(window->pgCopy->value(), 0);
}

// A library copied from a Windows computer: the album folder and the file
// stored in other letters than the disk's. The search lists the song and the
// run copies its bytes.
TEST_F(ExportWindow, ASongStoredInOtherLettersThanTheDiskIsListedAndCopied) {
  core::Conn().Execute("UPDATE album SET pathFile = ? WHERE id = '0001'", {home->file("SONG/0001")});
  ASSERT_TRUE(QFile::rename(SongFile("0001", "a.mp3"), SongFile("0001", "A.MP3")));
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  Search(3, "10001");
  ASSERT_EQ(Column(*window->grdList, 2), QStringList{"10001"});
  window->cmdAddAll_Click();
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  const QStringList copied = QDir(out.path() + "/J").entryList(QDir::Files);
  ASSERT_EQ(copied.size(), 1);
  QFile copy(out.path() + "/J/" + copied[0]), source(SongFile("0001", "A.MP3"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), source.readAll());
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? ")});
  EXPECT_EQ(Log(), "");
}

// A run killed in the middle of a copy leaves its hidden partial file in the
// job folder: the next run removes it, but not one that a run elsewhere is
// still writing (its lock is held).
TEST_F(ExportWindow, RunClearsPartialCopiesOfKilledRunsButNotOneStillBeingWritten) {
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const QString job = out.path() + "/J";
  QDir().mkpath(job);
  QFile killed(job + "/.tunora-copy-Ab12Cd");
  ASSERT_TRUE(killed.open(QIODevice::WriteOnly));
  killed.write("half a song");
  killed.close();
  const platform::TemporaryFile running(job, ".tunora-copy-");
  Search(3, "0");
  window->cmdAddAll_Click();
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  EXPECT_EQ(QDir(job).entryList(QDir::Files).size(), 3);
  EXPECT_EQ(QDir(job).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList{QFileInfo(running.path()).fileName()});
}

// The run looks the songs' files up in batches of 500 and copies each batch
// as it comes: lists just below, at and above a batch, and of three batches,
// copy every song; so does a run where no thread can be started (the copies
// then run on the window's thread).
TEST_F(ExportWindow, RunCopiesEverySongOfListsAroundTheLookupBatch) {
  const QStringList ids = AddSongsWithFiles(1001);
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const struct {
    int count;
    bool threadsRefused;
  } cases[] = {{499, false}, {500, false}, {501, false}, {1001, false}, {1000, true}};
  for (const auto& [count, threadsRefused] : cases) {
    SCOPED_TRACE(count);
    platform::ui::Script::Reset();
    ListForExport(ids.mid(0, count));
    window->txtPathFile->setText(out.path());
    window->txtJob->setText(QString::number(count));
    platform::ui::Script::Answer("Yes");
    platform::threads::RefuseStarts(threadsRefused);
    window->cmdStart_Click();
    platform::threads::RefuseStarts(false);
    EXPECT_EQ(AskedPrompts().size(), 1);  // the question only: no copy failed
    const QString job = out.path() + "/" + QString::number(count) + "/";
    EXPECT_EQ(QDir(job).entryList(QDir::Files).size(), count);
    // The last song is there with its own bytes.
    QFile last(job + manager::ExportTargetName(count, "t" + ids[count - 1], "b"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), ids[count - 1].toUtf8());
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Songs take their names only after a flush of the disk has taken their
// bytes: when the flush fails, no song is there under its name (nor hidden)
// and the run says it failed; when a later copy fails (before or after it
// wrote some bytes), the songs copied whole before it keep their names and
// the half-written copy takes none and is gone.
TEST_F(ExportWindow, NoSongIsNamedBeforeTheDiskHasItsBytes) {
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  Search(3, "0");
  window->cmdAddAll_Click();
  window->grdMusic->RemoveRow(2);  // the song without its file
  ASSERT_EQ(window->grdMusic->ListCount(), 2);
  window->txtPathFile->setText(out.path());
  const struct {
    const char* job;
    const char* operation;
    const char* where;
    QStringList named;
  } cases[] = {
      {"flush", "Sync", "/flush", {}},
      {"second", "CopyFile", "/second/02.", {"01.ยังรักกันอยู่ไหม_ต่าย อรทัย.dat"}},
      // The second song's copy fails once some of its bytes are written.
      {"half", "CopyChunk", "/half/02.", {"01.ยังรักกันอยู่ไหม_ต่าย อรทัย.dat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    QDir().mkpath(out.path() + "/" + c.job);
    platform::FaultyFileSystem faulty;
    faulty.Fail(c.operation, c.where, platform::err::PathFileAccessError);
    platform::SetFileSystem(&faulty);
    platform::ui::Script::Reset();
    platform::ui::Script::Answer("Yes");
    platform::ui::Script::Answer("OK");  // the failure's box
    window->txtJob->setText(c.job);
    window->cmdStart_Click();
    platform::SetFileSystem(nullptr);
    const QDir job(out.path() + "/" + c.job);
    EXPECT_EQ(job.entryList(QDir::Files | QDir::Hidden), c.named);
    EXPECT_EQ(AskedPrompts().size(), 2);
    EXPECT_TRUE(Log().contains("frmExportMusic.StartCopy")) << Log().toStdString();
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// A desktop session gives a program 1,024 open files (hard as well here, so
// that nothing raises it): an export of 1,500 songs, more than one group of
// songs waiting for their names, copies every song.
TEST_F(ExportWindow, RunCopiesMoreSongsThanADesktopsOpenFileLimit) {
  const QStringList ids = AddSongsWithFiles(1500);
  ListForExport(ids);
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  {
    const tunora::test::LoweredOpenFileLimit desktop(1024);
    window->cmdStart_Click();
  }
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(AskedPrompts().size(), 1) << AskedPrompts().value(1).toStdString();
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  const QDir job(out.path() + "/J");
  EXPECT_EQ(job.entryList(QDir::Files | QDir::Hidden).size(), 1500);
  QFile last(job.filePath(manager::ExportTargetName(1500, "t" + ids[1499], "b")));
  ASSERT_TRUE(last.open(QIODevice::ReadOnly));
  EXPECT_EQ(last.readAll(), ids[1499].toUtf8());
  EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
}

// A disk on which a folder appears under a song's target name while the
// song waits for it: that song cannot take its name.
class FolderInTheWay : public platform::FileSystem {
 public:
  FolderInTheWay(QString whenCopying, QString folder) : whenCopying_(std::move(whenCopying)), folder_(std::move(folder)) {}

 protected:
  void AfterChunk(const QString& target, qint64) override {
    if (target.contains(whenCopying_)) QDir().mkpath(folder_);
  }

 private:
  QString whenCopying_, folder_;
};

// One song of a group that cannot take its name: the songs after it still
// take theirs, and the failure's box names the song left out.
TEST_F(ExportWindow, ASongThatCannotTakeItsNameIsNamedInTheFailureAndTheOthersAreCopied) {
  const QStringList ids = AddSongsWithFiles(3);
  ListForExport(ids);
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const QString job = out.path() + "/J/";
  const QString blocked = job + manager::ExportTargetName(1, "t" + ids[0], "b");
  // The folder appears while the song copies, after its name was found free:
  // the songs copy and take their names side by side, so nothing else tells
  // when the name is taken.
  FolderInTheWay disk("/" + manager::ExportTargetName(1, "t" + ids[0], "b"), blocked + "/inside");
  platform::SetFileSystem(&disk);
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("OK");  // the failure's box
  window->cmdStart_Click();
  platform::SetFileSystem(nullptr);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  EXPECT_EQ(QDir(job).entryList(QDir::Files | QDir::Hidden),
            (QStringList{manager::ExportTargetName(2, "t" + ids[1], "b"), manager::ExportTargetName(3, "t" + ids[2], "b")}));
  const QStringList asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].contains("not copied: " + blocked)) << asked[1].toStdString();
  EXPECT_TRUE(Log().contains("frmExportMusic.StartCopy")) << Log().toStdString();
  EXPECT_TRUE(catcher.folders.isEmpty());
}

// The job folder holds some songs' target names already, as a folder, as a
// read-only file, as a file the system refuses to replace: each of those
// songs gets one line naming it and why, every other song is exported and
// the entries in the way stay as they were.
TEST_F(ExportWindow, TargetNamesTheJobFolderCannotReplaceAreSaidPerSongAndTheOthersExported) {
  const QStringList ids = AddSongsWithFiles(5);
  ListForExport(ids);
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const QString job = out.path() + "/J/";
  const auto name = [&](int n) { return manager::ExportTargetName(n, "t" + ids[n - 1], "b"); };
  ASSERT_TRUE(QDir().mkpath(job + name(2) + "/inside"));
  for (int n : {3, 4}) {
    QFile old(job + name(n));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  platform::fso().SetReadOnly(job + name(3), true);
  platform::FaultyFileSystem refuses;
  refuses.Fail("CopyFile", "/" + name(4), platform::err::PermissionDenied);
  platform::SetFileSystem(&refuses);
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  platform::SetFileSystem(nullptr);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  const QString line = QStringLiteral("เกิดข้อผิดพลาดในการคัดลอกไฟล์ \r\r%1\r\rไม่สามารถคัดลอกได้ ! %2");
  EXPECT_EQ(AskedPrompts(),
            (QStringList{QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? "),
                         line.arg(job + name(2), "โฟลเดอร์งานมีโฟลเดอร์ชื่อ " + name(2) + " อยู่แล้ว จึงสร้างไฟล์ชื่อนี้ไม่ได้"),
                         line.arg(job + name(3), "เขียนทับไฟล์เดิมไม่ได้ เพราะไฟล์ " + job + name(3) +
                                                     " ถูกตั้งเป็นแบบอ่านอย่างเดียว"),
                         line.arg(job + name(4), "เขียนทับไฟล์เดิมไม่ได้ เพราะระบบไม่ยอมให้เขียนไฟล์ " + job + name(4))}));
  for (int n : {1, 5}) {
    QFile copied(job + name(n));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << n;
    EXPECT_EQ(copied.readAll(), ids[n - 1].toUtf8());
  }
  for (int n : {3, 4}) {
    QFile old(job + name(n));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
  }
  EXPECT_TRUE(QFileInfo::exists(job + name(2) + "/inside"));
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
}

// The job folder's sync failing once the songs have their names ends no run:
// the songs are there, the failure goes to the log without a box.
// An export folder all users write in (the sticky bit set, as /tmp or a
// shared folder) holds two songs' names as another user's files, one that
// user alone may write, one all may: the ordinary user nobody may replace
// neither. Each of those songs gets the one line naming it and why, the
// others are exported, root's files stay as they were.
TEST_F(ExportWindow, TargetNamesAnotherUserHoldsInASharedFolderAreSaidPerSong) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const QStringList ids = AddSongsWithFiles(4);
  ListForExport(ids);
  QTemporaryDir out;
  ::chmod(QFile::encodeName(out.path()).constData(), 0755);
  ::chmod(QFile::encodeName(home->path()).constData(), 0755);  // nobody reaches the songs
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const QString job = out.path() + "/J/";
  const auto name = [&](int n) { return manager::ExportTargetName(n, "t" + ids[n - 1], "b"); };
  ASSERT_TRUE(QDir().mkpath(job));
  ::chmod(QFile::encodeName(job).constData(), 01777);
  for (const auto& [n, mode] : {std::pair{2, 0644}, std::pair{3, 0666}}) {
    QFile old(job + name(n));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("root's");
    old.close();
    ::chmod(QFile::encodeName(job + name(n)).constData(), mode_t(mode));
  }
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  // The run as nobody in this process (a forked child would find the
  // threads of the window's work gone): real and effective user nobody,
  // root kept as the saved user to come back to.
  platform::ui::Script::Answer("Yes");
  ASSERT_EQ(::setresgid(kNobody, kNobody, 0), 0);
  ASSERT_EQ(::setresuid(kNobody, kNobody, 0), 0);
  window->cmdStart_Click();
  ASSERT_EQ(::setresuid(0, 0, 0), 0);
  ASSERT_EQ(::setresgid(0, 0, 0), 0);
  const QString asked = AskedPrompts().join(" | ");
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  const QString line = QStringLiteral("เกิดข้อผิดพลาดในการคัดลอกไฟล์ \r\r%1\r\rไม่สามารถคัดลอกได้ ! %2");
  const QString others = "เขียนทับไฟล์เดิมไม่ได้ เพราะไฟล์ %1 เป็นของผู้ใช้อื่น (root) ผู้ใช้นี้ไม่มีสิทธิ์เขียน";
  EXPECT_EQ(asked, (QStringList{QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? "),
                                line.arg(job + name(2), others.arg(job + name(2))),
                                line.arg(job + name(3), others.arg(job + name(3)))})
                       .join(" | "));
  for (int n : {1, 4}) {
    QFile copied(job + name(n));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << n;
    EXPECT_EQ(copied.readAll(), ids[n - 1].toUtf8());
  }
  for (int n : {2, 3}) {
    QFile old(job + name(n));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "root's");
    EXPECT_EQ(QFileInfo(old).ownerId(), 0u);
  }
  EXPECT_EQ(QDir(job).entryList(QDir::Files | QDir::Hidden).size(), 4);  // no partial copy stays
}

// An exported song keeps its file's mode: a song all may write (0666) is
// exported so, whatever the umask would give a new file (022: 0644).
TEST_F(ExportWindow, AnExportedSongKeepsItsModeUnderAnyUmask) {
  const QStringList ids = AddSongsWithFiles(2);
  ListForExport(ids);
  const QString folder = AlbumFolder("0001") + "/";
  ::chmod(QFile::encodeName(folder + "batch" + ids[0] + ".dat").constData(), 0666);
  ::chmod(QFile::encodeName(folder + "batch" + ids[1] + ".dat").constData(), 0640);
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  const mode_t umaskBefore = ::umask(022);
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  ::umask(umaskBefore);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  const auto modeOf = [](const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  const QString job = out.path() + "/J/";
  EXPECT_EQ(modeOf(job + manager::ExportTargetName(1, "t" + ids[0], "b")), 0666u);
  EXPECT_EQ(modeOf(job + manager::ExportTargetName(2, "t" + ids[1], "b")), 0640u);
}

TEST_F(ExportWindow, AFolderSyncFailingAfterTheSongsAreNamedIsLoggedOnly) {
  Search(3, "0");
  window->cmdAddAll_Click();
  window->grdMusic->RemoveRow(2);  // the song without its file
  QTemporaryDir out;
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  mConfig::LogLateFileFailures();
  platform::FaultyFileSystem faulty;
  faulty.Fail("SyncFolder", "/J", platform::err::PathFileAccessError);
  platform::SetFileSystem(&faulty);
  window->txtPathFile->setText(out.path());
  window->txtJob->setText("J");
  platform::ui::Script::Answer("Yes");
  window->cmdStart_Click();
  platform::SetFileSystem(nullptr);
  platform::SetLateFailureLog(nullptr);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

  EXPECT_EQ(QDir(out.path() + "/J").entryList(QDir::Files | QDir::Hidden).size(), 2);
  EXPECT_EQ(AskedPrompts().size(), 1);
  EXPECT_TRUE(Log().contains("fso.SyncFolder=75 '  Path/File access error: " + out.path() + "/J")) << Log().toStdString();
  EXPECT_EQ(catcher.folders, QStringList{out.path() + "/J"});
}

TEST_F(ExportWindow, RunRefusesABadJobNameAndStartsAgainAfterwards) {
  QTemporaryDir out;
  Search(3, "0");
  window->cmdAddAll_Click();
  window->txtPathFile->setText(out.path());
  for (const char* job : {"..", "a/b"}) {
    window->txtJob->setText(job);
    platform::ui::Script::Answer("Yes");
    window->cmdStart_Click();
    EXPECT_TRUE(window->cmdStart->isEnabled());
  }
  EXPECT_TRUE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(Log().contains("frmExportMusic.cmdStart_Click=52")) << Log().toStdString();
  // Blank job names and No change nothing, silently or after the question.
  window->txtJob->setText("   ");
  window->cmdStart_Click();
  window->txtJob->setText("J");
  platform::ui::Script::Answer("No");
  window->cmdStart_Click();
  EXPECT_FALSE(QDir(out.path() + "/J").exists());
}

TEST_F(ExportWindow, ListFilesSaveLoadAndKeepTheOldFileWhenASaveFails) {
  Search(3, "0");
  window->cmdAddAll_Click();
  const QString file = home->file("list.m3u");
  platform::ui::Script::Answer(file);
  window->cmdSave_Click();
  const QByteArray saved = home->read("list.m3u");
  EXPECT_TRUE(saved.startsWith(platform::cp874::Encode(QStringLiteral("1;10001;ยังรักกันอยู่ไหม;ต่าย อรทัย;5MB.;"))));
  EXPECT_EQ(saved.count("\r\n"), 3);

  window->cmdDelall_Click();
  platform::ui::Script::Answer(file);
  window->cmdLoad_Click();
  EXPECT_EQ(Column(*window->grdMusic, 2), (QStringList{"10001", "10002", "30001"}));
  EXPECT_EQ(window->lblFileCount->text(), QStringLiteral("เพลงจำนวน:    3 ไฟล์"));
  const auto asked = platform::ui::Script::Asked();
  EXPECT_EQ(asked.last().title, QStringLiteral("บันทึกรายการนำออก"));

  platform::FaultyFileSystem faulty;
  faulty.Fail("Write", "list.m3u", 61);
  faulty.Fail("Read", "other.m3u", 70);
  platform::SetFileSystem(&faulty);
  window->saveList(file);
  window->LoadFile(home->file("other.m3u"));
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(home->read("list.m3u"), saved);
  const QStringList prompts = AskedPrompts();
  EXPECT_TRUE(prompts[prompts.size() - 2].contains(file));
  EXPECT_TRUE(prompts.last().contains(home->file("other.m3u")));
  EXPECT_EQ(window->grdMusic->ListCount(), 3);
}

TEST_F(ExportWindow, PreviewLoadsOnTheFirstPlayPressAndSeeksWithTheSlider) {
  Search(3, "0");
  media->statusReply.insert("length", "200000");
  window->grdList->SetSelectedRow(1);
  window->cmdControl_Click(1);
  EXPECT_TRUE(window->Playing());
  EXPECT_EQ(window->LoadedRow(), 1);
  EXPECT_EQ(media->openedPaths.value(0), SongFile("0001", "b.mp3"));
  EXPECT_TRUE(media->commands.contains("seek KOVELTA to 2000"));
  EXPECT_TRUE(media->commands.contains("setaudio KOVELTA source to right"));
  EXPECT_EQ(window->Length(), 200000);

  window->cmdControl_Click(1);  // pauses
  EXPECT_FALSE(window->Playing());
  EXPECT_EQ(media->commands.last(), "pause KOVELTA");

  window->sldTime->setValue(50);
  window->sldTime_MouseUp();
  EXPECT_TRUE(media->commands.contains("seek KOVELTA to 100000"));

  // Next wraps from the last row to the first, previous from the first to the last.
  for (int press = 0; press < 3; ++press) window->cmdControl_Click(3);  // rows 1, 2, then 0 again
  EXPECT_EQ(window->PreviewRow(), 0);
  EXPECT_EQ(media->openedPaths.last(), SongFile("0001", "a.mp3"));
  window->cmdControl_Click(2);
  EXPECT_EQ(window->PreviewRow(), 2);
  EXPECT_EQ(media->openedPaths.last(), SongFile("0003", "a.mp3"));
}

TEST_F(ExportWindow, PreviewButtonsDoNothingWithAnEmptySearchList) {
  for (int button : {1, 2, 3}) window->cmdControl_Click(button);
  EXPECT_TRUE(media->openedPaths.isEmpty());
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(ExportWindow, RowEditChangesOnlyThatExportRow) {
  Search(3, "0");
  window->cmdAddAll_Click();
  window->ShowEdit(-1);
  EXPECT_EQ(AskedPrompts().last(), QStringLiteral("กรุณาเลือกรายการที่ต้องการแก้ไข"));

  window->ShowEdit(1);
  manager::frmAddFileSub* edit = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<manager::frmAddFileSub*>(w); d && d->isVisible()) edit = d;
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->cboname->currentText(), QStringLiteral("คนบ้านเดียวกัน"));
  edit->cboname->setEditText(QStringLiteral("ชื่อใหม่"));
  edit->cmdOK_Click();
  EXPECT_EQ(window->grdMusic->CellText(1, 3), QStringLiteral("ชื่อใหม่"));
  EXPECT_EQ(window->grdMusic->CellText(1, 4), QStringLiteral("ไผ่ พงศธร"));
  // Nothing reaches the library or the search list.
  EXPECT_EQ(core::Conn().Scalar("SELECT name FROM song WHERE id = '10002'").toString(), QStringLiteral("คนบ้านเดียวกัน"));
  EXPECT_EQ(window->grdList->CellText(1, 3), QStringLiteral("คนบ้านเดียวกัน"));

  window->ShowEdit(0);
  edit->cboname->setEditText(QStringLiteral("ไม่เก็บ"));
  edit->cmdCancle_Click();
  EXPECT_EQ(window->grdMusic->CellText(0, 3), QStringLiteral("ยังรักกันอยู่ไหม"));
}

TEST_F(ExportWindow, MainWindowOpensItAfterClosingTheMediaChannel) {
  auto* main = manager::frmEditList::IfLoaded();
  ASSERT_NE(main, nullptr);
  media->commands.clear();
  main->PanelCommand("M3(0)")->click();
  EXPECT_EQ(media->commands.value(0), "close KOVELTA");
  manager::frmExportMusic* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<manager::frmExportMusic*>(w); e && e->isVisible()) shown = e;
  ASSERT_NE(shown, nullptr);
  main->unloadFrom();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown->isVisible());
}

}  // namespace
}  // namespace tunora::test

