/*
 * Tests the copier window, frmFileCopy, which is given grid rows and an album id and, through
 * CopyFileSong, copies each source into the album folder under an artist-title name, writes the
 * song rows, asks its questions and offers to eject the disc at the end. Each test first swaps the
 * disk layer with platform::SetFileSystem: a hook subclass, a case-folding disk or a
 * FaultyFileSystem with failure rules. It then queues dialog answers in ui::Script, and checks the
 * folder entries, file bytes, song rows and asked prompts afterwards. The fixture gives every test
 * album 0007 with an existing folder and a fresh MCI command log. Every swapped disk is reset to
 * nullptr before the assertions, so the next run uses the real disk.
 */
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ImportFixture.h"
#include "manager/transfer/frmFileCopy.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "support/AsNobody.h"

namespace {

using manager::transfer::frmFileCopy;
using tunora::test::ImportTest;
namespace ui = platform::ui;

const QString kCopyError = QStringLiteral("เกิดข้อผิดพลาด! , กรุณาตรวจสอบปลายทางของตำแหน่งไฟล์..");

// A disk that runs an action once, after the first chunk a copy writes.
class ClickAfterFirstChunk : public platform::FileSystem {
 public:
  explicit ClickAfterFirstChunk(std::function<void()> action) : action_(std::move(action)) {}

 protected:
  // std::exchange moves the action out and leaves null before the call, so the action runs at most
  // once, even if it writes more chunks or re-enters this hook.
  void AfterChunk(const QString&, qint64) override {
    if (action_) std::exchange(action_, nullptr)();
  }

