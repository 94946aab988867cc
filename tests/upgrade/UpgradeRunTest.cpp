// The upgrade run without its window: the main road on a real older-format
// library, and every refusal leaving target, backup folder and registry alone.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ostream>
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/ThaiSortKey.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "support/AsNobody.h"
#include "support/DamagedFile.h"
#include "support/TempHome.h"
#include "upgrade/Texts.h"
#include "upgrade/SqliteFile.h"
#include "upgrade/TargetReplacement.h"
#include "upgrade/UpgradeRun.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace {

using platform::registry::Root;
using platform::ui::Script;
namespace ui = platform::ui;

using test::kVelmo;

class UpgradeRunTest : public test::UpgradeTestBase {
 protected:

  UpgradeRun::Outcome Run(const QString& source, const QString& target) {
    QObject::connect(&run, &UpgradeRun::statusChanged, [this](const QString& s) { statuses << s; });
    return run.cmdT_Click(source, target);
  }
  // The stock sqlite3 shell's answer to the statements on the file.
  static QString StockShell(const QString& file, const QString& sql) {
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) return "no sqlite3 shell installed";
    QProcess p;
    p.start(shell, {"-bail", file, sql});
    if (!p.waitForFinished(60000)) return "sqlite3 did not finish";
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 || !err.isEmpty()) return "failed: " + err;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QString Dbq() const { return platform::registry::QueryString(Root::LocalMachine, kVelmo, "DBQ").value_or(""); }

  UpgradeRun run;
  QStringList statuses;
};

void ExpectBox(const ui::Question& q, const QString& prompt, int buttons, const QString& title) {
  EXPECT_EQ(q.kind, "MsgBox");
  EXPECT_EQ(q.prompt, prompt);
  EXPECT_EQ(q.buttons, buttons);
  EXPECT_EQ(q.title, title);
}

TEST_F(UpgradeRunTest, UpgradesOldLibraryOverTargetKeepsOldTargetAndRegistersIt) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  const QByteArray sourceBefore = test::Bytes(source);
  Script::Answer("Yes");

  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);

  // Every row came over, with both columns added and empty in the old rows.
  EXPECT_EQ(test::CountRows(target, "album"), 2);
  EXPECT_EQ(test::CountRows(target, "song"), 4);
  EXPECT_EQ(test::CountRows(target, "runsong"), 2);
  EXPECT_EQ(test::SongTitles(target),
            QStringList({"รักเธอ", "คิดถึงบ้าน", "ฝนตกที่หน้าต่าง", "Let's go"}));
  const QStringList columns = test::SongColumns(target);
  EXPECT_TRUE(columns.contains("TimeStart"));
  EXPECT_TRUE(columns.contains("TimeStop"));
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL AND TimeStop IS NULL"), 4);
  EXPECT_EQ(core::schema::FileFormat(target), core::schema::Format::Current);  // as the player reads it
  // The player's first start finds the search indexes and every title's key made.
  EXPECT_EQ(test::CountRows(target, "song", "nameSortKey IS NOT thai_sort_key(name)"), 0);
  {
    platform::db::Connection db;
    db.OpenFile(target);
    EXPECT_TRUE(core::schema::NameSortKeysComplete(db));
    for (const char* index :
         {"song_vote", "song_name_key", "song_vote_played", "song_name_prefix", "album_shown", "song_album_rows"})
      EXPECT_TRUE(core::schema::HasIndex(db, index)) << index;
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'song_name_sort_key_stale'").toInt(), 1);
    // No log of changes: nothing in the library serves a cache.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'").toInt(), 0);
  }
  EXPECT_EQ(test::Bytes(source), sourceBefore);
  // The stock shell reads the library through and through, in its pages of
  // 16 KiB.
  EXPECT_EQ(StockShell(target, "PRAGMA integrity_check; PRAGMA page_size;"), "ok\n16384");

  // The old target is kept, whole.
  const QStringList kept = QDir(BackupFolderFor(target)).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(kept[0].startsWith("before-upgrade-") && kept[0].endsWith(".mdb")) << kept[0].toStdString();
  EXPECT_EQ(run.backupPath(), BackupFolderFor(target) + "/" + kept[0]);
  EXPECT_EQ(test::SongTitles(run.backupPath()), QStringList({"เพลงเดิม"}));

  // velmo names the target, with the upgrade program's values, and is open.
  EXPECT_EQ(Dbq(), QFileInfo(target).absoluteFilePath());
  EXPECT_EQ(platform::registry::QueryString(Root::LocalMachine, kVelmo, "PWD").value_or("?"), "");
  EXPECT_EQ(platform::registry::QueryString(Root::LocalMachine, kVelmo, "Driver").value_or(""),
            "C:\\WINNT\\SYSTEM32\\odbcjt32.dll");
  ASSERT_TRUE(modODBC::Conn().IsOpen());
  EXPECT_EQ(QFileInfo(modODBC::Conn().FilePath()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());

  EXPECT_EQ(statuses, QStringList({text::CreatingColumns, text::Copied, text::Done}));
  const auto asked = Script::Asked();
  ASSERT_EQ(asked.size(), 2);
  ExpectBox(asked[0], text::AreYouSure, ui::vbYesNo | ui::vbExclamation, text::ConfirmTitle);
  ExpectBox(asked[1], text::Done, ui::vbInformation, text::ConfirmTitle);
  // Nothing of the work is left beside the target.
  for (const QString& entry : test::Listing(home.path()))
    EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();
}

