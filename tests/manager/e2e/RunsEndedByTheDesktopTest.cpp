// A logout (SIGTERM) or a closed terminal (SIGHUP) while the real
// TunoraManage imports (copying the songs into an album folder, or
// registering them where they lie) or exports (copying songs into a job
// folder), driven as a user drives it under a window manager: the run stops
// after the song in hand, what was done stays under its own names (every
// song copied whole in the album folder has its row and no other row came;
// every exported song copied whole is in the job folder under its name; no
// hidden copy is left), the library's lock goes with the program, and the
// program ends as its exit ends it.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <string>

#include "EndToEnd.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ExportListFile.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/PictureButton.h"
#include "support/ProgramEnvironment.h"

namespace {

using namespace tunora::test;

enum class Run { ImportCopy, ImportRegister, Export };

struct Case {
  Run run;
  int signal;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.run == Run::ImportCopy       ? "ImportCopy"
                     : info.param.run == Run::ImportRegister ? "ImportRegister"
                                                             : "Export";
  return name + (info.param.signal == SIGTERM ? "_SIGTERM" : "_SIGHUP");
}

// The songs of a run: many, so that the run is well under way, not over,
// when the signal comes. Their bytes are holes in the file: reading them
// costs the disk nothing.
constexpr int kCopiedSongs = 150;
constexpr qint64 kCopiedSongBytes = 4 << 20;
constexpr int kRegisteredSongs = 3000;
// The album whose folder the import reads (made before the start).
const QString kSourceAlbum = QStringLiteral("0002");

QString SongTitle(int i) { return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')); }
QString SongArtist(int i) { return QStringLiteral("a%1").arg(i, 4, 10, QLatin1Char('0')); }

// Where a user clicks a control of a manager window: its centre, from the
// window's top-left corner, as the window lays it out.
QPoint Spot(QWidget* control) {
  EXPECT_NE(control, nullptr);
  return control ? control->mapTo(control->window(), control->rect().center()) : QPoint();
}

// A window of the manager as this process lays it out (never shown on the
// screen): its size, by which the test finds the real one, and its controls.
template <class Window>
void LaidOut(Window& window) {
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  QCoreApplication::processEvents();
}

// The names in a folder: the hidden ones (copies not yet whole or named) and the others.
QStringList Named(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
QStringList Hidden(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

class RunsEndedByTheDesktop : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys.ok()) << "no X display";
    ASSERT_TRUE(folder.isValid());
    home = folder.path() + "/home";
    ASSERT_EQ(LayOutDemoFolder(home), QString());
    db = home + "/karaoke.mdb";
    lockFile = platform::db::LockFilePath(db);
    source = folder.path() + "/cd";
    ASSERT_TRUE(QDir().mkpath(source));
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(10000);
    }
  }