 private:
  std::function<void()> action_;
};

// A disk that does not tell letter case apart (vfat, a Windows share): a name
// in other letters reaches the file that exists.
class CaseFoldingDisk : public platform::FileSystem {
 public:
  // Answering through FileExists makes a name that differs only in letter case count as present,
  // which is what raises the overwrite question in the case-folding test.
  bool FileExistsAsNamed(const QString& path) const override { return FileExists(path); }
  CopyOutcome CopyFileChunked(const QString& source, const QString& destination, bool overwrite,
                              const CopyHooks& hooks) override {
    return FileSystem::CopyFileChunked(source, Resolve(destination), overwrite, hooks);
  }
};

class CopierTest : public ImportTest {
 protected:
  // The folder is created before AddAlbum because albums are expected to name an existing folder.
  void SetUp() override {
    ImportTest::SetUp();
    OpenLibrary();
    album = home->file(QStringLiteral("song/0007"));
    QDir().mkpath(album);
    AddAlbum(QStringLiteral("0007"), album);
    // The log is enabled and cleared so door-open checks see only this test's commands; TearDown
    // switches it off again.
    platform::mci::SetCommandLogEnabled(true);
    platform::mci::ClearCommandLog();
  }
  void TearDown() override {
    platform::mci::SetCommandLogEnabled(false);
    ImportTest::TearDown();
  }
  // Runs a copier over the rows into the album; the copier unloads itself.
  void Run(const QVector<QStringList>& rows, const QString& albumId = QStringLiteral("0007")) {
    QPointer<frmFileCopy> copier = new frmFileCopy;
    for (const QStringList& row : rows) copier->grdMusic->AddRow(row);
    copier->IdAlbum = albumId;
    // The run is synchronous; the copier only schedules its own deletion, so the DeferredDelete
    // events must be flushed next before the pointer turns null.
    copier->CopyFileSong();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(copier.isNull());
  }
  QByteArray Bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QStringList AlbumEntries() const {
    // Hidden files are listed too, so a leftover partial copy would make the expected lists fail.
    return QDir(album).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Two sources whose names differ only in letter case get targets that do too.
  QVector<QStringList> CaseTwins() const {
    return {Row(QStringLiteral("love"), QStringLiteral("band"), QStringLiteral("love-band.dat")),
            Row(QStringLiteral("Love"), QStringLiteral("Band"), QStringLiteral("Love-Band.dat"))};
  }
  QString album;
};

TEST_F(CopierTest, CopiesEveryByteUnderArtistTitleNamesAndWritesRowsAfterwards) {
  // (5 << 20) + 3 = 5,242,883 bytes spans several chunks; its row stores size 5, while the small
  // files store 0.
  const QString big = PutSource(QStringLiteral("AVSEQ01.dat"), (5 << 20) + 3);
  const QString rm = PutSource(QStringLiteral("x.rm"), 100, 2);
  const QString mpeg = PutSource(QStringLiteral("y.mpeg"), 0);
  const QString slash = PutSource(QStringLiteral("z.mp3"), 10, 3);
  Run({Row(QStringLiteral("รักเธอ"), QStringLiteral("นักร้อง"), QStringLiteral("AVSEQ01.dat"), QStringLiteral("1500"),
           QStringLiteral("90000")),
       Row(QStringLiteral("rm"), QStringLiteral("a"), QStringLiteral("x.rm")),
       Row(QStringLiteral("mpeg"), QStringLiteral("a"), QStringLiteral("y.mpeg")),
       Row(QStringLiteral("a/b"), QStringLiteral("c"), QStringLiteral("z.mp3"))});

  // Targets are artist-title with the extension upper-cased, and the list is sorted by name.
  EXPECT_EQ(AlbumEntries(), (QStringList{QStringLiteral("a-mpeg.MPEG"), QStringLiteral("a-rm.RM"),
                                         QStringLiteral("c-a_b.MP3"), QStringLiteral("นักร้อง-รักเธอ.DAT")}));
  EXPECT_EQ(Bytes(album + QStringLiteral("/นักร้อง-รักเธอ.DAT")), Bytes(big));
  EXPECT_EQ(Bytes(album + QStringLiteral("/a-rm.RM")), Bytes(rm));
  EXPECT_EQ(Bytes(album + QStringLiteral("/a-mpeg.MPEG")), QByteArray());
  EXPECT_EQ(Bytes(album + QStringLiteral("/c-a_b.MP3")), Bytes(slash));
  // SongRow fields follow its SELECT: album, title, artist, size, memo, target name, start, stop,
  // vote; the first row keeps the start 1500 and stop 90000 from the grid.
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|รักเธอ|นักร้อง|5|-|นักร้อง-รักเธอ.DAT|1500|90000|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70003")), QStringLiteral("0007|mpeg|a|0|-|a-mpeg.MPEG|-|-|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70004")), QStringLiteral("0007|a/b|c|0|-|c-a_b.MP3|-|-|0"));
  ASSERT_FALSE(ui::Script::Asked().isEmpty());
  const auto summary = ui::Script::Asked().last();
  EXPECT_EQ(summary.prompt, QStringLiteral("การคัดลอกเสร็จสมบุรณ์  4 ไฟล์ \rคุณต้องการ Eject แผ่นซีดี หรือไม่ ? "));
  EXPECT_EQ(summary.title, QStringLiteral("Sorvane Tunora 1.011"));
  EXPECT_EQ(summary.buttons, ui::vbYesNo + ui::vbInformation);
  EXPECT_TRUE(platform::mci::CommandLog().contains(QStringLiteral("set CDAudio door open")));
}

TEST_F(CopierTest, OverwriteNoKeepsTheOldFileYesFailingKeepsItYesReplacesIt) {
  const QString source = PutSource(QStringLiteral("new.mp3"), (5 << 20) + 1);
  const QString target = album + QStringLiteral("/ศิลปิน-เพลง.MP3");
  home->write(QStringLiteral("song/0007/ศิลปิน-เพลง.MP3"), "old");
  const QStringList row = Row(QStringLiteral("เพลง"), QStringLiteral("ศิลปิน"), QStringLiteral("new.mp3"));

  // Answers are consumed in the order asked: the overwrite question comes first, then the eject
  // summary.
  ui::Script::Answer(QStringLiteral("No"));   // overwrite?
  ui::Script::Answer(QStringLiteral("No"));   // eject?
  Run({row});
  EXPECT_EQ(Bytes(target), QByteArray("old"));
  // Declining the overwrite writes no song row and counts the file as not copied.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
  const auto asked = ui::Script::Asked();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0].title, QStringLiteral("Tunora"));
  EXPECT_EQ(asked[0].prompt, target + QStringLiteral("\n\nไฟล์ข้อมูลเดิมมีอยู่แล้ว. คุณต้องการเขียนทับไฟล์เดิมใช่หรือไม่?"));
  EXPECT_EQ(asked[1].prompt, QStringLiteral("การคัดลอกเสร็จสมบุรณ์  0 ไฟล์ \rไม่ได้คัดลอก 1 ไฟล์ : new.mp3\r"
                                            "คุณต้องการ Eject แผ่นซีดี หรือไม่ ? "));
  EXPECT_FALSE(platform::mci::CommandLog().contains(QStringLiteral("set CDAudio door open")));

