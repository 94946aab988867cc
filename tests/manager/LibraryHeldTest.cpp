// Another program (the stock sqlite3 shell, as a database browser or a
// script) holds the library while the manager writes from its windows, or
// takes it the moment a compaction or a restore ends: the windows go on
// answering while they wait, one Thai box says the library is in use with
// Retry and Cancel, Retry writes once the other program lets go, Cancel
// writes nothing, no program-fault box follows, and no list shows a value
// the library does not hold.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>
#include <sqlite3.h>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Forms.h"
#include "manager/library/frmAlbum.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmHotMusic.h"
#include "manager/transfer/frmAddFileSub.h"
#include "manager/transfer/frmAlbumChangDrive.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "support/KillPoints.h"
#include "support/WriteLockHolder.h"

namespace tunora::test {
namespace {

using manager::frmEditList;
using platform::ui::Question;
using platform::ui::Script;

QString InUseReason(const QString& file) {
  return "ไฟล์ " + file + " กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง";
}

class LibraryHeld : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    manager::frmDataBase::SetRestartHook([] {});
  }
  void TearDown() override {
    holder.reset();
    manager::frmDataBase::SetRestartHook(nullptr);
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
  QString Database() const { return home->file("Karaoke.mdb"); }
  QString Stored(const QString& sql) const { return core::Conn().Scalar(sql).toString(); }
  // The manager on the fixture library, album 0001 open; songs 10001 and
  // 10002 played, 10002 with marks.
  frmEditList* Start() {
    // The window's event loop turns between two runs, as between two clicks.
    QCoreApplication::processEvents();
    MakeLibrary();
    core::Conn().OpenFile(Database());
    core::Conn().Execute("UPDATE song SET vote = 3 WHERE id IN ('10001', '10002')");
    core::Conn().Execute("UPDATE song SET TimeStart = '45000', TimeStop = '60000' WHERE id = '10002'");
    core::Conn().Close();
    return StartManager();
  }
  // Answers the boxes: the in-use box with Retry (once the other program
  // has let go) or Cancel, any other box by the first answer whose key its
  // text starts with (none: its first button).
  void Answer(const QString& inUseBox, bool retry, const std::map<QString, QString>& others = {}) {
    Answer(QStringList{inUseBox}, retry, others);
  }
  // The same for any of inUseBoxes; an in-use box of another text is
  // answered Cancel (the test then finds it asked).
  void Answer(const QStringList& inUseBoxes, bool retry, const std::map<QString, QString>& others = {}) {
    Script::Reset();
    Script::WhenAsked([this, inUseBoxes, retry, others](const Question& question) {
      if (!inUseBoxes.contains(question.prompt) && question.prompt.endsWith(InUseReason(Database())))
        return Script::Answer("Cancel");
      if (inUseBoxes.contains(question.prompt)) {
        windowTurnedBeforeBox = windowTurned;
        if (!retry) return Script::Answer("Cancel");
        holder->Release();
        EXPECT_TRUE(holder->Committed(60000)) << holder->Output().toStdString();
        return Script::Answer("Retry");
      }
      for (const auto& [start, answer] : others)
        if (question.prompt.startsWith(start)) return Script::Answer(answer);
    });
  }
  int Asked(const QString& prompt) const { return int(AskedPrompts().count(prompt)); }
  // Another program holds the library's write lock from now on (with
  // "BEGIN EXCLUSIVE" it keeps every reader out as well).
  void Hold(const QString& begin = "BEGIN IMMEDIATE") {
    holder = std::make_unique<WriteLockHolder>();
    ASSERT_TRUE(holder->StartHolding(Database(), begin)) << holder->Output().toStdString();
  }
  // Notes when the window's event loop turns next.
  void WatchTheWindow() {
    windowTurned = false;
    windowTurnedBeforeBox = false;
    QTimer::singleShot(0, [this] { windowTurned = true; });
  }

  std::unique_ptr<WriteLockHolder> holder;
  bool windowTurned = false;
  bool windowTurnedBeforeBox = false;
};

// Runs the callback in the middle of a statement of the manager's
// connection: the n-th time a row changes by the trigger event given
// ("DELETE ON album").
class WhenRowChanges {
 public:
  WhenRowChanges(const QString& event, int n, std::function<void()> callback)
      : n_(n), callback_(std::move(callback)) {
    sqlite3_create_function(core::Conn().Handle(), "row_changes", 0, SQLITE_UTF8, this, Call, nullptr, nullptr);
    core::Conn().Execute("CREATE TEMP TRIGGER row_changes AFTER " + event + " BEGIN SELECT row_changes(); END");
  }

