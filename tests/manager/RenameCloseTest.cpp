// "เปลี่ยนชื่อไฟล์" (every song file renamed "artist-title.ext") run from the
// main window over a few hundred songs, and the main window closed with its
// own close button or the title bar while the run yields to the message loop.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <functional>
#include <optional>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/PictureButton.h"

namespace tunora::test {
namespace {

constexpr int kAddedSongs = 300;

class RenameClose : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    main = StartManager();
    ASSERT_NE(main, nullptr);
    const QString folder = AlbumFolder("0001") + "/";
    platform::db::Transaction adding(core::Conn());
    for (int n = 0; n < kAddedSongs; ++n) {
      const QString id = QString("6%1").arg(n, 4, 10, QChar('0'));
      const QString file = "old" + id + ".dat";
      core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                           "VALUES (?, '0001', ?, 'b', '1', ?, 0)",
                           {id, "t" + id, file});
      QFile f(folder + file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(id.toUtf8());
    }
    adding.Commit();
  }

  // Each song's stored file name and, when its file is there, its bytes.
  struct SongFile {
    QString name;
    std::optional<QByteArray> bytes;
  };
  QMap<QString, SongFile> Songs() const {
    QMap<QString, SongFile> songs;
    for (auto rs = core::Conn().Query("SELECT song.id, album.pathFile, song.pathFileTo FROM song JOIN album "
                                      "ON album.id = song.idAlbum");
         !rs.AtEnd(); rs.MoveNext()) {
      SongFile song{rs.Value(2).toString(), std::nullopt};
      QFile f(rs.Value(1).toString() + "/" + song.name);
      if (f.open(QIODevice::ReadOnly)) song.bytes = f.readAll();
      songs.insert(rs.Value(0).toString(), song);
    }
    return songs;
  }
  // How many files lie below song/.
  int FileCount() const {
    int count = 0;
    for (QDirIterator it(home->file("song"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();
         it.next())
      ++count;
    return count;
  }

  manager::frmEditList* main = nullptr;
};

// Closed a few songs into the run: the window stays until the run has
// yielded and said how far it went, then goes; every row names a file that
// is there with its own bytes, no file is lost or left under a second name.
TEST_F(RenameClose, ClosingTheMainWindowDuringTheRunEndsItAfterASongAndSaysHowFar) {
  enum class Close { OwnButton, TitleBar };
  for (const Close how : {Close::OwnButton, Close::TitleBar}) {
    SCOPED_TRACE(int(how));
    if (!main) main = StartManager();
    ASSERT_NE(main, nullptr);
    const QMap<QString, SongFile> before = Songs();
    const int filesBefore = FileCount();
    QPointer<manager::frmEditList> window(main);
    int yields = 0;
    bool aliveAfterClose = false, aliveAtNextYield = false;
    // The second run passes the songs the first one renamed before it meets new ones.
    const int closeAt = how == Close::OwnButton ? 20 : 60;
    std::function<void()> step = [&] {
      if (++yields < closeAt) return void(QMetaObject::invokeMethod(window, step, Qt::QueuedConnection));
      if (how == Close::OwnButton)
        QTest::mouseClick(window->MExit, Qt::LeftButton);
      else
        window->windowHandle()->close();
      aliveAfterClose = !window.isNull() && manager::frmEditList::IfLoaded() == window;
      QMetaObject::invokeMethod(
          qApp, [&] { aliveAtNextYield = !window.isNull() && manager::frmEditList::IfLoaded() == window; },
          Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(window, step, Qt::QueuedConnection);
    platform::ui::Script::Reset();
    platform::ui::Script::Answer("Yes");
    window->M3_Click(3);  // "เปลี่ยนชื่อไฟล์"
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(aliveAfterClose);
    EXPECT_TRUE(aliveAtNextYield);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(manager::frmEditList::IfLoaded(), nullptr);

    // Rows and files agree: every song whose file was there names a file
    // with its bytes, under its old name or its new one; no file was lost or
    // kept under a second name.
    const QMap<QString, SongFile> after = Songs();
    ASSERT_EQ(after.keys(), before.keys());
    int renamed = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      const SongFile& now = after[it.key()];
      if (now.name != it->name) ++renamed;
      if (it->bytes) {
        EXPECT_EQ(now.bytes, it->bytes) << it.key().toStdString() << " " << now.name.toStdString();
      }
    }
    EXPECT_EQ(FileCount(), filesBefore);
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, kAddedSongs);

    // The closing box says how many were renamed and where the run stopped.
    const QStringList asked = AskedPrompts();
    ASSERT_EQ(asked.size(), 2);
    const QRegularExpression said(QStringLiteral("^ดำเนินการเปลี่ยนชื่อไฟล์เรียบร้อยจำนวน : (\\d+) ไฟล์\r\n"
                                                 "ปิดหน้าต่างระหว่างเปลี่ยนชื่อ: หยุดหลังเพลงที่ (\\d+) จาก (\\d+) เพลง "
                                                 "เพลงที่เหลือยังใช้ชื่อไฟล์เดิม$"));
    const QRegularExpressionMatch match = said.match(asked[1]);
    ASSERT_TRUE(match.hasMatch()) << asked[1].toStdString();
    EXPECT_EQ(match.captured(1).toInt(), renamed);
    EXPECT_GE(match.captured(2).toInt(), renamed);
    EXPECT_LT(match.captured(2).toInt(), before.size());
    EXPECT_EQ(match.captured(3).toInt(), before.size());
    EXPECT_EQ(Log(), "");
    main = nullptr;
  }
}

}  // namespace
}  // namespace tunora::test