// The keys are made in bulk on several cores: each must be the very bytes
// the key function makes of its title (Thai, Latin, mixed, marks, digits,
// empty, missing), also when no thread can be started.
TEST_F(UpgradeRunTest, EveryTitleKeyIsTheBytesTheKeyFunctionMakes) {
  const QStringList sample = {"รักเธอ", "Let's go", "ROCK ลูกทุ่ง 2", "ก่อน", "กอน", "เก้า", "100% Love",
                              "ÉCOLE", "école", "  เว้นวรรค ", "ๆๆ", "Z", "", "ฤๅษี", "กรุงเทพฯ"};
  for (const bool threadsRefused : {false, true}) {
    SCOPED_TRACE(threadsRefused ? "no thread" : "threads");
    const QString dir = home.file(threadsRefused ? "one" : "many");
    const QString source = test::MakeOldLibrary(dir + "/old/karaoke.mdb");
    const QString target = dir + "/karaoke.mdb";
    {
      platform::db::Connection db;
      db.OpenFile(source);
      db.Begin();
      // Enough songs to be shared among several threads.
      for (int i = 0; i < 12000; ++i)
        db.Execute("INSERT INTO song (id, idAlbum, name, namesong, vote) VALUES (?, '0001', ?, 'x', 0)",
                   {QString::number(300000 + i),
                    i < sample.size() ? sample[i] : sample[i % sample.size()] + QString::number(i)});
      db.Execute("INSERT INTO song (id, idAlbum, name, namesong, vote) VALUES ('399999', '0001', NULL, 'x', 0)");
      db.Commit();
    }
    platform::threads::RefuseStarts(threadsRefused);
    Script::Answer("Yes");
    const UpgradeRun::Outcome outcome = Run(source, target);
    platform::threads::RefuseStarts(false);
    ASSERT_EQ(outcome, UpgradeRun::Outcome::Done);
    modODBC::Conn().Close();

    platform::db::Connection db;
    db.OpenFile(target);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM song").toInt(), 4 + 12000 + 1);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
    for (const QString& title : sample) {
      const QByteArray key = db.Scalar("SELECT nameSortKey FROM song WHERE name = ? AND id >= '300000'", {title})
                                 .toByteArray();
      EXPECT_EQ(key, platform::db::ThaiSortKey(title)) << title.toStdString();
    }
    EXPECT_EQ(db.Scalar("SELECT length(nameSortKey) FROM song WHERE name IS NULL").toInt(), 0);
    EXPECT_TRUE(core::schema::NameSortKeysComplete(db));
  }
}

TEST_F(UpgradeRunTest, NewTargetInThaiFolderFromWriteProtectedSource) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  platform::fso().SetReadOnly(source, true);  // an old library copied from a CD
  const QByteArray sourceBefore = test::Bytes(source);
  QDir().mkpath(home.file("คาราโอเกะใหม่"));
  const QString target = home.file("คาราโอเกะใหม่/karaoke.mdb");
  Script::Answer("Yes");

  ASSERT_EQ(Run(source, "  " + target + " "), UpgradeRun::Outcome::Done);
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  EXPECT_FALSE(QFileInfo::exists(BackupFolderFor(target)));
  EXPECT_EQ(run.backupPath(), "");
  EXPECT_EQ(Dbq(), target);
  EXPECT_EQ(test::Bytes(source), sourceBefore);
  EXPECT_EQ(test::SongTitles(target).first(), "รักเธอ");
}