  // Song files in the source folder; their names.
  QStringList MakeSongs(int count, qint64 bytes) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
      const QString name = SongArtist(i) + "-" + SongTitle(i) + ".mp3";
      QFile file(source + "/" + name);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bytes)) << name.toStdString();
      names << name;
    }
    return names;
  }
  // The album of the source folder; with songs, each of its files (as the
  // export reads them).
  void AddSourceAlbum(const QStringList& songFiles = {}) {
    platform::db::Connection library;
    library.OpenFile(db);
    library.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                                   "VALUES (?, ?, '2026-01-01 00:00:00', 'General', 'General', '-', ?)"),
                    {kSourceAlbum, QStringLiteral("cd"), source});
    library.Execute(QStringLiteral("BEGIN"));
    for (int i = 1; i <= songFiles.size(); ++i)
      library.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, "
                                     "vote, TimeStart, TimeStop) VALUES (?, ?, ?, ?, '4', '-', ?, 0, '0', '0')"),
                      {QStringLiteral("2%1").arg(i, 4, 10, QLatin1Char('0')), kSourceAlbum, SongTitle(i),
                       SongArtist(i), songFiles[i - 1]});
    library.Execute(QStringLiteral("COMMIT"));
  }
  // The source folder as the one the import window opened last.
  void RememberSourceFolder() {
    const QByteArray before = qgetenv("TUNORA_REGISTRY");
    qputenv("TUNORA_REGISTRY", (home + "/registry.ini").toUtf8());
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                    QStringLiteral("pathFileSong"), source);
    qputenv("TUNORA_REGISTRY", before);
  }
  // The answers of the questions asked, in turn; the later ones take each box's first button.
  void Answers(const QStringList& lines) {
    QFile file(home + "/answers.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join('\n') + '\n').toUtf8());
  }
  // Song rows of the library, by album (idAlbum) as the test asks.
  QStringList Files(const QString& where, const QVariantList& params = {}) {
    platform::db::Connection library;
    library.OpenFile(db);
    QStringList files;
    for (auto rs = library.Query("SELECT pathFileTo FROM song WHERE " + where + " ORDER BY pathFileTo", params);
         !rs.AtEnd(); rs.MoveNext())
      files << rs.Value(0).toString();
    return files;
  }

  void Start() {
    program.setProcessEnvironment(ProgramEnvironment(home));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraManage", {});
    ASSERT_TRUE(program.waitForStarted(10000));
  }
  // The top-left corner of the manager's window of this size, once it is up.
  QPoint Corner(const QSize& size) {
    std::optional<QPoint> corner;
    EXPECT_TRUE(WaitFor([&] { return (corner = keys.WindowOfSize(size.width(), size.height())).has_value(); }, 120000))
        << "no window of " << size.width() << "x" << size.height();
    return corner.value_or(QPoint());
  }

  XDisplay keys;
  QTemporaryDir folder;
  QString home;
  QString db;
  QString lockFile;
  QString source;
  QProcess program;
};

INSTANTIATE_TEST_SUITE_P(RunsAndSignals, RunsEndedByTheDesktop,
                         ::testing::Values(Case{Run::ImportCopy, SIGTERM}, Case{Run::ImportCopy, SIGHUP},
                                           Case{Run::ImportRegister, SIGTERM}, Case{Run::ImportRegister, SIGHUP},
                                           Case{Run::Export, SIGTERM}, Case{Run::Export, SIGHUP}),
                         CaseName);