  // Yes, but the disk fails after the first chunk: the old file stays whole.
  platform::FaultyFileSystem faulty;
  faulty.Fail(QStringLiteral("CopyChunk"), QStringLiteral("/song/0007/"), platform::err::DiskFull);
  platform::SetFileSystem(&faulty);
  ui::Script::Reset();
  Run({row});
  platform::SetFileSystem(nullptr);
  EXPECT_TRUE(AskedPrompts().contains(kCopyError));
  EXPECT_EQ(Bytes(target), QByteArray("old"));
  EXPECT_EQ(AlbumEntries(), QStringList{QStringLiteral("ศิลปิน-เพลง.MP3")});
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);

  ui::Script::Reset();
  // The same row again on the real disk now replaces the old bytes and gets row 70001.
  Run({row});
  EXPECT_EQ(Bytes(target), Bytes(source));
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|เพลง|ศิลปิน|5|-|ศิลปิน-เพลง.MP3|-|-|0"));
}

TEST_F(CopierTest, CancelLeavesNoFileNoRowAndTheQuestionEndsTheRun) {
  // 9 MB means the first file is still copying when the hook fires after its first chunk.
  PutSource(QStringLiteral("one.mp3"), (9 << 20));
  PutSource(QStringLiteral("two.mp3"), 10);
  QPointer<frmFileCopy> copier = new frmFileCopy;
  copier->grdMusic->AddRow(Row(QStringLiteral("หนึ่ง"), QStringLiteral("ก"), QStringLiteral("one.mp3")));
  copier->grdMusic->AddRow(Row(QStringLiteral("สอง"), QStringLiteral("ก"), QStringLiteral("two.mp3")));
  copier->IdAlbum = QStringLiteral("0007");
  // The click arrives while the first file copies.
  ClickAfterFirstChunk disk([copier] { copier->Cancel->click(); });
  platform::SetFileSystem(&disk);
  ui::Script::Answer(QStringLiteral("Yes"));  // cancel the run?
  ui::Script::Answer(QStringLiteral("No"));   // eject?
  copier->CopyFileSong();
  platform::SetFileSystem(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(AlbumEntries().isEmpty());
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
  // Only two prompts: two.mp3 is never tried, so the summary names just one.mp3 and no overwrite
  // or error box appears.
  EXPECT_EQ(AskedPrompts(), (QStringList{QStringLiteral("คุณต้องการยกเลิกการคัดลองไฟล์ใช่หรือไม่ !"),
                                         QStringLiteral("การคัดลอกเสร็จสมบุรณ์  0 ไฟล์ \rไม่ได้คัดลอก 1 ไฟล์ : one.mp3\r"
                                                        "คุณต้องการ Eject แผ่นซีดี หรือไม่ ? ")}));
}

// Unloaded (as when the manager quits) while the first file copies: that copy
// is cancelled, the run stops, and the window goes only once the run has ended.
TEST_F(CopierTest, AnUnloadDuringACopyCancelsThatFileAndTheWindowGoesAfterTheRun) {
  PutSource(QStringLiteral("one.mp3"), (9 << 20));
  PutSource(QStringLiteral("two.mp3"), 10);
  QPointer<frmFileCopy> copier = new frmFileCopy;
  copier->grdMusic->AddRow(Row(QStringLiteral("หนึ่ง"), QStringLiteral("ก"), QStringLiteral("one.mp3")));
  copier->grdMusic->AddRow(Row(QStringLiteral("สอง"), QStringLiteral("ก"), QStringLiteral("two.mp3")));
  copier->IdAlbum = QStringLiteral("0007");
  // deleteLater is queued rather than called here, so the unload reaches the copier from the
  // message loop while the copy is running.
  ClickAfterFirstChunk disk([copier] {
    QMetaObject::invokeMethod(copier, [copier] { copier->deleteLater(); }, Qt::QueuedConnection);
  });
  platform::SetFileSystem(&disk);
  ui::Script::Answer(QStringLiteral("No"));  // eject?
  // The run starts from the message loop, as after the window's first showing.
  QMetaObject::invokeMethod(copier, &frmFileCopy::CopyFileSong, Qt::QueuedConnection);
  QCoreApplication::sendPostedEvents();
  platform::SetFileSystem(nullptr);
  // Several rounds drain the queued calls and deferred deletes that each earlier round may post.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(copier.isNull());
  EXPECT_TRUE(AlbumEntries().isEmpty());
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
}

TEST_F(CopierTest, RowsWithoutFolderRunNumberOrWithTheSourceAsTargetAreRefused) {
  // The source lies in the album folder under the very name it would get.
  home->write(QStringLiteral("song/0007/ก-ข.MP3"), "mine");
  // Cell 6 of a Row is the source path; pointing it at the target name itself makes source and
  // destination the same file.
  QStringList same = Row(QStringLiteral("ข"), QStringLiteral("ก"), QStringLiteral("x"));
  same[6] = album + QStringLiteral("/ก-ข.MP3");
  PutSource(QStringLiteral("a.mp3"), 10);
  // Album 0008 names a folder that does not exist; album 0009 has used its last run number.
  AddAlbum(QStringLiteral("0008"), home->file(QStringLiteral("song/none")));
  Run({same, Row(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("a.mp3"))}, QStringLiteral("0007"));
  Run({Row(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("a.mp3"))}, QStringLiteral("0008"));
  QDir().mkpath(home->file(QStringLiteral("song/0009")));
  AddAlbum(QStringLiteral("0009"), home->file(QStringLiteral("song/0009")));
  // Marking run number 9999 as used in group 0009 leaves that album no number to give.
  core::Conn().Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES ('0009', '9999')"));
  Run({Row(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("a.mp3"))}, QStringLiteral("0009"));

  EXPECT_EQ(Bytes(album + QStringLiteral("/ก-ข.MP3")), QByteArray("mine"));
  // One error box for each refused row: the same-file row, the missing folder and the exhausted
  // numbers.
  EXPECT_EQ(AskedPrompts().count(kCopyError), 3);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum IN ('0008', '0009')")), 0);
  // A relative name checks that nothing fell back to the working directory.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("a-t.MP3")));  // nothing beside the program
  EXPECT_TRUE(QDir(home->file(QStringLiteral("song/0009"))).isEmpty());
  // The good row of the first run went in.
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|t|a|0|-|a-t.MP3|-|-|0"));
}

TEST_F(CopierTest, AReadOnlyAlbumFolderRefusesEveryFileAndWritesNoRow) {
  PutSource(QStringLiteral("a.mp3"), 10);
  PutSource(QStringLiteral("b.mp3"), 10);
  platform::FaultyFileSystem faulty;
  // Whole-file copies into the album folder fail with PermissionDenied.
  faulty.Fail(QStringLiteral("CopyFile"), QStringLiteral("/song/0007/"), platform::err::PermissionDenied);
  platform::SetFileSystem(&faulty);
  // Two OKs for the two error boxes, then No for the eject summary.
  ui::Script::Answer(QStringLiteral("OK"));
  ui::Script::Answer(QStringLiteral("OK"));
  ui::Script::Answer(QStringLiteral("No"));
  Run({Row(QStringLiteral("t1"), QStringLiteral("a"), QStringLiteral("a.mp3")),
       Row(QStringLiteral("t2"), QStringLiteral("a"), QStringLiteral("b.mp3"))});
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(AskedPrompts(), (QStringList{kCopyError, kCopyError,
                                         QStringLiteral("การคัดลอกเสร็จสมบุรณ์  0 ไฟล์ \rไม่ได้คัดลอก 2 ไฟล์ : a.mp3, b.mp3\r"
                                                        "คุณต้องการ Eject แผ่นซีดี หรือไม่ ? ")}));
  EXPECT_TRUE(AlbumEntries().isEmpty());
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
  // The album's numbers are all still free.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM runsong WHERE [group] = '0007'")), 0);
}

TEST_F(CopierTest, OnADiskThatTellsCaseApartNamesInOtherLettersAreTwoSongsFiles) {
  // Different sizes and seeds make the two twins' bytes distinguishable.
  const QString first = PutSource(QStringLiteral("love-band.dat"), 100, 1);
  const QString second = PutSource(QStringLiteral("Love-Band.dat"), 200, 2);
  ui::Script::Answer(QStringLiteral("No"));  // eject?
  Run(CaseTwins());
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("การคัดลอกเสร็จสมบุรณ์  2 ไฟล์ \rคุณต้องการ Eject แผ่นซีดี หรือไม่ ? ")});
  // Sorting by name puts "Band" before "band" because upper-case letters sort first.
  EXPECT_EQ(AlbumEntries(), (QStringList{QStringLiteral("Band-Love.DAT"), QStringLiteral("band-love.DAT")}));
  EXPECT_EQ(Bytes(album + QStringLiteral("/band-love.DAT")), Bytes(first));
  EXPECT_EQ(Bytes(album + QStringLiteral("/Band-Love.DAT")), Bytes(second));
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|love|band|0|-|band-love.DAT|-|-|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70002")), QStringLiteral("0007|Love|Band|0|-|Band-Love.DAT|-|-|0"));
}

