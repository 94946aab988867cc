// The type-ahead overlay: the in-memory song list, finding by code and by
// Thai title, stepping through matches and queueing the shown song.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "player/queue/QueueEntry.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "platform/db/Connection.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

class OverlayTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    folder = AddAlbum("0001", "Hits 1");
    AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "Love Song.DAT");
    AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
    AddSong("10003", "0001", "Love", "c.mp3");
    AddSong("20001", "0001", "หายไป", "gone.dat");
    QFile::remove(folder + "gone.dat");
    core::Conn().Execute("UPDATE song SET namesong = 'Band', TimeStart = '900', TimeStop = NULL WHERE id = '10003'");
    overlay = core::Forms::Load<frmFindMusicTV>();
  }
  void Type(const QString& text) { overlay->txtFind->setText(text); }
  QString folder;
  frmFindMusicTV* overlay = nullptr;
};

TEST_F(OverlayTest, LoadsOnlySongsWhoseFileExistsWithTheirSearchText) {
  const TvSongIndex& songs = overlay->index();
  ASSERT_EQ(songs.size(), 3);
  TvSong love;
  for (int i = 0; i < songs.size(); ++i)
    if (songs.song(i).id == "10003") love = songs.song(i);
  EXPECT_EQ(love.path, folder + "c.mp3");
  // Every song's fields make up its search text again.
  for (int i = 0; i < songs.size(); ++i) EXPECT_EQ(TvSongIndex::SearchText(songs.song(i)), songs.searchText(i));
  EXPECT_EQ(love.haystack, "10003@hits 1$" + (folder + "c.mp3").toLower() + "%900*!**+*love #% band # 10003");
}

