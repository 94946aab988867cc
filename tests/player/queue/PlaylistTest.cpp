// Playlist files: saving the queue through the save dialog and reading it
// back through the open dialog, byte for byte; the UTF-8 variant; failures
// that keep the old file; bad files; the panel staying up under its own
// dialogs; the control bar's playlist buttons.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/mConfig.h"
#include "media/support/TestMedia.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/clsList.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

using platform::ui::Script;

// Fixture that drives the queue panel's save and open buttons with a scripted dialog answer, and
// reads the queue back as row text.
class PlaylistTest : public PlayerFixture {
 protected:
  QStringList Rows() {
    QStringList rows;
    // Each row's text joins its cells with ';' and begins with the number cell, as the expected
    // lists show.
    for (int i = 0; i < Queue()->ListCount(); ++i) rows << Queue()->grdplaylist->RowText(i);
    return rows;
  }
  // The boxes asked since the last call.
  QVector<platform::ui::Question> Boxes() {
    QVector<platform::ui::Question> boxes;
    for (const auto& q : Script::Asked())
      if (q.kind == "MsgBox") boxes << q;
    return boxes;
  }
  void SaveThroughDialog(const QString& path) {
    // The answer is queued before the click, because the click opens the dialog that takes it.
    Script::Answer(path);
    Queue()->cmdSavePlaylist_Click();
  }
  void OpenThroughDialog(const QString& path) {
    Script::Answer(path);
    Queue()->cmdOpenPlaylist_Click();
  }
  QByteArray Cp874(const QString& text) { return platform::cp874::Encode(text); }
};

TEST_F(PlaylistTest, SavingAndReloadingFollowTheFileLayoutByteForByte) {
  Enqueue({"1", " เพลงไทย ", "AVSEQ01.DAT ", " 00010001", "1500", "200000"});
  Enqueue({"2", "ไฟล์เปิด", " open ", "/music/a.mp3", "0", "0"});
  Enqueue({"3", "เพลงไทย", "AVSEQ01.DAT", "00010001"});  // four cells: no marks
  const QString path = home->file("party.m3u");

  SaveThroughDialog(path);

  ASSERT_FALSE(Script::Asked().isEmpty());
  const auto asked = Script::Asked().last();
  EXPECT_EQ(asked.kind, "Save");
  EXPECT_EQ(asked.title, "บันทึกรายการเพลง");
  EXPECT_EQ(asked.prompt, "Tunora File|*.m3u");
  // Each file line drops the number cell and trims every cell. An "open" row writes its path
  // before "open". A four-cell row ends with two empty fields. Lines end in CRLF and are encoded
  // in code page 874.
  EXPECT_EQ(home->read("party.m3u"), Cp874("เพลงไทย;AVSEQ01.DAT;00010001;1500;200000\r\n"
                                           "ไฟล์เปิด;/music/a.mp3;open;0;0\r\n"
                                           "เพลงไทย;AVSEQ01.DAT;00010001;;\r\n"));

  Queue()->clearQueue();
  OpenThroughDialog(path);
  EXPECT_EQ(Script::Asked().last().kind, "Open");
  EXPECT_EQ(Script::Asked().last().prompt, "Tunora File|*.m3u");
  // Loaded rows are numbered by position from 0 and keep the fields in file order, so the open row
  // comes back with its path before "open".
  EXPECT_EQ(Rows(), QStringList({"0;เพลงไทย;AVSEQ01.DAT;00010001;1500;200000", "1;ไฟล์เปิด;/music/a.mp3;open;0;0",
                                 "2;เพลงไทย;AVSEQ01.DAT;00010001;;"}));
  // Loading twice appends twice; numbers are only set by the next renumbering.
  Queue()->LoadFile(path);
  EXPECT_EQ(Queue()->ListCount(), 6);
  // Column 1 holds the number. The second load numbers its rows 3 to 5, counting on from the three
  // rows already queued, while CountList renumbers from 1, so row index 5 becomes 6.
  EXPECT_EQ(Queue()->cell(3, 1), "3");
  Queue()->CountList();
  EXPECT_EQ(Queue()->cell(5, 1), "6");
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(PlaylistTest, EmptyQueueReplacesTheFileWithAnEmptyOneAndNamesKeepNoAddedExtension) {
  home->write("old.m3u", "A;k;i;;\r\n");
  SaveThroughDialog(home->file("old.m3u"));
  // An empty queue still cuts an existing file down to zero bytes.
  EXPECT_EQ(home->read("old.m3u"), QByteArray());

  Enqueue({"1", "T", "k", "i"});
  SaveThroughDialog(home->file("typed name"));
  EXPECT_EQ(home->read("typed name"), QByteArray("T;k;i;;\r\n"));
  // The typed name is used as it is, and no .m3u is added.
  EXPECT_FALSE(platform::fso().FileExists(home->file("typed name.m3u")));
}

TEST_F(PlaylistTest, TextCodePage874CannotHoldMakesTheWholeFileUtf8WithAMark) {
  const QString path = "/music/Café del Mar/บ้าน.mp3";
  Enqueue(QueueEntry::OpenedFile(1, path).cells);
  Enqueue({"2", "เพลงไทย", "a.dat", "00010001"});
  SaveThroughDialog(home->file("mixed.m3u"));

  const QByteArray bytes = home->read("mixed.m3u");
  // The é in the path has no code page 874 byte, so the whole file is written as UTF-8 behind the
  // EF BB BF mark, including the line that code page 874 could hold. The opened file's row takes
  // its file name without the extension as its title.
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + QString("บ้าน;%1;open;0;0\r\nเพลงไทย;a.dat;00010001;;\r\n").arg(path).toUtf8());
  Queue()->clearQueue();
  OpenThroughDialog(home->file("mixed.m3u"));
  EXPECT_EQ(Queue()->cell(0, 3), path);
  EXPECT_EQ(Queue()->cell(1, 2), "เพลงไทย");
}