 private:
  static void Call(sqlite3_context* context, int, sqlite3_value**) {
    auto* self = static_cast<WhenRowChanges*>(sqlite3_user_data(context));
    if (++self->calls_ == self->n_) self->callback_();
  }
  int n_;
  int calls_ = 0;
  std::function<void()> callback_;
};

// What a database browser does: begins a read transaction and keeps it.
bool BeginReading(WriteLockHolder& reader, const QString& database) {
  return reader.StartHolding(database, "BEGIN; SELECT count(*) FROM song");
}

struct HeldWrite {
  const char* name;
  // Opens what the write needs (before the other program holds the library).
  std::function<void(frmEditList*)> open;
  // The user's write.
  std::function<void(frmEditList*)> write;
  // Boxes other than the in-use one and their answers.
  std::map<QString, QString> answers;
  // What the library holds: the value read, as it was, as written.
  const char* stored;
  const char* before;
  const char* after;
  // What the window's list shows of that value.
  std::function<QString(frmEditList*)> shown;
  // For a write of many rows: the trigger event of its rows. It is also
  // run with the library free as it starts, and another program beginning
  // to read it at the n-th row the write changes by this event: after the
  // rows before it went, before the write ends.
  const char* midway = nullptr;
  int midwayRow = 0;
  // The song files (album id, file name) the write deletes once its rows
  // are written: every one still on disk after Cancel, none after Retry.
  std::vector<std::pair<const char*, const char*>> files = {};
};

manager::frmHotMusic* HotList() { return manager::frmHotMusic::IfLoaded(); }

void OpenHotList(frmEditList* w) {
  w->PanelCommand("M3(1)")->click();
  ASSERT_NE(HotList(), nullptr);
  HotList()->cmdStart->click();
  ASSERT_EQ(HotList()->grdMusic->ListCount(), 2);
}

// The most-played dialog: both rows ticked, their counts cleared.
void ClearBothCounts(frmEditList*) {
  HotList()->grdMusic->SetCellCheck(0, 1);
  HotList()->grdMusic->SetCellCheck(1, 1);
  HotList()->cmdEdit->click();
}

// The most-played dialog: every row ticked and deleted.
void DeleteAllTicked(frmEditList*) {
  HotList()->Check2->click();
  HotList()->cmdDel->click();
}

QString HotListRows(frmEditList*) { return QString::number(HotList()->grdMusic->ListCount()); }

manager::frmAlbumChangDrive* DriveDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<manager::frmAlbumChangDrive*>(top)) return dialog;
  return nullptr;
}

// The drive change dialog with every album listed and ticked, the target
// folder "/moved/".
void OpenDriveChange(frmEditList* w) {
  w->PanelCommand("M2(4)")->click();
  auto* dialog = DriveDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->cmdFind_Click();
  ASSERT_EQ(dialog->grdFind->ListCount(), 3);
  dialog->Check2->setChecked(true);
  dialog->Check2_Click();
  dialog->txtPathFile->setText("/moved/");
}

void MoveTicked(frmEditList*) { DriveDialog()->cmdSart_Click(); }

// How many albums the dialog's list shows under "/moved/".
QString ShownMoved(frmEditList*) {
  const auto& list = *DriveDialog()->grdFind;
  int moved = 0;
  for (int row = 0; row < list.ListCount(); ++row) moved += list.CellText(row, 3).startsWith("/moved/");
  return QString::number(moved);
}

// "1" when a row of the list has id in the column, else "0".
QString ListHolds(const platform::widgets::ListGrid& list, int column, const QString& id) {
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.CellText(row, column) == id) return "1";
  return "0";
}