// A song is listed once under every album of its album code whose folder
// holds its file, the whole list in Thai title order.
TEST_F(OverlayTest, ASongIsListedUnderEachAlbumOfItsCodeHoldingItsFile) {
  const QString second = home->file("song/Hits 2");
  QDir().mkpath(second);
  QFile file(second + "/b.dat");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0001', 'Hits 2', ?1)", {second});
  TvSongIndex songs;
  songs.Load();
  QStringList listed;
  for (int i = 0; i < songs.size(); ++i) listed << songs.song(i).id + " " + songs.song(i).album;
  EXPECT_EQ(listed, QStringList({"10001 hits 1", "10002 hits 1", "10002 hits 2", "10003 hits 1"}));
  EXPECT_EQ(songs.song(2).path, second + "/b.dat");
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(OverlayTest, FindsByCodeAndByThaiTitle) {
  Type("10002");
  EXPECT_EQ(overlay->lblKey->text(), "10002");
  EXPECT_EQ(overlay->lblSong->text(), "คิดถึงเธอ  # artist # 10002");
  EXPECT_EQ(overlay->lblList->text(), " (1 / 1)");

  Type("เธอ");
  EXPECT_EQ(overlay->matchCount(), 2);
  EXPECT_EQ(overlay->lblList->text(), " (1 / 2)");
  EXPECT_EQ(overlay->lblSong2->text(), overlay->lblSong->text());

  Type("love");  // a title stored as Love, and a file name
  EXPECT_EQ(overlay->matchCount(), 2);
}

// Titles and artists are searched in small letters, "Z" as well as "A",
// whether or not the file name holds the typed text too.
TEST_F(OverlayTest, TitlesAndArtistsWithCapitalsAreFoundTypedSmall) {
  // An album folder stored without a closing "/", as the manager stores it.
  AddAlbum("0002", "Hits 2");
  AddSong("30001", "0002", "Zebra Zone", "a1.dat");
  AddSong("30002", "0002", "ฝนตก", "a2.dat");
  AddSong("30003", "0002", "Zulu", "Zulu.DAT");
  AddSong("30004", "0002", "Alpha", "a4.dat");
  AddSong("30005", "0001", "Zorro", "a5.dat");
  core::Conn().Execute("UPDATE album SET pathFile = rtrim(pathFile, '/') WHERE id = '0002'");
  core::Conn().Execute("UPDATE song SET namesong = 'Jay Z' WHERE id = '30002'");
  core::Forms::Unload("frmFindMusicTV");
  overlay = core::Forms::Load<frmFindMusicTV>();
  const struct {
    const char* typed;
    const char* id;
  } cases[] = {
      {"zebra zone", "30001"},
      {"jay z #", "30002"},
      {"zulu", "30003"},  // the file name holds it too: still one song
      {"alpha", "30004"},
      {"zorro", "30005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(QString::fromUtf8(c.typed));
    EXPECT_EQ(overlay->matchCount(), 1);
    EXPECT_TRUE(overlay->lblSong->text().endsWith(QStringLiteral("# ") + c.id)) << overlay->lblSong->text().toStdString();
  }
}

TEST_F(OverlayTest, NoMatchSaysSoWithoutAPosition) {
  Type("10003");
  Type("ไม่มีเพลงนี้");
  EXPECT_EQ(overlay->lblSong->text(), "ไม่พบรายการเพลง");
  EXPECT_EQ(overlay->lblList->text(), "");
  EXPECT_EQ(overlay->lblList2->text(), "");
  EXPECT_EQ(overlay->lblKey->text(), "ไม่มีเพลงนี้");
  overlay->txtFind->clear();  // an empty box keeps the result; Backspace then clears the typed text
  EXPECT_EQ(overlay->lblSong->text(), "ไม่พบรายการเพลง");
  QTest::keyClick(overlay->txtFind, Qt::Key_Backspace);
  EXPECT_EQ(overlay->lblKey->text(), "");
}

TEST_F(OverlayTest, UpAndDownStepThroughTheMatches) {
  Type("0");  // every code holds a 0
  ASSERT_EQ(overlay->matchCount(), 3);
  QStringList seen;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(overlay->txtFind, Qt::Key_Down);
    seen << overlay->lblList->text();
  }
  EXPECT_EQ(seen, QStringList({" (1 / 3)", " (2 / 3)", " (3 / 3)", " (1 / 3)"}));
  QTest::keyClick(overlay->txtFind, Qt::Key_Up);
  EXPECT_EQ(overlay->lblList->text(), " (3 / 3)");
  EXPECT_EQ(overlay->txtFind->text(), "");  // the box is cleared for the next search
}

TEST_F(OverlayTest, EnterQueuesTheShownSongWithItsStoredPathAndMarks) {
  Enqueue({"1", "a", "a.dat", "1"});
  Enqueue({"2", "b", "b.dat", "2"});
  overlay->show();
  Type("10001");
  QTest::keyClick(overlay->txtFind, Qt::Key_Return);
  ASSERT_EQ(Queue()->ListCount(), 3);
  // The path keeps its case, so the loop finds the file on a case-sensitive disk.
  EXPECT_EQ(Queue()->entry(2).cells,
            QStringList({"3", "ขอใจเธอแลกเบอร์โทร ", folder + "Love Song.DAT", "10001", "", ""}));
  EXPECT_FALSE(overlay->isVisible());

  Type("10003");
  overlay->AddPlayList(13);
  EXPECT_EQ(Queue()->entry(3).cells, QStringList({"4", "love ", folder + "c.mp3", "10003", "900", ""}));
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(OverlayTest, EnterRefreshesEveryQueueCountLabel) {
  // The labels the room reads while the overlay is away: the control bar's,
  // the queue panel's, the hit panel's and the overlay's own.
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  auto* hit = core::Forms::Load<frmPlayListHit>();
  ASSERT_EQ(bar->lblQ->text(), QueueCountText(0));
  overlay->show();
  Type("10002");
  QTest::keyClick(overlay->txtFind, Qt::Key_Return);
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(bar->lblQ->text(), ": :  1 : :");
  EXPECT_EQ(Queue()->lblQ->text(), ": :  1 : :");
  EXPECT_EQ(hit->lblQ->text(), ": :  1 : :");
  EXPECT_EQ(overlay->lblDetail->text(), ":: 1 :: ");

  Type("10003");
  QTest::keyClick(overlay->txtFind, Qt::Key_Return);
  EXPECT_EQ(bar->lblQ->text(), ": :  2 : :");
  EXPECT_EQ(overlay->lblDetail->text(), ":: 2 :: ");
  EXPECT_EQ(QueueKeys(), QStringList({folder + "b.dat", folder + "c.mp3"}));
}

// A window manager adopting the banner while it slides in may report it
// elsewhere for a moment: the slide goes on a step a tick from where it
// began and ends where an undisturbed slide ends.
TEST_F(OverlayTest, TheSlideInEndsInPlaceWhateverPositionIsReportedMeanwhile) {
  const auto slideIn = [&](int reportAt, int reportedY) {
    overlay->Timer1->stop();
    overlay->bScreen = 0;
    overlay->move(overlay->x(), -333);  // parked above the screen
    overlay->Timer1_Timer();            // the parked banner goes from the screen
    overlay->bScreen = -1;
    overlay->show();
    overlay->Timer1->start();
    int ticks = 0;
    while (overlay->Timer1->isActive() && ticks < 200) {
      overlay->Timer1_Timer();
      if (++ticks == reportAt) overlay->move(overlay->x(), reportedY);
    }
    overlay->Timer1->stop();
    overlay->hide();
    return std::make_pair(overlay->y(), ticks);
  };
  const auto [undisturbedY, undisturbedTicks] = slideIn(-1, 0);
  EXPECT_GE(undisturbedY, 0);
  EXPECT_LT(undisturbedY, 20);
  for (const int reported : {5, -63, 40}) {
    SCOPED_TRACE(reported);
    const auto [y, ticks] = slideIn(10, reported);
    EXPECT_EQ(y, undisturbedY);
    EXPECT_EQ(ticks, undisturbedTicks);
  }
}

// Enter typed while the banner slides in hides it: the slide stops there,
// and the hidden banner never claims the player's keys afterwards.
TEST_F(OverlayTest, EnterWhileTheBannerSlidesInLeavesTheKeysToThePlayer) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  overlay->Timer1->stop();
  overlay->move(overlay->x(), -333);
  overlay->show();
  overlay->bScreen = -1;
  overlay->Timer1->start();
  overlay->Timer1_Timer();
  Type("10001");
  QTest::keyClick(overlay->txtFind, Qt::Key_Return);
  ASSERT_FALSE(overlay->isVisible());
  EXPECT_EQ(Queue()->ListCount(), 1);
  for (int tick = 0; tick < 200 && overlay->Timer1->isActive(); ++tick) overlay->Timer1_Timer();
  EXPECT_EQ(main->chkFocusToFindTV, 0);
}

TEST_F(OverlayTest, EnterBeforeAnyMatchQueuesNothing) {
  overlay->AddPlayList(13);
  EXPECT_EQ(Queue()->ListCount(), 0);
}

// A library large enough for the load to look its files up and pack its
// songs on several cores: 10,500 songs in 700 albums (their titles in an
// order of their own), one file in 7 missing, and an album code shared by
// two albums whose folders both hold its songs. The list holds exactly the
// songs whose file exists, in title order, each whole, and the fast search
// finds exactly what the plain scan finds.
TEST_F(OverlayTest, AManyAlbumLibraryLoadsWholeInTitleOrderAndFindsAsThePlainScan) {
  const QStringList words{"รัก", "ลม", "หนาว", "Love", "rain", "ใจ", "เธอ", "night", "ดาว", "ฝน"};
  QStringList expected;  // "id album" of every song whose file exists, by title then id
  QMap<QString, QStringList> byTitle;
  {
    platform::db::Transaction transaction(core::Conn());
    for (int a = 0; a < 700; ++a) {
      const QString albumId = QString::number(1000 + a);
      const QString albumFolder = home->file("song/many" + albumId);
      QDir().mkpath(albumFolder);
      const QString albumName = "Album " + albumId;
      core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)",
                           {albumId, albumName, albumFolder});
      QString twinFolder;
      if (a == 5) {
        twinFolder = home->file("song/twin");
        QDir().mkpath(twinFolder);
        core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, 'Twin', ?2)",
                             {albumId, twinFolder});
      }
      for (int k = 0; k < 15; ++k) {
        const int n = a * 15 + k;
        const QString id = QString::number(300000 + n);
        const QString title = words[(n * 7) % words.size()] + " " + words[(n / 3) % words.size()] + " " +
                              QString::number((n * 7919) % 10007);
        const QString file = QString("s%1.dat").arg(n);
        core::Conn().Execute(
            "INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, TimeStart, TimeStop) "
            "VALUES (?1, ?2, ?3, 'artist', ?4, '1', '-')",
            {id, albumId, title, file});
        if (n % 7 == 3) continue;  // no file
        for (const QString& in : {albumFolder, twinFolder}) {
          if (in.isEmpty()) continue;
          QFile made(in + "/" + file);
          ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
      }
    }
    transaction.Commit();
  }
  // The title order as the load's statement gives it, filtered here.
  TvSongIndex songs;
  songs.Load();
  ASSERT_EQ(LogText().toStdString(), "");
  int many = 0, twins = 0;
  QString lastTitle;
  for (int i = 0; i < songs.size(); ++i) {
    const TvSong song = songs.song(i);
    EXPECT_EQ(TvSongIndex::SearchText(song), songs.searchText(i)) << i;
    if (!song.id.startsWith("3")) continue;
    ++many;
    if (song.album == "twin") ++twins;
    EXPECT_EQ(song.path.section('/', -1), QString("s%1.dat").arg(song.id.toInt() - 300000));
    EXPECT_NE((song.id.toInt() - 300000) % 7, 3) << song.id.toStdString() << " has no file";
  }
  EXPECT_EQ(many, 10500 - 10500 / 7 + 15 - 15 / 7);
  EXPECT_EQ(twins, 15 - 15 / 7);
  QStringList ids;
  for (int i = 0; i < songs.size(); ++i) ids << songs.song(i).id;
  QStringList inOrder;
  for (auto rows = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rows.AtEnd();
       rows.MoveNext()) {
    const QString id = rows.Value(0).toString();
    for (int k = 0; k < ids.count(id); ++k) inOrder << id;
  }
  EXPECT_EQ(ids, inOrder);
  for (const char* typed : {"1", "รัก", "love", "ลม ", "s12", "twin", "album 13", "# 3001", "999", "dat%1"}) {
    const QString text = QString::fromUtf8(typed);
    EXPECT_EQ(songs.FastFind(text), songs.Find(text)) << typed;
  }
}