TEST_F(PlaylistTest, ASemicolonInsideACellIsSavedAsACommaSoTheFieldsStayInPlace) {
  Enqueue({"1", "Love; Actually", "love.dat", "00010002", "0", "0"});
  SaveThroughDialog(home->file("semi.m3u"));
  // The swap cannot be undone: reloading gives back the comma, not the semicolon.
  EXPECT_EQ(home->read("semi.m3u"), QByteArray("Love, Actually;love.dat;00010002;0;0\r\n"));
  Queue()->clearQueue();
  Queue()->LoadFile(home->file("semi.m3u"));
  EXPECT_EQ(Queue()->entry(0).cells, QStringList({"0", "Love, Actually", "love.dat", "00010002", "0", "0"}));
}

TEST_F(PlaylistTest, AFailedSaveShowsABoxNamingTheFileAndKeepsTheOldBytes) {
  Enqueue({"1", "ใหม่", "new.dat", "00010009"});
  const QByteArray old = Cp874("เก่า;old.dat;00010001;;\r\n");
  platform::FaultyFileSystem faulty;

  struct Case {
    const char* name;
    QString path;
    std::function<void(const QString&)> arrange;
  } cases[] = {
      {"read-only target", home->file("ro.m3u"),
       [&](const QString& p) { home->write("ro.m3u", old);
         // Made read-only only after the old bytes are written, so that setup write succeeds.
         platform::fso().SetReadOnly(p, true); }},
      {"missing folder", home->file("no/such/folder/list.m3u"), [](const QString&) {}},
      {"failing write", home->file("disk.m3u"),
       [&](const QString& p) {
         home->write("disk.m3u", old);
         faulty.Fail("Write", p, platform::err::DiskFull);
         // The faulty file system is installed for this case only, and the loop removes it right
         // after the save.
         platform::SetFileSystem(&faulty);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script::Reset();
    c.arrange(c.path);
    SaveThroughDialog(c.path);
    platform::SetFileSystem(nullptr);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].prompt.contains(c.path)) << boxes[0].prompt.toStdString();
    EXPECT_EQ(boxes[0].title, "Sorvane Tunora Player 1.011");
    // A missing folder leaves no file at all. In every other case the old bytes must still be
    // there unchanged.
    if (platform::fso().FileExists(c.path)) {
      QFile file(c.path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), old);
    } else {
      EXPECT_STREQ(c.name, "missing folder");
    }
  }
  EXPECT_EQ(Queue()->ListCount(), 1);
}