TEST_F(CopierTest, OnADiskThatDoesNotTellCaseApartTheSecondNameAsksToOverwriteTheFirst) {
  const QString first = PutSource(QStringLiteral("love-band.dat"), 100, 1);
  const QString second = PutSource(QStringLiteral("Love-Band.dat"), 200, 2);
  CaseFoldingDisk disk;
  platform::SetFileSystem(&disk);
  // The question names the second twin's target, which the case-folding disk reports as already
  // present.
  const QString question = album + QStringLiteral("/Band-Love.DAT\n\nไฟล์ข้อมูลเดิมมีอยู่แล้ว. คุณต้องการเขียนทับไฟล์เดิมใช่หรือไม่?");
  ui::Script::Answer(QStringLiteral("No"));  // overwrite?
  ui::Script::Answer(QStringLiteral("No"));  // eject?
  Run(CaseTwins());
  EXPECT_EQ(AskedPrompts().value(0), question);
  EXPECT_EQ(AlbumEntries(), QStringList{QStringLiteral("band-love.DAT")});
  EXPECT_EQ(Bytes(album + QStringLiteral("/band-love.DAT")), Bytes(first));
  // Only the first twin got a row; the declined second one did not.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 1);

  // Yes: on such a disk the two names are one file, which the second song replaces.
  core::Conn().Execute(QStringLiteral("DELETE FROM song WHERE idAlbum = '0007'"));
  ui::Script::Reset();
  ui::Script::Answer(QStringLiteral("Yes"));
  ui::Script::Answer(QStringLiteral("No"));
  Run({CaseTwins()[1]});
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(AskedPrompts().value(0), question);
  // Still one entry: the existing lower-case file now holds the second source's bytes.
  EXPECT_EQ(AlbumEntries().size(), 1);
  EXPECT_EQ(Bytes(album + QStringLiteral("/band-love.DAT")), Bytes(second));
}