TEST_P(RunsEndedByTheDesktop, TheRunStopsWithItsWorkKeptAndTheProgramEnds) {
  const Case c = GetParam();
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  // The windows as they lay out their controls.
  manager::frmEditList mainWindow;
  manager::transfer::frmAddFileAuto importWindow;
  manager::frmExportMusic exportWindow(nullptr);
  for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, &importWindow, &exportWindow}) LaidOut(*window);
  const QString destination = folder.path() + "/dest";
  const QString exportFolder = folder.path() + "/export";
  QStringList songFiles;
  if (c.run == Run::Export) {
    songFiles = MakeSongs(kCopiedSongs, kCopiedSongBytes);
    AddSourceAlbum(songFiles);
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    platform::SetProgramFolderOverride(home);
    mConfig::write_ini(QStringLiteral("ExportFile"), QStringLiteral("pathFileExport"), exportFolder);
    platform::SetProgramFolderOverride({});
    QList<QStringList> rows;
    for (int i = 1; i <= songFiles.size(); ++i)
      rows << QStringList{QString::number(i), QStringLiteral("2%1").arg(i, 4, 10, QLatin1Char('0')), SongTitle(i),
                          SongArtist(i), QStringLiteral("4MB."), source + "/" + songFiles[i - 1]};
    QFile list(folder.path() + "/list.m3u");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(manager::EncodeExportList(rows).bytes);
    list.close();
    Answers({list.fileName()});
  } else if (c.run == Run::ImportCopy) {
    songFiles = MakeSongs(kCopiedSongs, kCopiedSongBytes);
    AddSourceAlbum();
    RememberSourceFolder();
    ASSERT_TRUE(QDir().mkpath(destination));
    Answers({destination});
  } else {
    songFiles = MakeSongs(kRegisteredSongs, 2);
    AddSourceAlbum();
    RememberSourceFolder();
  }

  Start();
  const qint64 pid = program.processId();
  const QPoint main = Corner(mainWindow.size());
  if (c.run == Run::Export) {
    mainWindow.Mmenu_Click(2);  // its group's commands, as the click below shows them
    keys.ClickReal(main + Spot(mainWindow.Mmenu[2]));
    keys.ClickReal(main + Spot(mainWindow.PanelCommand(QStringLiteral("M3(0)"))));
    const QPoint window = Corner(exportWindow.size());
    keys.ClickReal(window + Spot(exportWindow.cmdLoad));
    keys.ClickReal(window + Spot(exportWindow.cmdStart));
  } else {
    // The import window opens on the album of the folder it read last.
    mainWindow.Mmenu_Click(0);
    keys.ClickReal(main + Spot(mainWindow.PanelCommand(QStringLiteral("M1"))));
    const QPoint window = Corner(importWindow.size());
    if (c.run == Run::ImportCopy) keys.ClickReal(window + Spot(importWindow.cmdPathFileDis));
    keys.ClickReal(window + Spot(importWindow.Check2));
    keys.ClickReal(window + Spot(importWindow.cmdOk));
  }

  // Under way: a song copied whole (hidden until the export names it), or
  // a row registered.
  QString jobFolder;
  const auto underWay = [&] {
    if (c.run == Run::ImportCopy) return !Named(destination).isEmpty();
    if (c.run == Run::ImportRegister) return !Files("idAlbum = ?", {kSourceAlbum}).isEmpty();
    const QStringList jobs = QDir(exportFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (jobs.isEmpty()) return false;
    jobFolder = exportFolder + "/" + jobs.first();
    return Hidden(jobFolder).size() + Named(jobFolder).size() >= 2;
  };
  ASSERT_TRUE(WaitFor(underWay, 120000)) << "the run never began";
  ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program.exitCode(), 0);
  // Looked at before this test opens the library again (which makes one).
  EXPECT_FALSE(QFile::exists(lockFile)) << "the lock file stayed";
  {
    platform::db::DatabaseLock compaction;
    EXPECT_TRUE(compaction.LockExclusive(db)) << "the library is still held";
  }
  EXPECT_TRUE(LoggedText(home).isEmpty()) << LoggedText(home).toStdString();

  if (c.run == Run::ImportRegister) {
    const int registered = Files("idAlbum = ?", {kSourceAlbum}).size();
    EXPECT_GT(registered, 0);
    EXPECT_LT(registered, kRegisteredSongs) << "the run was not stopped";
    return;
  }
  const QString copiedTo = c.run == Run::ImportCopy ? destination : jobFolder;
  const QStringList hidden = Hidden(copiedTo);
  EXPECT_TRUE(hidden.isEmpty()) << hidden.size() << " copies left under hidden names";
  const QStringList copied = Named(copiedTo);
  EXPECT_GT(copied.size(), 0);
  EXPECT_LT(copied.size(), kCopiedSongs) << "the run was not stopped";
  for (const QString& name : copied)
    EXPECT_EQ(QFileInfo(copiedTo + "/" + name).size(), kCopiedSongBytes) << name.toStdString() << " is not whole";
  if (c.run == Run::ImportCopy) {
    // Exactly the songs copied have their rows, in the new album of the destination.
    QStringList rows = Files("idAlbum NOT IN ('0001', ?)", {kSourceAlbum});
    QStringList files = copied;
    rows.sort();
    files.sort();
    EXPECT_EQ(rows.join(", ").toStdString(), files.join(", ").toStdString());
    return;
  }
  QSet<QString> targets;
  for (int i = 1; i <= kCopiedSongs; ++i) targets << manager::ExportTargetName(i, SongTitle(i), SongArtist(i));
  for (const QString& name : copied) EXPECT_TRUE(targets.contains(name)) << name.toStdString();
}

}  // namespace