// An older library holding a log of changes as earlier releases kept it
// (here one whose trigger refuses every update, counting with AUTOINCREMENT):
// the upgraded one holds none of it, not even SQLite's sequence table, and
// its songs are written to as any.
TEST_F(UpgradeRunTest, AChangeLogInTheSourceIsNotCarriedOver) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  ASSERT_EQ(StockShell(source, "CREATE TABLE song_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, x);"
                               "INSERT INTO song_change (x) VALUES (1);"
                               "CREATE TRIGGER song_change_song_update AFTER UPDATE ON song "
                               "BEGIN SELECT RAISE(ABORT, 'left over'); END;"),
            "");
  const QString target = home.file("new/karaoke.mdb");
  QDir().mkpath(home.file("new"));
  Script::Answer("Yes");

  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);
  modODBC::Conn().Close();
  EXPECT_EQ(StockShell(target, "UPDATE song SET name = 'x' WHERE id = '10001';"
                               "SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'"
                               " OR name = 'sqlite_sequence';"
                               "SELECT name FROM song WHERE id = '10001';"
                               "PRAGMA integrity_check;"),
            "0\nx\nok");
}

// The copy is written unsynced; its bytes must reach the disk before it
// takes the target's name. When that sync fails, no library appears under the
// name, nothing of the copy stays, and the same run again completes.
TEST_F(UpgradeRunTest, ACopyWhoseSyncFailsNeverTakesTheTargetsName) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = home.file("new/karaoke.mdb");
  QDir().mkpath(home.file("new"));
  platform::FaultyFileSystem faulty;
  faulty.Fail(QStringLiteral("SyncFile"), QStringLiteral("/new/karaoke.mdb"), platform::err::PathFileAccessError);
  platform::SetFileSystem(&faulty);
  Script::Answer("Yes");
  const UpgradeRun::Outcome failed = Run(source, target);
  platform::SetFileSystem(nullptr);

  EXPECT_EQ(failed, UpgradeRun::Outcome::CopyFailed);
  EXPECT_EQ(Script::Asked().last().prompt, text::CopyFailed);
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(Dbq(), "");
  for (const QString& entry : test::Listing(home.file("new")))
    EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();

  Script::Answer("Yes");
  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  EXPECT_EQ(StockShell(target, "PRAGMA integrity_check;"), "ok");
}

// The upgrade writes into the target itself: the library stays its owner's,
// with its permissions, even when root runs the upgrade, and the old target
// is kept whole with the same owner and permissions (a 0600 library is not
// made readable to others through its kept copy).
TEST_F(UpgradeRunTest, TheTargetAndItsKeptCopyStayTheOwnersWithItsPermissions) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  const QByteArray name = QFile::encodeName(target);
  struct stat before {};
  ASSERT_EQ(::stat(name.constData(), &before), 0);
  const uid_t owner = ::geteuid() == 0 ? 65534 : before.st_uid;  // root hands it to nobody first
  const gid_t group = ::geteuid() == 0 ? 65534 : before.st_gid;
  ASSERT_EQ(::chown(name.constData(), owner, group), 0);
  ASSERT_EQ(::chmod(name.constData(), 0600), 0);
  Script::Answer("Yes");

  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);

  for (const QString& file : {target, run.backupPath()}) {
    SCOPED_TRACE(file.toStdString());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
  }
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  EXPECT_EQ(StockShell(target, "PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(test::SongTitles(run.backupPath()), QStringList({"เพลงเดิม"}));
}

// A target that a program holds open (one that ignores the lock file, as the
// stock shell does) is written in place, so that program reads the upgraded
// library, never an old file no longer under the name. The old target is
// kept whole.
TEST_F(UpgradeRunTest, AnOpenTargetIsWrittenInPlace) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  const int held = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  Script::Answer("Yes");
  const UpgradeRun::Outcome outcome = Run(source, target);
  modODBC::Conn().Close();

  ASSERT_EQ(outcome, UpgradeRun::Outcome::Done);
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  EXPECT_EQ(test::SongTitles(run.backupPath()), QStringList({"เพลงเดิม"}));
  const QByteArray named = test::Bytes(target);
  QByteArray seen(named.size(), '\0');
  EXPECT_EQ(::pread(held, seen.data(), seen.size(), 0), named.size());
  EXPECT_TRUE(seen == named) << "the open descriptor reads another file than the target's name";
  ::close(held);
}