const HeldWrite kWrites[] = {
    {"SongEdit",
     [](frmEditList*) {},
     [](frmEditList* w) {
       w->ShowEdit(0);
       auto* dialog = core::Forms::IfLoaded<manager::frmAddFileSub>();
       ASSERT_NE(dialog, nullptr);
       dialog->cboname->setEditText("ชื่อใหม่");
       dialog->cmdOK->click();
     },
     {},
     "SELECT name FROM song WHERE id = '10001'",
     "ยังรักกันอยู่ไหม",
     "ชื่อใหม่",
     [](frmEditList* w) { return w->grdList->CellText(0, 3); }},
    {"SongDelete",
     [](frmEditList* w) { w->grdList->SetSelectedRow(0); },
     [](frmEditList* w) { w->DelData(*w->grdList); },
     {{"คุณต้องการลบรายการ", "Yes"}, {"คุณต้องการลบไฟล์", "No"}},
     "SELECT count(*) FROM song WHERE id = '10001'",
     "1",
     "0",
     [](frmEditList* w) { return ListHolds(*w->grdList, 2, "10001"); }},
    {"AlbumChange",
     [](frmEditList*) {},
     [](frmEditList* w) {
       w->grdFind->SetSelectedRow(0);
       w->grdFind_DblClick();
       auto* album = core::Forms::IfLoaded<manager::frmAlbum>();
       ASSERT_NE(album, nullptr);
       album->txtNameAlbum->setEditText("อัลบั้มใหม่");
       album->cmdOK->click();
     },
     {},
     "SELECT nameAlbum FROM album WHERE id = '0001'",
     "ลูกทุ่งฮิต",
     "อัลบั้มใหม่",
     [](frmEditList* w) { return w->grdFind->CellText(0, 2); }},
    {"StartMark",
     [](frmEditList* w) {
       w->grdList->SetSelectedRow(1);
       w->grdList_Click();
       w->cmdControl_Click(1);  // open in the preview: the marks take its positions
     },
     [](frmEditList* w) {
       w->lblNumber->setText("12345");
       w->cmdStart_Click();
     },
     {},
     "SELECT TimeStart FROM song WHERE id = '10002'",
     "45000",
     "12345",
     [](frmEditList* w) {
       EXPECT_EQ(w->lblStart->text(), w->grdList->CellText(1, 8));
       return w->grdList->CellText(1, 8);
     }},
    {"MostPlayedReset",
     OpenHotList,
     ClearBothCounts,
     {{"คุณต้องการล้างผลคะแนนการร้อง", "Yes"}},
     "SELECT count(*) FROM song WHERE vote > 0",
     "2",
     "0",
     HotListRows,
     "UPDATE OF vote ON song",
     2},
    {"TickedDelete",
     OpenHotList,
     DeleteAllTicked,
     {{"คำเตือน", "Yes"}},
     "SELECT count(*) FROM song WHERE id IN ('10001', '10002')",
     "2",
     "0",
     HotListRows,
     "DELETE ON song",
     2,
     {{"0001", "a.mp3"}, {"0001", "b.mp3"}}},
    {"DriveChange",
     OpenDriveChange,
     MoveTicked,
     {{"การเปลี่ยนไดว์เสร็จสมบูรณ์", "OK"}},
     "SELECT count(*) FROM album WHERE pathFile LIKE '/moved/%'",
     "0",
     "3",
     ShownMoved,
     "UPDATE OF pathFile ON album",
     2},
};

class HeldWrites : public LibraryHeld, public ::testing::WithParamInterface<HeldWrite> {};

