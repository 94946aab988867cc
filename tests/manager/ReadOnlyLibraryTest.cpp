// A library the user cannot write, through the windows: the system refuses
// writes to the database file (EACCES), to its folder (EACCES: no journal,
// no temporary file), or to the whole disk (EROFS). Compaction, restore,
// import and a ticked delete each show one Thai box naming the cause and
// change nothing; a backup into a writable folder is made and one box says
// why config.ini cannot remember its place. No program-fault box, no log.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/mConfig.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmHotMusic.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

const QString kWarning = QStringLiteral(
    "คำเตือน ! การดำเนินการต่อไปนี้จะทำให้ข้อมูลไฟล์ที่เลือกศูนย์หาย\r"
    " คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?");
const QString kRestoreQuestion =
    QStringLiteral("หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกู้ข้อมูล! \r\rคุณต้องการกู้ข้อมูลใช่หรือไม่?");
const QString kCompactQuestion = QStringLiteral(
    "หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกระชับฐานข้อมูล! \r\rคุณต้องการกระชับฐานข้อมูลใช่หรือไม่?");

struct Refusal {
  const char* name;
  int error;  // what access() answers where the rule matches
  // Whether the rule matches a path, given the program folder.
  std::function<bool(const QString& home, const QString& path)> matches;
  // The reason a box gives for a file of the program folder.
  std::function<QString(const QString& home, const QString& file)> reason;
};

const Refusal kRefusals[] = {
    {"FileRefusesThisUser", EACCES,
     [](const QString& home, const QString& path) {
       return path == home + "/Karaoke.mdb" || path == home + "/config.ini";
     },
     [](const QString&, const QString& file) { return "ผู้ใช้นี้ไม่มีสิทธิ์เขียนไฟล์ " + file; }},
    {"FolderTakesNoFile", EACCES, [](const QString& home, const QString& path) { return path == home; },
     [](const QString& home, const QString&) {
       return "โฟลเดอร์ " + home + " ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)";
     }},
    {"ReadOnlyDisk", EROFS,
     [](const QString& home, const QString& path) { return path == home || path.startsWith(home + "/"); },
     [](const QString&, const QString& file) { return "ดิสก์ที่เก็บไฟล์ " + file + " เป็นแบบอ่านได้อย่างเดียว"; }},
};

class ReadOnlyLibrary : public ManagerTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  void TearDown() override {
    if (auto* window = manager::transfer::frmAddFileAuto::IfLoaded()) delete window;
    ManagerTest::TearDown();
  }
  QString Database() const { return home->file("Karaoke.mdb"); }
  QString Reason(const QString& file) const { return GetParam().reason(home->path(), file); }
  QString LibraryRefusal(const QString& action) const {
    return action + "ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ" + Reason(Database());
  }
  // The library with two played songs, a source folder for the import, and
  // the refusal in force before the manager starts.
  manager::frmEditList* Start() {
    MakeLibrary();
    core::Conn().OpenFile(Database());
    core::Conn().Execute("UPDATE song SET vote = 3 WHERE id IN ('10001', '30001')");
    core::Conn().Close();
    home->write("cd/เพลงใหม่-นักร้อง.mp3", QByteArray(64, 'x'));
    platform::registry::SaveSetting("karaoke", "File", "pathFileSong", home->file("cd"));
    const Refusal refusal = GetParam();
    const QString folder = home->path();
    faulty.Clear();
    faulty.Fail(platform::FaultyFileSystem::Rule{
        "WriteAccess", [refusal, folder](const QString& path) { return refusal.matches(folder, path); },
        refusal.error});
    platform::SetFileSystem(&faulty);
    return StartManager();
  }
  void Answer(std::initializer_list<const char*> answers) {
    Script::Reset();
    for (const char* answer : answers) Script::Answer(answer);
  }
  static platform::FaultyFileSystem faulty;  // outlives the windows, which TearDown closes
};

platform::FaultyFileSystem ReadOnlyLibrary::faulty;