// The list the player begins reading at its start is the list the overlay
// would read itself, and a search typed before that read ends searches it
// whole once it has ended.
TEST_F(OverlayTest, TheListReadAtTheStartIsTheOverlaysOwnAndTheFirstSearchRunsOnItWhole) {
  core::Forms::Unload<frmFindMusicTV>();
  TvSongIndexLoad::Start(core::Conn().FilePath());
  overlay = core::Forms::Load<frmFindMusicTV>();
  Type("เธอ");
  EXPECT_EQ(overlay->lblKey->text(), "เธอ");
  EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->matchCount() == 2; }, 30000));
  TvSongIndex own;
  own.Load();
  const TvSongIndex& taken = overlay->index();
  ASSERT_EQ(taken.size(), own.size());
  for (int i = 0; i < own.size(); ++i) EXPECT_EQ(taken.searchText(i), own.searchText(i));
  EXPECT_FALSE(TvSongIndexLoad::Begun(core::Conn().FilePath()));
  EXPECT_EQ(LogText().toStdString(), "");
}

// Keys typed while the list is still being read: the typed text shows at
// once, and once the list is read the searches, the steps and Enter run in
// the order typed, ending where the same keys end on a list already read.
TEST_F(OverlayTest, KeysTypedWhileTheListIsReadEndAsTypedAfterIt) {
  AddSong("10004", "0001", "เธอคือใคร", "d.dat");
  struct Keys {
    const char* name;
    const char* keys;  // 'v' Down, '^' Up, '\n' Enter, '<' Backspace
  } const cases[] = {
      {"a code and Enter", "10001\n"},
      {"a title, two steps down and Enter", "เธอvv\n"},
      {"a step up, a new text and Enter", "0^เธอ\n"},
      {"a text erased to a shorter one", "1000<\n"},
      {"Enter, then a new search", "10003\nเธอ"},
  };
  const auto run = [&](const char* keys, bool whileRead) {
    core::Forms::Unload<frmFindMusicTV>();
    Queue()->clearQueue();
    if (whileRead) {
      TvSongIndexLoad::HoldReads(true);
      TvSongIndexLoad::Start(core::Conn().FilePath());
    }
    overlay = core::Forms::Load<frmFindMusicTV>();
    overlay->Timer1->stop();
    overlay->Timer2->stop();
    overlay->show();
    QString typed;
    for (const QString& key : QString::fromUtf8(keys).split(QString(), Qt::SkipEmptyParts)) {
      if (!overlay->isVisible()) overlay->show();  // as the player window opens it again
      if (key == "v") {
        QTest::keyClick(overlay->txtFind, Qt::Key_Down);
      } else if (key == "^") {
        QTest::keyClick(overlay->txtFind, Qt::Key_Up);
      } else if (key == "\n") {
        QTest::keyClick(overlay->txtFind, Qt::Key_Return);
      } else if (key == "<") {
        QTest::keyClick(overlay->txtFind, Qt::Key_Backspace);
      } else {
        // A character as the keyboard layout types it (Thai ones too).
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(overlay->txtFind, &press);
      }
      if (whileRead && !overlay->txtFind->text().isEmpty()) {
        EXPECT_EQ(overlay->lblKey->text(), overlay->txtFind->text()) << "shown at once";
      }
    }
    if (whileRead) {
      EXPECT_EQ(Queue()->ListCount(), 0) << "nothing queued before the list is read";
      TvSongIndexLoad::HoldReads(false);
      EXPECT_TRUE(QTest::qWaitFor([] { return !TvSongIndexLoad::Begun(core::Conn().FilePath()); }, 30000));
    }
    QStringList seen{overlay->lblKey->text(), overlay->lblSong->text(), overlay->lblList->text()};
    for (int r = 0; r < Queue()->ListCount(); ++r) seen << Queue()->entry(r).cells.join('|');
    return seen;
  };
  for (const Keys& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList after = run(c.keys, false);
    const QStringList meanwhile = run(c.keys, true);
    EXPECT_EQ(meanwhile, after);
    EXPECT_GE(after.size(), QString(c.keys).contains('\n') ? 4 : 3);
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(OverlayTest, AFailingLoadIsLoggedAndTheBannerHoldsNoSongs) {
  core::Conn().Execute("ALTER TABLE song RENAME TO song_gone");
  TvSongIndex index;
  index.Load();
  EXPECT_EQ(index.size(), 0);
  EXPECT_NE(LogText().indexOf("frmFindMusicTV.Form_Load"), -1) << LogText().toStdString();
  EXPECT_EQ(index.FastFind("1"), QVector<int>());
}

TEST_F(OverlayTest, FiveIdleSecondsSlideTheBannerOut) {
  overlay->show();
  overlay->move(overlay->x(), 0);
  overlay->bScreen = -1;
  for (int i = 0; i < 5; ++i) overlay->Timer2_Timer();
  EXPECT_EQ(overlay->bScreen, 0);
  EXPECT_TRUE(overlay->Timer1->isActive());
  for (int i = 0; i < 5 && overlay->isVisible(); ++i) overlay->Timer1_Timer();
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(overlay->Timer1->isActive());
}

}  // namespace
}  // namespace player::test