TEST_P(HeldWrites, OneThaiBoxRetryWritesOnceLetGoCancelWritesNothing) {
  const HeldWrite& write = GetParam();
  const QString inUseBox = "บันทึกการแก้ไขลงฐานข้อมูลรายการเพลงไม่ได้ เพราะ" + InUseReason(Database());
  // A program holding the library exclusively keeps the save's first read
  // out too: the box may come at that read, which may begin a save.
  const QString readOrSaveBox = "ยังอ่านหรือบันทึกฐานข้อมูลรายการเพลงไม่ได้ เพราะ" + InUseReason(Database());
  enum class Held { FromTheStart, ExclusivelyFromTheStart, ReadFromHalfway };
  struct Run {
    Held held;
    bool retry;
  };
  std::vector<Run> runs{{Held::FromTheStart, false},
                        {Held::FromTheStart, true},
                        {Held::ExclusivelyFromTheStart, false},
                        {Held::ExclusivelyFromTheStart, true}};
  if (write.midway) runs.insert(runs.end(), {{Held::ReadFromHalfway, false}, {Held::ReadFromHalfway, true}});
  for (const auto& [held, retry] : runs) {
    const bool halfway = held == Held::ReadFromHalfway;
    SCOPED_TRACE(std::string(halfway                                ? "read from halfway, "
                             : held == Held::ExclusivelyFromTheStart ? "held exclusively from the start, "
                                                                     : "held from the start, ") +
                 (retry ? "Retry" : "Cancel"));
    auto* w = Start();
    ASSERT_NE(w, nullptr);
    write.open(w);
    std::optional<WhenRowChanges> reader;
    if (halfway) {
      holder = std::make_unique<WriteLockHolder>();
      reader.emplace(write.midway, write.midwayRow, [this] { ASSERT_TRUE(BeginReading(*holder, Database())); });
    } else {
      Hold(held == Held::ExclusivelyFromTheStart ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
    }
    const QStringList inUseBoxes =
        held == Held::ExclusivelyFromTheStart ? QStringList{inUseBox, readOrSaveBox} : QStringList{inUseBox};
    Answer(inUseBoxes, retry, write.answers);
    WatchTheWindow();
    write.write(w);

    const auto isInUseBox = [&](const Question& q) { return inUseBoxes.contains(q.prompt); };
    EXPECT_EQ(std::count_if(Script::Asked().cbegin(), Script::Asked().cend(), isInUseBox), 1)
        << AskedPrompts().join("\n").toStdString();
    const auto box = std::find_if(Script::Asked().cbegin(), Script::Asked().cend(), isInUseBox);
    if (box != Script::Asked().cend()) {
      EXPECT_EQ(box->buttons, platform::ui::vbRetryCancel | platform::ui::vbExclamation);
    }
    EXPECT_TRUE(windowTurnedBeforeBox) << "the window did not answer while the write waited";
    for (const QString& prompt : AskedPrompts()) {
      EXPECT_FALSE(prompt.contains("Error Description")) << prompt.toStdString();
      // Cancel was the user's choice, not a refusal of the database.
      if (!retry) {
        EXPECT_FALSE(prompt.contains("ไม่ยอมให้แก้ไข")) << prompt.toStdString();
      }
    }
    if (holder->Holding()) {
      holder->Release();
      ASSERT_TRUE(holder->Committed(60000)) << holder->Output().toStdString();
    }
    const QString stored = Stored(write.stored);
    EXPECT_EQ(stored, retry ? write.after : write.before);
    if (write.shown) {
      EXPECT_EQ(write.shown(w), stored);
    }
    for (const auto& [album, name] : write.files) {
      const QString file = AlbumFolder(album) + "/" + name;
      EXPECT_EQ(QFile::exists(file), !retry) << file.toStdString();
    }

    // Over again for the other answer, from the fixture library.
    Script::Reset();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(top)) top->close();
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->unloadFrom();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Conn().Close();
    QFile::remove(Database());
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, HeldWrites, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<HeldWrite>& info) { return std::string(info.param.name); });

// Another program begins to read the library (a database browser's open
// read transaction) while the album delete is under way, its songs' rows
// deleted and its album row going: the delete cannot be written while the
// reader stays. Cancel leaves the album with all its songs in the library
// and the lists and every media file on disk; Retry, once the reader has
// let go, deletes the album whole and then its files.
TEST_F(LibraryHeld, AnAlbumDeleteMetHalfwayIsWrittenWholeOrNotAtAll) {
  const QString inUseBox = "บันทึกการแก้ไขลงฐานข้อมูลรายการเพลงไม่ได้ เพราะ" + InUseReason(Database());
  const QStringList files{AlbumFolder("0001") + "/a.mp3", AlbumFolder("0001") + "/b.mp3"};
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "Retry" : "Cancel");
    auto* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->grdFind->CellText(0, 6), "0001");
    const qint64 albums = Count("SELECT count(*) FROM album");
    const qint64 songs = Count("SELECT count(*) FROM song");
    const qint64 runs = Count("SELECT count(*) FROM runsong");
    ASSERT_EQ(Count("SELECT count(*) FROM song WHERE idAlbum = '0001'"), 2);

    holder = std::make_unique<WriteLockHolder>();
    Answer(inUseBox, retry, {{"การลบอัลบั้ม", "Yes"}, {"คุณต้องการลบไฟล์ในอัลบั้ม", "Yes"}});
    bool reading = false;
    WhenRowChanges reader("DELETE ON album", 1, [&] { reading = BeginReading(*holder, Database()); });
    w->grdFind->SetSelectedRow(0);
    w->PanelCommand("M2(3)")->click();

    EXPECT_TRUE(reading) << holder->Output().toStdString();
    EXPECT_EQ(Asked(inUseBox), 1) << AskedPrompts().join("\n").toStdString();
    for (const QString& prompt : AskedPrompts()) {
      EXPECT_FALSE(prompt.contains("Error Description")) << prompt.toStdString();
      // Cancel was the user's choice, not a refusal of the database.
      if (!retry) {
        EXPECT_FALSE(prompt.contains("ไม่ยอมให้แก้ไข")) << prompt.toStdString();
      }
    }
    if (holder->Holding()) {
      holder->Release();
      ASSERT_TRUE(holder->Committed(60000)) << holder->Output().toStdString();
    }
    if (retry) {
      EXPECT_EQ(Count("SELECT count(*) FROM album WHERE id = '0001'"), 0);
      EXPECT_EQ(Count("SELECT count(*) FROM song WHERE idAlbum = '0001'"), 0);
      EXPECT_EQ(ListHolds(*w->grdFind, 6, "0001"), "0");
      for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    } else {
      EXPECT_EQ(Count("SELECT count(*) FROM album"), albums);
      EXPECT_EQ(Count("SELECT count(*) FROM song"), songs);
      EXPECT_EQ(Count("SELECT count(*) FROM runsong"), runs);
      EXPECT_EQ(ListHolds(*w->grdFind, 6, "0001"), "1");
      EXPECT_EQ(Column(*w->grdList, 2), (QStringList{"10001", "10002"}));
      for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }

    Script::Reset();
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->unloadFrom();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Conn().Close();
    holder.reset();
    QFile::remove(Database());
  }
}