TEST_P(ReadOnlyLibrary, EachWindowSaysWhyInOneThaiBoxAndChangesNothing) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(core::Conn().IsReadOnly());
  const QByteArray before = home->read("Karaoke.mdb");

  // A ticked delete: one refusal, then the count; no row tried.
  w->PanelCommand("M3(1)")->click();
  auto* hot = manager::frmHotMusic::IfLoaded();
  ASSERT_NE(hot, nullptr);
  hot->cmdStart->click();
  ASSERT_EQ(hot->grdMusic->ListCount(), 2);
  hot->Check2->click();
  Answer({"Yes", "OK", "OK"});
  hot->cmdDel->click();
  EXPECT_EQ(AskedPrompts(),
            (QStringList{kWarning, LibraryRefusal("ลบรายการ"),
                         "ลบรายการได้ 0 รายการ\rลบไม่ได้ 2 รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ"}));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  hot->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Compaction and restore: one refusal after the question, the file as it was.
  w->PanelCommand("M5(1)")->click();
  auto* d = manager::frmDataBase::IfLoaded();
  ASSERT_NE(d, nullptr);
  Answer({"Yes", "OK"});
  d->isButton1->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion, LibraryRefusal("กระชับฐานข้อมูล") + " ฐานข้อมูลเดิมยังคงอยู่"}));
  EXPECT_EQ(Script::Asked().value(1).buttons, platform::ui::vbExclamation);
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);
  Answer({"Yes", "OK"});
  d->cmdReData->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kRestoreQuestion, LibraryRefusal("กู้ข้อมูล") + " ฐานข้อมูลเดิมยังคงอยู่"}));
  EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
  EXPECT_FALSE(QDir(home->file("karaoke_backup")).exists());

  // A backup into a writable folder is made; config.ini cannot remember it,
  // for the reason the system gives, not for characters of its name.
  QTemporaryDir elsewhere;
  const QByteArray config = home->read("config.ini");
  Script::Reset();
  Script::Answer(elsewhere.path());
  Script::Answer("OK");
  Script::Answer("OK");
  d->cmdBackUp->click();
  const QString today = elsewhere.path() + "/karaoke_backup/" +
                        QDate::currentDate().toString("'STK_'MM_dd_yyyy'.mdb'");
  EXPECT_TRUE(QFile::exists(today)) << today.toStdString();
  ASSERT_EQ(AskedPrompts().size(), 3);
  EXPECT_EQ(AskedPrompts()[1], "ไม่สามารถจำตำแหน่ง " + elsewhere.path() +
                                   "/karaoke_backup ไว้ใน config.ini ได้ (ไฟล์ตั้งค่าเขียนไม่ได้ เพราะ" +
                                   Reason(home->file("config.ini")) +
                                   ") การกู้ข้อมูลครั้งต่อไปจะไม่เริ่มที่โฟลเดอร์นี้");
  EXPECT_EQ(AskedPrompts()[2], "สำรองไฟล์ " + today + " เสร็จสมบูรณ์ ");
  EXPECT_EQ(home->read("config.ini"), config);
  d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The import: one refusal before anything is written.
  Script::Reset();
  auto* import = manager::transfer::frmAddFileAuto::Load();
  ASSERT_NE(import, nullptr);
  ASSERT_EQ(import->grdMusic->ListCount(), 1);
  EXPECT_EQ(AskedPrompts(), QStringList{});  // opening it asks nothing
  import->txtNameAlbum->setEditText("ใหม่");
  import->grdMusic->SetCellCheck(0, 1);
  Answer({"OK"});
  import->cmdOK_Click();
  EXPECT_EQ(AskedPrompts(),
            QStringList{LibraryRefusal("บันทึกเพลงเข้าฐานข้อมูล") + " ไม่มีไฟล์หรือรายการใดถูกเปลี่ยน"});

  EXPECT_EQ(home->read("Karaoke.mdb"), before);
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);
  EXPECT_EQ(Count("SELECT count(*) FROM album"), 3);
  EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(Causes, ReadOnlyLibrary, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tunora::test
