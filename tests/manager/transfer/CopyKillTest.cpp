#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "ImportFixture.h"
#include "core/Flavour.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmFileCopy.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

using manager::transfer::frmAddFileAuto;
using manager::transfer::frmFileCopy;
using tunora::test::ImportTest;
namespace ui = platform::ui;

const char kChildFolder[] = "TUNORA_COPY_KILL_FOLDER";

// A disk that stops for good in the middle of a file whose name holds
// stallOn, after telling the parent so: the parent kills the process there.
class StallingDisk : public platform::FileSystem {
 public:
  StallingDisk(QString marker, QString stallOn) : marker_(std::move(marker)), stallOn_(std::move(stallOn)) {}

 protected:
  void AfterChunk(const QString& target, qint64) override {
    if (!target.contains(stallOn_)) return;
    QFile(marker_).open(QIODevice::WriteOnly);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }

 private:
  QString marker_;
  QString stallOn_;
};

// Hidden names in a folder: partial copies.
QStringList Hidden(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList RowOf(const QString& folder, int i) {
  const QString name = QStringLiteral("s%1.dat").arg(i);
  return {QString(), QString(), QStringLiteral("เพลง%1").arg(i), QStringLiteral("ศิลปิน"), name, QStringLiteral("5 MB"),
          folder + QStringLiteral("/cd/") + name};
}

// Run only by the parent test, as a child process (hence disabled): copies
// three files into album 0007 of the library in the folder it is given.
TEST(CopyKillChild, DISABLED_CopiesUntilKilled) {
  const QString folder = qEnvironmentVariable(kChildFolder);
  ASSERT_FALSE(folder.isEmpty());
  core::SetFlavour(core::Flavour::Manager);
  ui::Script::Enable();
  core::Conn().OpenFile(folder + QStringLiteral("/Karaoke.mdb"));
  StallingDisk disk(folder + QStringLiteral("/stalled"), QStringLiteral("เพลง2"));
  platform::SetFileSystem(&disk);
  auto* copier = new frmFileCopy;
  for (int i = 1; i <= 3; ++i) copier->grdMusic->AddRow(RowOf(folder, i));
  copier->IdAlbum = QStringLiteral("0007");
  copier->CopyFileSong();
  ADD_FAILURE() << "the copy was not stopped";
}

// Run only by the parent test, as a child process: a copy into album 0007
// that stays in the middle of its file (its partial copy locked) until killed.
TEST(CopyKillChild, DISABLED_HoldsAPartialCopy) {
  const QString folder = qEnvironmentVariable(kChildFolder);
  ASSERT_FALSE(folder.isEmpty());
  StallingDisk disk(folder + QStringLiteral("/holding"), QStringLiteral("held"));
  disk.CopyFileChunked(folder + QStringLiteral("/cd/s1.dat"), folder + QStringLiteral("/song/0007/held.DAT"), false);
  ADD_FAILURE() << "the copy was not stopped";
}

class CopyKill : public ImportTest {
 protected:
  void TearDown() override {
    if (auto* window = frmAddFileAuto::IfLoaded()) delete window;
    ImportTest::TearDown();
  }
};

TEST_F(CopyKill, AKilledCopyRunLeavesCompleteFilesOnlyAndARerunFinishesIt) {
  OpenLibrary();
  const QString album = AlbumFolder(QStringLiteral("0007"));
  QDir().mkpath(album);
  AddAlbum(QStringLiteral("0007"), album);
  QByteArray sources[4];
  for (int i = 1; i <= 3; ++i) {
    PutSource(QStringLiteral("s%1.dat").arg(i), 5 << 20, i);
    QFile f(Source(QStringLiteral("s%1.dat").arg(i)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    sources[i] = f.readAll();
  }
  // An older file under the second target: the overwrite question commits
  // the first song's row before the second copy starts.
  home->write(QStringLiteral("song/0007/ศิลปิน-เพลง2.DAT"), "old");
  core::Conn().Close();

  // Runs a child test of this file until it has stalled (its marker is there).
  const auto startChild = [&](QProcess& child, const QString& test, const QString& marker) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), home->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                           QStringLiteral("--gtest_filter=CopyKillChild.") + test});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(QFile::exists(marker)) << child.readAllStandardOutput().toStdString();
  };
  QProcess child;
  startChild(child, QStringLiteral("DISABLED_CopiesUntilKilled"), home->file(QStringLiteral("stalled")));
  if (HasFatalFailure()) return;
  child.kill();
  ASSERT_TRUE(child.waitForFinished(10000));
  // The killed copy's hidden partial file is what it left beside them.
  const QStringList killed = Hidden(album);
  ASSERT_EQ(killed.size(), 1);
  EXPECT_TRUE(platform::FileSystem::IsPartialCopyName(killed[0])) << killed[0].toStdString();

  // No half file under a final name (the file being replaced is still the
  // old one); every row names a complete file.
  core::Conn().OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  const QStringList finals = QDir(album).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(finals, (QStringList{QStringLiteral("ศิลปิน-เพลง1.DAT"), QStringLiteral("ศิลปิน-เพลง2.DAT")}));
  const auto bytesOf = [&](const QString& name) {
    QFile f(album + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_EQ(bytesOf(QStringLiteral("ศิลปิน-เพลง1.DAT")), sources[1]);
  EXPECT_EQ(bytesOf(QStringLiteral("ศิลปิน-เพลง2.DAT")), QByteArray("old"));
  for (auto rs = core::Conn().Query(QStringLiteral("SELECT pathFileTo FROM song WHERE idAlbum = '0007'")); !rs.AtEnd();
       rs.MoveNext())
    EXPECT_EQ(bytesOf(rs.Value(0).toString()), sources[1]) << rs.Value(0).toString().toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), 1);

  // Another process is in the middle of a copy into the album while the
  // rerun goes: its partial file stays, the killed run's goes.
  QProcess holder;
  startChild(holder, QStringLiteral("DISABLED_HoldsAPartialCopy"), home->file(QStringLiteral("holding")));
  if (HasFatalFailure()) return;
  QStringList held = Hidden(album);
  held.removeOne(killed[0]);
  ASSERT_EQ(held.size(), 1);

  // The rerun from the import window asks the duplicate question for the row
  // written; declining it copies the other two.
  platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                  home->file(QStringLiteral("cd")));
  QPointer<frmAddFileAuto> w = frmAddFileAuto::Load();
  ASSERT_EQ(w->grdMusic->ListCount(), 3);
  ui::Script::Answer(album);
  w->cmdPathFileDis_Click();
  w->txtNameAlbum->setEditText(QStringLiteral("วีซีดี"));
  for (int row = 0; row < 3; ++row) {
    w->grdMusic->SetCellText(row, 3, QStringLiteral("เพลง%1").arg(row + 1));
    w->grdMusic->SetCellText(row, 4, QStringLiteral("ศิลปิน"));
    w->grdMusic->SetCellCheck(row, 1);
  }
  ui::Script::Reset();
  ui::Script::Answer(QStringLiteral("No"));   // เพลง1 is in the library already
  ui::Script::Answer(QStringLiteral("Yes"));  // replace the old เพลง2
  w->cmdOK_Click();
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (qobject_cast<frmFileCopy*>(widget)) return false;
        return true;
      },
      30000));
  const auto asked = ui::Script::Asked();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked[0].prompt.startsWith(QStringLiteral("ไฟล์เพลงชื่อ : [ เพลง1 ]"))) << asked[0].prompt.toStdString();
  int duplicates = 0;
  for (const auto& q : asked) duplicates += q.prompt.startsWith(QStringLiteral("ไฟล์เพลง"));
  EXPECT_EQ(duplicates, 1);
  EXPECT_EQ(QDir(album).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("ศิลปิน-เพลง1.DAT"), QStringLiteral("ศิลปิน-เพลง2.DAT"),
                         QStringLiteral("ศิลปิน-เพลง3.DAT")}));
  QFile second(album + QStringLiteral("/ศิลปิน-เพลง2.DAT"));
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), sources[2]);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE pathFileTo LIKE 'ศิลปิน-เพลง%'")), 3);
  EXPECT_EQ(Hidden(album), held);
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(10000));
}

}  // namespace