TEST_F(PlaylistTest, CancelInEitherDialogWritesAndLoadsNothing) {
  Enqueue({"1", "T", "k", "i"});
  Script::Answer("cancel");
  Queue()->cmdSavePlaylist_Click();
  Script::Answer("   ");  // a blank name is no name
  Queue()->cmdSavePlaylist_Click();
  Script::Answer("cancel");
  Queue()->cmdOpenPlaylist_Click();
  EXPECT_EQ(Rows(), QStringList({"1;T;k;i"}));
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(platform::fso().ListFiles(home->path(), {"*.m3u"}), QStringList());
}

TEST_F(PlaylistTest, BadFilesAddWhatTheirLinesHoldOrNothingWithABox) {
  platform::FaultyFileSystem faulty;
  // locked.m3u holds a valid line, so its box can only come from this injected read failure.
  faulty.Fail("Read", "locked.m3u", platform::err::PermissionDenied);
  home->write("locked.m3u", "A;a.dat;1;;\r\n");
  home->write("empty.m3u", "");
  // The explicit length of 16 keeps the three NUL bytes after the 13-byte line, because the
  // literal would otherwise end at the first NUL.
  home->write("nul.m3u", QByteArray("A;a.dat;1;;\r\n\0\0\0", 16));
  home->write("real.m3u", "#EXTM3U\n#EXTINF:123,Artist - Title\n/music/song.mp3\n");
  home->write("fields.m3u", "\r\nonly;two\r\na;b;c;d;e;f;g\r\n");
  home->write("cp874.m3u", QByteArray("\xA1\xB9;k;i;;\r\n"));
  home->write("undefined.m3u", QByteArray("\xA1\xDB;k;i;;\r\n"));  // 0xDB: no character of code page 874
  home->write("utf8.m3u", QStringLiteral("กน;k;i;;\r\n").toUtf8());     // UTF-8 without a byte-order mark
  home->write("badutf8.m3u", QByteArray("\xEF\xBB\xBF\xE0\xB8;k;i;;\r\n"));
  home->write("nobreak.m3u", "A;a.dat;1;;\r\nB;b.dat;2;;");
  QByteArray junk;  // binary junk without a NUL byte
  // A fixed-seed linear congruential generator gives the same 4096 bytes on every run. Taking the
  // top byte and skipping zeros keeps NUL out, so the junk case expects the NUL-file box without
  // containing a NUL byte.
  for (quint32 x = 12345; junk.size() < 4096;) {
    x = x * 1103515245u + 12345u;
    if (const char b = char(x >> 24)) junk.append(b);
  }
  home->write("junk.m3u", junk);

  struct Case {
    const char* name;
    bool box;
    QStringList rows;
  } cases[] = {
      {"missing.m3u", true, {}},
      {"locked.m3u", true, {}},
      {"empty.m3u", false, {}},
      {"nul.m3u", true, {}},
      {"real.m3u", false, {"0;#EXTM3U", "1;#EXTINF:123,Artist - Title", "2;/music/song.mp3"}},
      {"fields.m3u", false, {"0;", "1;only;two", "2;a;b;c;d;e;f;g"}},
      {"cp874.m3u", false, {QStringLiteral("0;กน;k;i;;")}},
      {"undefined.m3u", true, {}},
      {"utf8.m3u", false, {QStringLiteral("0;กน;k;i;;")}},
      {"badutf8.m3u", true, {}},
      {"junk.m3u", true, {}},
      {"nobreak.m3u", false, {"0;A;a.dat;1;;", "1;B;b.dat;2;;"}},
  };
  // Installed once for all the cases. nulBox holds the NUL case's box text for the junk case,
  // which works only because nul.m3u comes earlier in the list.
  platform::SetFileSystem(&faulty);
  QString nulBox;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script::Reset();
    Queue()->clearQueue();
    Queue()->LoadFile(home->file(c.name));
    EXPECT_EQ(Rows(), c.rows);
    ASSERT_EQ(Boxes().size(), c.box ? 1 : 0);
    if (c.box) {
      EXPECT_TRUE(Boxes()[0].prompt.contains(home->file(c.name)));
    }
    if (QString(c.name) == "nul.m3u") nulBox = Boxes()[0].prompt;
    if (QString(c.name) == "junk.m3u") {  // the same box as a file holding NUL bytes
      EXPECT_EQ(Boxes()[0].prompt, QString(nulBox).replace("nul.m3u", "junk.m3u"));
    }
  }
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(PlaylistTest, AReloadedOpenRowPlaysItsPathAndCountsNothingWhileForeignLinesAreDropped) {
  frmMain* main = StartPlayer();
  main->Timer1->stop();
  AddAlbum("0001", "VCD1");
  AddSong("00010001", "0001", "เพลงแรก", "a.dat");
  const QString media = tunora::test::MediaFile(tunora::test::Media::Mp3);
  home->write("mixed.m3u", Cp874("#EXTM3U\r\nเปิดเอง;" + media + ";open;0;0\r\n"));
  Queue()->LoadFile(home->file("mixed.m3u"));
  ASSERT_EQ(Queue()->ListCount(), 2);
  device->openedPaths.clear();
  SetStatus(0, 0);

  Tick(main);  // the "#EXTM3U" row has no file key: dropped and logged
  EXPECT_EQ(Queue()->ListCount(), 1);
  EXPECT_TRUE(device->openedPaths.isEmpty());
  EXPECT_TRUE(LogText().contains("#EXTM3U"));
  Tick(main);
  ASSERT_EQ(device->openedPaths.size(), 1);
  EXPECT_EQ(device->openedPaths.first(), media);
  EXPECT_EQ(Queue()->ListCount(), 0);
  // The open row plays its path directly, so no song's play count or vote changes and the bar
  // shows no title.
  EXPECT_EQ(PlayCount("00010001"), 0);
  EXPECT_EQ(core::Conn().Scalar("SELECT COUNT(*) FROM song WHERE vote <> 0", {}).toInt(), 0);
  EXPECT_EQ(core::Forms::Load<frmBarMusicControl>()->g_strTitle, "");
}