TEST_F(UpgradeRunTest, SecondRunReplacesTargetWhileFirstRunsConnectionIsOpen) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  Script::Answer("Yes");
  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);
  ASSERT_TRUE(modODBC::Conn().IsOpen());
  // The library program writes a mark into the upgraded target meanwhile.
  modODBC::Conn().Execute("UPDATE song SET TimeStart = '2500' WHERE id = '10001'");

  Script::Answer("Yes");
  ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  // Both earlier states of the target are kept, the second one with its mark.
  EXPECT_EQ(QDir(BackupFolderFor(target)).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(test::CountRows(run.backupPath(), "song", "TimeStart = '2500'"), 1);
  EXPECT_TRUE(modODBC::Conn().IsOpen());
}

TEST_F(UpgradeRunTest, TargetThatIsNoDatabaseIsKeptByteForByteAndReplaced) {
  // The old Windows programs' Access file in the program folder, and a file
  // that lost its content: neither can be opened, both are kept as they were.
  QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 20);
  jet.append(4096, '\x07');
  const QByteArray cases[] = {jet, QByteArray("damaged\r\n\x00\x01 karaoke")};
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  int n = 0;
  for (const QByteArray& old : cases) {
    SCOPED_TRACE(n);
    const QString target = home.write(QStringLiteral("t%1/karaoke.mdb").arg(++n), old);
    Script::Reset();
    Script::Answer("Yes");

    ASSERT_EQ(Run(source, target), UpgradeRun::Outcome::Done);
    EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL AND TimeStop IS NULL"), 4);
    EXPECT_EQ(Dbq(), target);
    ASSERT_TRUE(run.backupPath().startsWith(BackupFolderFor(target) + "/before-upgrade-"));
    EXPECT_EQ(test::Bytes(run.backupPath()), old);
    for (const QString& entry : test::Listing(QFileInfo(target).path()))
      EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();
  }
}

// A refusal: what the user is shown, and that nothing on disk or in the
// registry has changed.
struct Refusal {
  const char* name;
  // Prepares the files; returns {source text, target text}. `target` is the
  // library that must stay whole.
  std::function<std::pair<QString, QString>(const tunora::test::TempHome&, const QString& source,
                                            const QString& target)>
      paths;
  QStringList answers;
  UpgradeRun::Outcome outcome;
  QString prompt;
  int buttons;
  QString title;
  enum class Holder { None, ThisProcess, OtherProgram };
  Holder holder = Holder::None;  // who else has the target open during the run
};

// The case's name in ctest names and failure messages ("TargetReadOnly", not
// the bytes of the struct).
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class UpgradeRefusalTest : public UpgradeRunTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpgradeRefusalTest, LeavesTargetBackupFolderAndRegistryAlone) {
  const Refusal& c = GetParam();
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  // velmo names another library before the run.
  const QString previous = test::MakeOldLibrary(home.file("previous/karaoke.mdb"));
  ASSERT_TRUE(modODBC::SetKaraokeDsn(previous));
  const QByteArray registryBefore = test::Bytes(home.registryFile());
  const QByteArray targetBefore = test::Bytes(target);
  const QByteArray sourceBefore = test::Bytes(source);
  const QByteArray previousBefore = test::Bytes(previous);
  const auto [sourceText, targetText] = c.paths(home, source, target);
  for (const QString& answer : c.answers) Script::Answer(answer);

  std::unique_ptr<platform::db::Connection> holder;
  QProcess otherProgram;
  if (c.holder == Refusal::Holder::ThisProcess) {
    holder = std::make_unique<platform::db::Connection>();
    holder->OpenFile(target);
  } else if (c.holder == Refusal::Holder::OtherProgram) {
    // What a running player's connection holds: the shared lock beside the
    // file, here in another process until its input closes.
    otherProgram.start("flock", {"-o", "-s", platform::db::LockFilePath(target), "sh", "-c", "echo held; exec cat"});
    ASSERT_TRUE(otherProgram.waitForReadyRead(10000));
  }
  EXPECT_EQ(Run(sourceText, targetText), c.outcome);
  holder.reset();
  if (otherProgram.state() != QProcess::NotRunning) {
    otherProgram.closeWriteChannel();
    EXPECT_TRUE(otherProgram.waitForFinished(10000));
  }

  const auto asked = Script::Asked();
  ASSERT_FALSE(asked.isEmpty());
  // "%1" in the expected box stands for the target.
  ExpectBox(asked.last(), c.prompt.contains("%1") ? c.prompt.arg(target) : c.prompt, c.buttons, c.title);
  // The question (when the run got that far), then the box; a No ends at the question.
  EXPECT_EQ(asked.size(), c.answers.size() + (c.outcome == UpgradeRun::Outcome::Declined ? 0 : 1));
  EXPECT_EQ(test::Bytes(target), targetBefore);
  EXPECT_EQ(test::Bytes(source), sourceBefore);  // also the run's target when both name one file
  EXPECT_EQ(test::Bytes(previous), previousBefore);
  EXPECT_EQ(test::Bytes(home.registryFile()), registryBefore);
  EXPECT_FALSE(modODBC::Conn().IsOpen());
  for (const QString& entry : test::Listing(home.path())) {
    EXPECT_FALSE(entry.contains("karaoke_backup")) << entry.toStdString();
    EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();
  }
}