TEST_F(CopierTest, AFailingFinalFlushGivesTheCopyErrorBox) {
  PutSource(QStringLiteral("a.mp3"), 10);
  platform::FaultyFileSystem faulty;
  // The rule matches the folder path without a trailing slash, so it targets the folder's final
  // flush rather than a file.
  faulty.Fail(QStringLiteral("Sync"), QStringLiteral("/song/0007"), platform::err::PathFileAccessError);
  platform::SetFileSystem(&faulty);
  ui::Script::Answer(QStringLiteral("OK"));
  ui::Script::Answer(QStringLiteral("No"));
  Run({Row(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("a.mp3"))});
  platform::SetFileSystem(nullptr);
  // After the error box the summary still counts the file as copied.
  EXPECT_EQ(AskedPrompts(), (QStringList{kCopyError, QStringLiteral("การคัดลอกเสร็จสมบุรณ์  1 ไฟล์ \rคุณต้องการ Eject แผ่นซีดี หรือไม่ ? ")}));
}

// A song's bytes reach the disk before its name does: when the sync of one
// copied file fails, that file never appears under its name (nor hidden),
// gets no row and is named in the summary; the others are whole.
TEST_F(CopierTest, AFileWhoseSyncFailsNeverTakesItsName) {
  // (3 << 20) + 5 = 3,145,733 bytes, larger than b.mp3 and with a different seed.
  const QString a = PutSource(QStringLiteral("a.mp3"), (3 << 20) + 5, 1);
  const QString b = PutSource(QStringLiteral("b.mp3"), 10, 2);
  platform::FaultyFileSystem faulty;
  // Only the sync of a-t1.MP3 fails; b's copy is left alone.
  faulty.Fail(QStringLiteral("SyncFile"), QStringLiteral("/song/0007/a-t1.MP3"), platform::err::PathFileAccessError);
  platform::SetFileSystem(&faulty);
  ui::Script::Answer(QStringLiteral("OK"));
  ui::Script::Answer(QStringLiteral("No"));
  Run({Row(QStringLiteral("t1"), QStringLiteral("a"), QStringLiteral("a.mp3")),
       Row(QStringLiteral("t2"), QStringLiteral("a"), QStringLiteral("b.mp3"))});
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(AskedPrompts(), (QStringList{kCopyError, QStringLiteral("การคัดลอกเสร็จสมบุรณ์  1 ไฟล์ \rไม่ได้คัดลอก 1 ไฟล์ : a.mp3\r"
                                                                    "คุณต้องการ Eject แผ่นซีดี หรือไม่ ? ")}));
  // The list includes hidden names, so a-t1 left no partial file either.
  EXPECT_EQ(AlbumEntries(), QStringList{QStringLiteral("a-t2.MP3")});
  EXPECT_EQ(Bytes(album + QStringLiteral("/a-t2.MP3")), Bytes(b));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE pathFileTo = 'a-t1.MP3'")), 0);
}