// The moment a compaction or a restore has written the library, before the
// manager opens it again, another program takes it with BEGIN EXCLUSIVE:
// the reopening asks as the start does, Retry opens it once let go, and
// the run's own box follows. No program-fault box.
TEST_F(LibraryHeld, TheReopeningAfterAReplacementAsksAsTheStartDoes) {
  const QString inUseBox = "เปิดฐานข้อมูลรายการเพลงไม่ได้ เพราะ" + InUseReason(Database());
  struct Run {
    const char* name;
    std::function<void(manager::frmDataBase*)> click;
    QString done;
  };
  const QString backup = home->file("backup.mdb");
  const Run runs[] = {
      {"compaction", [](manager::frmDataBase* d) { d->isButton1->click(); },
       "การกระชับและซ่อมแซมฐานข้อมูล เสร็จเรียบร้อย ! กรุณาเข้าใช้ระบบอีกครั้ง"},
      {"restore", [](manager::frmDataBase* d) { d->cmdReData->click(); },
       "การกู้ข้อมูลเสร็จเรียบร้อยระบบจะทำการเริ่มใหม่"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    auto* w = Start();
    ASSERT_NE(w, nullptr);
    if (!QFile::exists(backup)) {
      ASSERT_TRUE(QFile::copy(Database(), backup));
    }
    core::Conn().Execute("DELETE FROM song WHERE id = '10001'");
    w->PanelCommand("M5(1)")->click();
    auto* d = manager::frmDataBase::IfLoaded();
    ASSERT_NE(d, nullptr);

    holder = std::make_unique<WriteLockHolder>();
    Answer(inUseBox, true);
    Script::Answer("Yes");
    if (QString(run.name) == "restore") Script::Answer(backup);
    // The shell asks for the library as the run's last write ends (its
    // journal deleted, the lock about to go), and has it before the
    // manager begins to read it again.
    bool asked = false, held = false;
    {
      FileStepWatch watch("[Kk]araoke\\.mdb", [&](const QString& what, const QString& path) {
        if (!asked && what == "delete" && path.endsWith("-journal")) {
          asked = holder->BeginHolding(Database(), "BEGIN EXCLUSIVE");
        } else if (asked && !held && what == "read lock") {
          held = holder->Held();
        }
      }, true);
      run.click(d);
    }
    EXPECT_TRUE(held) << holder->Output().toStdString();
    EXPECT_EQ(Asked(inUseBox), 1) << AskedPrompts().join("\n").toStdString();
    EXPECT_EQ(AskedPrompts().last(), run.done);
    for (const QString& prompt : AskedPrompts()) {
      EXPECT_FALSE(prompt.contains("Error Description")) << prompt.toStdString();
    }
    ASSERT_TRUE(core::Conn().IsOpen());
    EXPECT_EQ(Count("SELECT count(*) FROM song"), QString(run.name) == "restore" ? 4 : 3);

    Script::Reset();
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (auto* main = frmEditList::IfLoaded()) main->unloadFrom();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Conn().Close();
    holder.reset();
    QFile::remove(Database());
  }
}

}  // namespace
}  // namespace tunora::test