using Paths = std::pair<QString, QString>;
const auto kCritical = ui::vbCritical;
const QString kReadOnlyTarget = text::CopyFailed + "\rเพราะไฟล์ %1 ถูกตั้งเป็นแบบอ่านอย่างเดียว";
const QString kTargetInUse =
    text::CopyFailed + "\rเพราะไฟล์ %1 กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง";

INSTANTIATE_TEST_SUITE_P(
    Upgrade, UpgradeRefusalTest,
    ::testing::Values(
        Refusal{"EmptySource", [](auto&, auto&, auto& t) { return Paths{"   ", t}; }, {},
                UpgradeRun::Outcome::MissingPath, text::NoPaths, kCritical, text::ErrorTitle},
        Refusal{"EmptyTarget", [](auto&, auto& s, auto&) { return Paths{s, ""}; }, {},
                UpgradeRun::Outcome::MissingPath, text::NoPaths, kCritical, text::ErrorTitle},
        Refusal{"SameTextMissingFile",
                [](auto& h, auto&, auto&) { return Paths{h.file("gone.mdb"), h.file("gone.mdb")}; }, {},
                UpgradeRun::Outcome::SamePath, text::SamePlace, kCritical, text::ErrorTitle},
        Refusal{"SourceMissing", [](auto& h, auto&, auto& t) { return Paths{h.file("none/karaoke.mdb"), t}; },
                {}, UpgradeRun::Outcome::SourceMissing, text::SourceMissing, kCritical, text::ErrorTitle},
        Refusal{"TextFileSource",
                [](auto& h, auto&, auto& t) { return Paths{h.write("text/karaoke.mdb", "song list\r\n"), t}; },
                {}, UpgradeRun::Outcome::NotSongDatabase, text::NotSongDatabase, kCritical, text::ErrorTitle},
        Refusal{"AccessJetSource",
                [](auto& h, auto&, auto& t) {
                  QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 20);
                  jet.append(2048, '\x00');
                  return Paths{h.write("jet/karaoke.mdb", jet), t};
                },
                {}, UpgradeRun::Outcome::AccessJetSource, text::AccessJetSource, kCritical, text::ErrorTitle},
        Refusal{"DatabaseWithoutSongTables",
                [](auto& h, auto&, auto& t) {
                  const QString path = h.file("other/karaoke.mdb");
                  QDir().mkpath(h.file("other"));
                  SqliteFile db;
                  db.Open(path, SqliteFile::Mode::Create);
                  db.Exec("CREATE TABLE notes (id TEXT)");
                  return Paths{path, t};
                },
                {}, UpgradeRun::Outcome::NotSongDatabase, text::NotSongDatabase, kCritical, text::ErrorTitle},
        Refusal{"SourceAlreadyCurrent",
                [](auto& h, auto&, auto& t) { return Paths{test::MakeCurrentLibrary(h.file("cur/karaoke.mdb")), t}; },
                {}, UpgradeRun::Outcome::AlreadyCurrent, text::SchemaFailed, ui::vbInformation, text::ConfirmTitle},
        Refusal{"SourceWithOnlyOneMarkColumn",
                [](auto& h, auto&, auto& t) {
                  const QString path = test::MakeOldLibrary(h.file("half/karaoke.mdb"));
                  SqliteFile db;
                  db.Open(path, SqliteFile::Mode::ReadWrite);
                  db.Exec("ALTER TABLE song ADD COLUMN TimeStop TEXT(50)");
                  return Paths{path, t};
                },
                {"Yes"}, UpgradeRun::Outcome::SchemaFailed, text::SchemaFailed, ui::vbInformation,
                text::ConfirmTitle},
        Refusal{"AnsweredNo", [](auto&, auto& s, auto& t) { return Paths{s, t}; }, {"No"},
                UpgradeRun::Outcome::Declined, text::AreYouSure, ui::vbYesNo | ui::vbExclamation, text::ConfirmTitle},
        Refusal{"SameFileThroughDotSlash",
                [](auto&, auto& s, auto&) { return Paths{s, QFileInfo(s).path() + "/./karaoke.mdb"}; },
                {"Yes"}, UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"SameFileThroughLink",
                [](auto& h, auto& s, auto&) {
                  QFile::link(s, h.file("link.mdb"));
                  return Paths{h.file("link.mdb"), s};
                },
                {"Yes"}, UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"SameFileOtherLetterCase",
                [](auto&, auto& s, auto&) { return Paths{s, QFileInfo(s).path() + "/KARAOKE.MDB"}; }, {"Yes"},
                UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"TargetReadOnly",
                [](auto&, auto& s, auto& t) {
                  platform::fso().SetReadOnly(t, true);
                  return Paths{s, t};
                },
                {"Yes"}, UpgradeRun::Outcome::CopyFailed, kReadOnlyTarget, kCritical, text::ErrorTitle},
        Refusal{"BackupFolderCannotBeMade",
                [](auto&, auto& s, auto& t) {
                  static platform::FaultyFileSystem faulty;
                  faulty.Clear();
                  faulty.Fail("CreateFolder", "karaoke_backup", platform::err::PermissionDenied);
                  platform::SetFileSystem(&faulty);
                  return Paths{s, t};
                },
                {"Yes"}, UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"TargetFolderMissing",
                [](auto& h, auto& s, auto&) { return Paths{s, h.file("missing/karaoke.mdb")}; }, {"Yes"},
                UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"TargetIsAFolder",
                [](auto& h, auto& s, auto&) {
                  QDir().mkpath(h.file("folder/karaoke.mdb"));
                  return Paths{s, h.file("folder/karaoke.mdb")};
                },
                {"Yes"}, UpgradeRun::Outcome::CopyFailed, text::CopyFailed, kCritical, text::ErrorTitle},
        Refusal{"TargetHeldOpenByASecondConnection", [](auto&, auto& s, auto& t) { return Paths{s, t}; }, {"Yes"},
                UpgradeRun::Outcome::CopyFailed, kTargetInUse, kCritical, text::ErrorTitle,
                Refusal::Holder::ThisProcess},
        Refusal{"TargetHeldOpenByAnotherProgram", [](auto&, auto& s, auto& t) { return Paths{s, t}; }, {"Yes"},
                UpgradeRun::Outcome::CopyFailed, kTargetInUse, kCritical, text::ErrorTitle,
                Refusal::Holder::OtherProgram}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A target the system will not let this run write: another user's file, a
// folder made by another user (both met as the ordinary user nobody), a disk
// mounted read-only, a full disk. The run's box keeps its text and names the
// cause; the target stays byte for byte and nothing is left beside it.
TEST_F(UpgradeRunTest, ATargetThatCannotBeWrittenIsRefusedNamingWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user and to mount disks";
  const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
  ::chmod(encoded(home.path()).constData(), 0755);  // nobody passes through
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  ::chmod(encoded(source).constData(), 0644);
  struct Case {
    const char* name;
    const char* folder;
    bool asNobody;
    std::function<void(const QString& folder, const QString& target)> prepare;
    QString cause;  // "%1" the target, "%2" its folder
  };
  const Case cases[] = {
      {"another user's file", "others", true,
       [&](const QString& folder, const QString&) { ::chown(encoded(folder).constData(), tunora::test::kNobody, tunora::test::kNobody); },
       "ไฟล์ %1 เป็นของผู้ใช้อื่น (root) ผู้ใช้นี้ไม่มีสิทธิ์เขียน"},
      {"a folder made by another user", "sudo", true,
       [&](const QString&, const QString& target) {
         ::chown(encoded(target).constData(), tunora::test::kNobody, tunora::test::kNobody);
       },
       "โฟลเดอร์ %2 ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)"},
      {"a read-only disk", "cdrom", false,
       [&](const QString& folder, const QString&) {
         ASSERT_EQ(::mount(encoded(folder).constData(), encoded(folder).constData(), nullptr, MS_BIND, nullptr), 0);
         ASSERT_EQ(::mount(nullptr, encoded(folder).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
       },
       "ดิสก์ที่เก็บไฟล์ %1 เป็นแบบอ่านได้อย่างเดียว"},
      {"a link into a folder made by another user", "linked", true,
       [&](const QString& folder, const QString& target) {
         // The link is nobody's, in nobody's folder; the file it leads to
         // nobody may write, in root's folder.
         const QString real = folder + "-real";
         QDir().mkpath(real);
         ASSERT_TRUE(QFile::rename(target, real + "/karaoke.mdb"));
         ::chmod(encoded(real + "/karaoke.mdb").constData(), 0666);
         ASSERT_TRUE(QFile::link(real + "/karaoke.mdb", target));
         ::chown(encoded(folder).constData(), tunora::test::kNobody, tunora::test::kNobody);
       },
       "โฟลเดอร์ %2-real ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)"},
      {"a full disk", "full", false,
       [&](const QString& folder, const QString& target) {
         const QByteArray library = test::Bytes(target);
         ASSERT_EQ(::mount("tmpfs", encoded(folder).constData(), "tmpfs", 0, "size=2m"), 0);
         QFile copy(target);
         ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
         copy.write(library);
         copy.close();
         QFile filler(folder + "/filler");
         ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
         const QByteArray chunk(4096, 'f');
         while (filler.write(chunk) == chunk.size()) {
         }
       },
       "ดิสก์ที่เก็บไฟล์ %1 เต็ม (เนื้อที่ว่างไม่พอ)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = home.file(QString::fromLatin1(c.folder));
    const QString target = test::MakeCurrentLibrary(folder + "/karaoke.mdb");
    c.prepare(folder, target);
    const QByteArray before = test::Bytes(target);
    // Beside the target: what was there, and the lock file its connections share.
    const auto entriesBeside = [&] {
      QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
      entries.removeAll("karaoke.mdb.lock");
      return entries;
    };
    const QStringList entries = entriesBeside();
    const auto lastBox = [&] {
      Script::Reset();
      Script::Answer("Yes");
      UpgradeRun own;
      own.cmdT_Click(source, target);
      return Script::Asked().isEmpty() ? QString() : Script::Asked().last().prompt;
    };
    const QString box = c.asNobody ? tunora::test::AsNobody(lastBox) : lastBox();
    const QString because = "\rเพราะ" + QString(c.cause).replace("%1", target).replace("%2", folder);
    EXPECT_TRUE(box == text::CopyFailed + because || box == text::SchemaFailed + because) << box.toStdString();
    EXPECT_EQ(test::Bytes(target), before);
    EXPECT_EQ(entriesBeside(), entries);
    ::umount2(encoded(folder).constData(), MNT_DETACH);  // the disks of the last two
  }
}

// The disk fills while the upgraded copy is being finished: the copy of the
// old target that is kept first finds no room. The box names the full disk,
// the target stays byte for byte, and neither the kept copy nor its folder
// stays.
TEST_F(UpgradeRunTest, AKeptCopyMeetingAFullDiskIsSaidAndLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk";
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString folder = home.file("full");
  const QByteArray library = test::Bytes(test::MakeCurrentLibrary(folder + "/karaoke.mdb"));
  const QByteArray mountPoint = QFile::encodeName(folder);
  ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16m"), 0);
  const QString target = folder + "/karaoke.mdb";
  {
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(library);
  }
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  QObject::connect(&run, &UpgradeRun::statusChanged, [&](const QString& s) {
    if (s != text::CreatingColumns) return;
    const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray chunk(64 * 1024, 'f');
    for (qsizetype size = chunk.size(); size > 0; size /= 2)
      while (::write(fd, chunk.constData(), size_t(size)) == size) {
      }
    ::close(fd);
  });
  Script::Answer("Yes");

  EXPECT_EQ(Run(source, target), UpgradeRun::Outcome::CopyFailed);

  ASSERT_EQ(Script::Asked().size(), 2);
  EXPECT_EQ(Script::Asked()[1].prompt,
            text::CopyFailed + "\rเพราะดิสก์ที่เก็บไฟล์ " + target + " เต็ม (เนื้อที่ว่างไม่พอ)");
  EXPECT_EQ(test::Bytes(target), library);
  QStringList expected = entries + QStringList{"filler"};
  expected.sort();
  QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  after.sort();
  EXPECT_EQ(after, expected);
  ::umount2(mountPoint.constData(), MNT_DETACH);
}

TEST_F(UpgradeRunTest, TargetGoneBeforeTheConnectionOpensStopsWithItsBoxAndCreatesNothing) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("share/karaoke.mdb"));
  // The shared folder drops out right after the copy is in place.
  QObject::connect(&run, &UpgradeRun::statusChanged, [&](const QString& s) {
    if (s == text::Copied) QFile::remove(target);
  });
  Script::Answer("Yes");

  EXPECT_EQ(Run(source, target), UpgradeRun::Outcome::ConnectionFailed);

  const auto asked = Script::Asked();
  ASSERT_EQ(asked.size(), 2);
  ExpectBox(asked[1], text::ConnectionFailed, ui::vbCritical, text::ProgramTitle);
  EXPECT_EQ(run.status(), text::Copied);
  EXPECT_EQ(statuses.last(), text::Copied);
  EXPECT_EQ(Dbq(), target);
  EXPECT_FALSE(modODBC::Conn().IsOpen());
  EXPECT_FALSE(QFileInfo::exists(target));  // the failed open made no empty database
  EXPECT_EQ(test::SongTitles(run.backupPath()), QStringList({"เพลงเดิม"}));
}

// An old library damaged (cut short, pages of other bytes, emptied): one box
// names it as damaged before anything is asked; it, the target and the
// registry stay byte for byte, and nothing is made beside the target.
class DamagedSourceTest : public UpgradeRunTest, public ::testing::WithParamInterface<tunora::test::Damage> {};

TEST_P(DamagedSourceTest, IsNamedOnceAndNothingIsTouched) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  ASSERT_EQ(tunora::test::DamageFile(source, GetParam()), "");
  const QByteArray sourceBefore = test::Bytes(source);
  const QByteArray targetBefore = test::Bytes(target);
  const QByteArray registryBefore = test::Bytes(home.registryFile());
  Script::Answer("Yes");

  EXPECT_EQ(Run(source, target), UpgradeRun::Outcome::DamagedSource);
  const auto asked = Script::Asked();
  ASSERT_EQ(asked.size(), 1);
  ExpectBox(asked[0], text::DamagedSource(source), ui::vbCritical, text::ErrorTitle);
  EXPECT_EQ(test::Bytes(source), sourceBefore);
  EXPECT_EQ(test::Bytes(target), targetBefore);
  EXPECT_EQ(test::Bytes(home.registryFile()), registryBefore);
  for (const QString& entry : test::Listing(home.path())) {
    EXPECT_FALSE(entry.contains("karaoke_backup")) << entry.toStdString();
    EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSourceTest,
                         ::testing::Values(tunora::test::Damage::CutShort, tunora::test::Damage::WrongPage,
                                           tunora::test::Damage::SongPages, tunora::test::Damage::Empty),
                         [](const auto& info) { return tunora::test::DamageName(info.param); });

TEST_F(UpgradeRunTest, FailedRegistrationStopsRunAndNeverOpensPreviousLibrary) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = test::MakeCurrentLibrary(home.file("karaoke.mdb"));
  const QString previous = test::MakeOldLibrary(home.file("previous/karaoke.mdb"));
  ASSERT_TRUE(modODBC::SetKaraokeDsn(previous));
  const QByteArray previousBefore = test::Bytes(previous);
  // The registry store turns read-only (owner-write bit off): every write fails.
  QFile::setPermissions(home.registryFile(), QFile::ReadOwner);
  Script::Answer("Yes");

  EXPECT_EQ(Run(source, target), UpgradeRun::Outcome::RegistrationFailed);

  QVector<QString> prompts;
  for (const auto& q : Script::Asked()) prompts << q.prompt;
  ASSERT_TRUE(prompts.contains(text::RegistrationFailed));
  const auto box = Script::Asked()[prompts.indexOf(text::RegistrationFailed)];
  EXPECT_EQ(box.title, text::ErrorTitle);
  EXPECT_EQ(box.buttons, ui::vbCritical);
  EXPECT_NE(run.status(), text::Done);
  EXPECT_EQ(Dbq(), previous);
  EXPECT_FALSE(modODBC::Conn().IsOpen());
  EXPECT_EQ(test::Bytes(previous), previousBefore);
  // The target itself is upgraded and the old one kept: no library is lost.
  EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
  EXPECT_EQ(test::SongTitles(run.backupPath()), QStringList({"เพลงเดิม"}));
  QFile::setPermissions(home.registryFile(), QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace
}  // namespace upgrade