TEST_F(PlaylistTest, ThePanelStaysUpWhileItsOwnDialogIsActive) {
  auto* panel = Queue();
  panel->show();
  QApplication::setActiveWindow(panel);
  ASSERT_TRUE(panel->isActiveWindow());
  QDialog dialog(panel);  // a file dialog of the panel
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_TRUE(panel->isVisible());
  QMessageBox box(&dialog);  // and a box of that dialog
  box.show();
  QApplication::setActiveWindow(&box);
  EXPECT_TRUE(panel->isVisible());
  box.hide();
  dialog.hide();
  QApplication::setActiveWindow(panel);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  // Only activating a window outside the panel's own dialog chain hides the panel.
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(PlaylistTest, TheBarsPlaylistButtonsSaveAndLoadWithoutShowingThePanel) {
  StartPlayer();
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  Enqueue({"1", "T", "k", "i", "0", "0"});
  Script::Answer(home->file("bar.m3u"));
  bar->cmdSavePlaylist->click();
  EXPECT_EQ(home->read("bar.m3u"), QByteArray("T;k;i;0;0\r\n"));
  Script::Answer(home->file("bar.m3u"));
  bar->cmdOpenPlaylist->click();
  // The loaded row is numbered by the current count, 1, so both rows show 1 until the next
  // renumbering.
  EXPECT_EQ(Rows(), QStringList({"1;T;k;i;0;0", "1;T;k;i;0;0"}));
  EXPECT_FALSE(Queue()->isVisible());
}

}  // namespace
}  // namespace player::test