// The database refuses the commit of the run's rows: every file whose row
// went with that transaction is named, not only the one that broke it.
TEST_F(CopierTest, AFailingCommitNamesTheFilesWhoseRowsWereLost) {
  PutSource(QStringLiteral("a.mp3"), 10);
  PutSource(QStringLiteral("b.mp3"), 10);
  auto& db = core::Conn();
  // With the key deferred, the orphan row inserted by the trigger breaks nothing until the commit,
  // which then fails and takes both song rows with it.
  db.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
  db.Execute(QStringLiteral("CREATE TABLE owner (id TEXT PRIMARY KEY)"));
  db.Execute(QStringLiteral("CREATE TABLE owned (ref TEXT REFERENCES owner (id) DEFERRABLE INITIALLY DEFERRED)"));
  // Fires only for the second song, so the first row is lost through the shared transaction rather
  // than through its own insert.
  db.Execute(QStringLiteral("CREATE TRIGGER orphan AFTER INSERT ON song WHEN new.pathFileTo = 'a-t2.MP3' "
                            "BEGIN INSERT INTO owned VALUES ('nobody'); END"));
  // The logged database error is shown as a box before the summary, which is why the summary is
  // prompt index 1.
  ui::Script::Answer(QStringLiteral("OK"));  // the logged error
  ui::Script::Answer(QStringLiteral("No"));
  Run({Row(QStringLiteral("t1"), QStringLiteral("a"), QStringLiteral("a.mp3")),
       Row(QStringLiteral("t2"), QStringLiteral("a"), QStringLiteral("b.mp3"))});
  EXPECT_EQ(AskedPrompts().value(1), QStringLiteral("การคัดลอกเสร็จสมบุรณ์  0 ไฟล์ \rไม่ได้คัดลอก 2 ไฟล์ : a.mp3, b.mp3\r"
                                                   "คุณต้องการ Eject แผ่นซีดี หรือไม่ ? "));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
  // The failure is logged under SaveSongAll; the log text is printed if the check fails.
  EXPECT_TRUE(Log().contains(QStringLiteral("SaveSongAll"))) << Log().toStdString();
}

// An album folder that takes no new file (access() answering EACCES, a
// read-only disk, and for real as the user nobody in a folder of root's):
// one box naming the cause before any file is tried; no box per file, no
// summary, nothing copied and no song row.
TEST_F(CopierTest, AnAlbumFolderThatTakesNoFileIsSaidOnceNamingWhy) {
  PutSource(QStringLiteral("a.mp3"), 100);
  PutSource(QStringLiteral("b.mp3"), 100, 2);
  const QVector<QStringList> rows{Row(QStringLiteral("t1"), QStringLiteral("a"), QStringLiteral("a.mp3")),
                                  Row(QStringLiteral("t2"), QStringLiteral("a"), QStringLiteral("b.mp3"))};
  const QString refusedFolder = QStringLiteral("โฟลเดอร์ %1 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)").arg(album);
  // Builds the single expected box: the copy error, the reason, and that no file was copied.
  const auto box = [](const QString& reason) {
    return kCopyError + QStringLiteral("\rคัดลอกไฟล์ไม่ได้ เพราะ") + reason + QStringLiteral("\rไม่มีไฟล์ใดถูกคัดลอก");
  };
  const auto inAlbum = [this](const QString& path) { return path.startsWith(album); };
  // Each case pairs a FaultyFileSystem rule, applied to any path inside the album, with the reason
  // the box must give.
  const struct {
    const char* name;
    platform::FaultyFileSystem::Rule rule;
    QString reason;
  } cases[] = {
      {"no write in the folder", {QStringLiteral("WriteAccess"), inAlbum, EACCES}, refusedFolder},
      {"read-only disk",
       {QStringLiteral("ReadOnlyDisk"), inAlbum, 0},
       QStringLiteral("ดิสก์ที่เก็บไฟล์ %1/a-t1.MP3 เป็นแบบอ่านได้อย่างเดียว").arg(album)},
  };
  // Each case gets a fresh script and disk; no answers are queued, because only the one box may
  // appear.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Script::Reset();
    platform::FaultyFileSystem faulty;
    faulty.Fail(c.rule);
    platform::SetFileSystem(&faulty);
    Run(rows);
    platform::SetFileSystem(nullptr);
    EXPECT_EQ(AskedPrompts(), QStringList{box(c.reason)});
    EXPECT_TRUE(AlbumEntries().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 0);
  }
  // Becoming another user needs root, so the real-permission check is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(QFile::encodeName(home->path()).constData(), 0755);  // nobody reaches the sources, not the album
  QPointer<frmFileCopy> copier = new frmFileCopy;
  for (const QStringList& row : rows) copier->grdMusic->AddRow(row);
  copier->IdAlbum = QStringLiteral("0007");
  ui::Script::Reset();
  // The run executes as the other user, and its prompts are joined with " | " into one string
  // returned to the test.
  const QString asked = tunora::test::AsNobody([&] {
    copier->CopyFileSong();
    return AskedPrompts().join(QStringLiteral(" | "));
  });
  // Deleted directly, since no event loop runs here to perform the copier's deferred deletion.
  delete copier;
  EXPECT_EQ(asked, box(refusedFolder));
  EXPECT_TRUE(AlbumEntries().isEmpty());
}

}  // namespace
