// The database location dialog driven as a user would, with scripted boxes.
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "core/Schema.h"
#include "core/frmPathDbMaster.h"
#include "core/mConfig.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"

using core::frmPathDbMaster;
using platform::ui::Script;

namespace {

const QString kTitle = QStringLiteral("Sorvane Tunora Player 1.011");

class PathDialog : public tunora::test::DataTest {
 protected:
  std::unique_ptr<frmPathDbMaster> Open() {
    return std::make_unique<frmPathDbMaster>([this] { ++restarts; }, [this] { ++ends; });
  }
  static QString Dbq() {
    return platform::registry::QueryString(platform::registry::Root::LocalMachine,
                                           "SOFTWARE\\ODBC\\ODBC.INI\\velmo", "DBQ")
        .value_or("<none>");
  }
  // The boxes asked since the last call, as "prompt|buttons|title".
  static QStringList Boxes() {
    QStringList boxes;
    for (const auto& q : Script::Asked())
      if (q.kind == "MsgBox") boxes << q.prompt + "|" + QString::number(q.buttons) + "|" + q.title;
    Script::Reset();
    return boxes;
  }
  QString StoredPath() const { return mConfig::read_ini("DataBase", "DataBasePath"); }

  int restarts = 0;
  int ends = 0;
};

}  // namespace

TEST_F(PathDialog, OpensOnTheProgramFolderFileAndRegistersIt) {
  const QString file = MakeSongDatabase();
  WriteDatabasePath("/gone/karaoke.mdb");
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), kTitle);
  EXPECT_EQ(dialog->TxtPath->text(), file);
  EXPECT_EQ(dialog->TxtPath->selectedText(), file);
  EXPECT_FALSE(dialog->cmdOk->isEnabled());
  EXPECT_EQ(Dbq(), file);  // registered before any test
  EXPECT_EQ(StoredPath(), "/gone/karaoke.mdb");
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PathDialog, WithoutAFileThereNothingIsRegistered) {
  auto dialog = Open();
  EXPECT_EQ(dialog->TxtPath->text(), home->file("karaoke.mdb"));
  EXPECT_EQ(Dbq(), "<none>");
}

TEST_F(PathDialog, PassingTestStoresTrimmedPathAndEnablesOk) {
  QDir(home->path()).mkdir("music");
  const QString file = MakeSongDatabase("music/karaoke.mdb");
  auto dialog = Open();
  dialog->TxtPath->setText("  " + file + "  ");
  dialog->cmdTestConnect->click();
  EXPECT_EQ(Boxes(), QStringList({QString::fromUtf8("สามารถติดต่อฐานข้อมูลได้") + "|64|" + kTitle}));
  EXPECT_EQ(StoredPath(), file);
  EXPECT_EQ(Dbq(), file);
  EXPECT_TRUE(dialog->cmdOk->isEnabled());
  EXPECT_FALSE(dialog->Conn2.IsOpen());  // closed after every test

  dialog->cmdOk->click();
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(dialog->isVisible());
}

// Every way a chosen file can fail, with the box the user sees; the setting
// and OK stay as they were.
TEST_F(PathDialog, FailedTestsShowTheirClassifiedBox) {
  const QString good = MakeSongDatabase("good.mdb", 300);
  const QByteArray goodBytes = home->read("good.mdb");
  home->write("text.mdb", "[DataBase]\r\n");
  home->write("truncated.mdb", goodBytes.left(goodBytes.size() / 2));
  QByteArray jet(2048, '\0');
  jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
  home->write("access.mdb", jet);
  QDir(home->path()).mkdir("folder.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(home->file("nosong.mdb"), core::schema::Format::Current));
  {
    platform::db::Connection c;
    c.OpenFile(home->file("nosong.mdb"));
    c.Execute("DROP TABLE song");
  }
  WriteDatabasePath("/kept/karaoke.mdb");

  const QString corrupt = QString::fromUtf8("ข้อมูลของท่านได้รับความเสียหาย ท่านต้องการเรียกคืนจากข้อมูลเก่าหรือไม่ ");
  const QString noFile = QString::fromUtf8("ไม่สามารถติดต่อกับฐานข้อมูลได้ กรุณาแจ้งผู้ดูแลระบบ");
  struct Case {
    const char* file;
    QString prompt;  // the start of the box's text
    int buttons;
    bool registered;  // the data source names the file afterwards
  };
  const Case cases[] = {
      {"missing.mdb", noFile, platform::ui::vbCritical, false},
      {"folder.mdb", noFile, platform::ui::vbCritical, false},
      {"text.mdb", "Not a song database: ", platform::ui::vbCritical, true},
      {"access.mdb", "Not a song database: ", platform::ui::vbCritical, true},
      {"truncated.mdb", corrupt, platform::ui::vbExclamation, true},
      {"nosong.mdb", "no such table: song", platform::ui::vbCritical, true},
  };
  auto dialog = Open();
  Boxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString dbqBefore = Dbq();
    dialog->TxtPath->setText(home->file(c.file));
    dialog->cmdTestConnect->click();
    const QStringList boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(c.prompt)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("|" + QString::number(c.buttons) + "|")) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains("corrupt") && c.prompt != corrupt);
    EXPECT_EQ(Dbq(), c.registered ? home->file(c.file) : dbqBefore);
    EXPECT_EQ(StoredPath(), "/kept/karaoke.mdb");
    EXPECT_FALSE(dialog->cmdOk->isEnabled());
    EXPECT_FALSE(dialog->Conn2.IsOpen());
  }
  // A missing file leaves the path selected for correcting.
  dialog->TxtPath->setText(home->file("missing.mdb"));
  dialog->cmdTestConnect->click();
  EXPECT_EQ(dialog->TxtPath->selectedText(), home->file("missing.mdb"));

  // Passing, then failing: OK stays, the setting keeps the path that passed.
  dialog->TxtPath->setText(good);
  dialog->cmdTestConnect->click();
  dialog->TxtPath->setText(home->file("text.mdb"));
  dialog->cmdTestConnect->click();
  EXPECT_TRUE(dialog->cmdOk->isEnabled());
  EXPECT_EQ(StoredPath(), good);
}

// A path that passes the test but cannot be kept in config.ini as it is: the
// user is told, OK stays disabled and the setting keeps the path it had (a
// mangled path would send the next start to a file that is not there).
TEST_F(PathDialog, PathThatCannotBeStoredKeepsOkDisabled) {
  struct Case {
    const char* name;
    QString folder;  // below the program folder, holding karaoke.mdb
    bool readOnlyConfig;
  };
  const Case cases[] = {
      {"read-only config.ini", "", true},
      {"character code page 874 lacks", QString::fromUtf8("Zoë"), false},
      {"longer than 255 characters", QString(120, u'd') + "/" + QString(120, u'e'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    QDir(home->path()).mkpath(c.folder.isEmpty() ? "." : c.folder);
    const QString file = MakeSongDatabase(c.folder.isEmpty() ? "karaoke.mdb" : c.folder + "/karaoke.mdb");
    WriteDatabasePath("/kept/karaoke.mdb");
    if (c.readOnlyConfig) {
      QFile config(home->file("config.ini"));
      // Qt sets the owner bits from the "user" flags too.
      ASSERT_TRUE(config.setPermissions(config.permissions() & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser)));
    }
    auto dialog = Open();
    dialog->TxtPath->setText(file);
    Boxes();
    dialog->cmdTestConnect->click();
    const QStringList boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("สามารถติดต่อฐานข้อมูลได้")));
    EXPECT_EQ(boxes[1], QString::fromUtf8("ไม่สามารถบันทึกตำแหน่งฐานข้อมูลลงในไฟล์ config.ini ได้\r\nอ้างอิง : ") + file +
                            "|48|" + kTitle);
    EXPECT_FALSE(dialog->cmdOk->isEnabled());
    EXPECT_EQ(StoredPath(), "/kept/karaoke.mdb");
    dialog.reset();
  }
}

// A registry store that cannot be written keeps the data source on the file
// it named before: the test must not pass on that other file.
TEST_F(PathDialog, RegistrationThatCannotBeStoredFailsTheTest) {
  QDir(home->path()).mkdir("old");
  QDir(home->path()).mkdir("new");
  const QString old = MakeSongDatabase("old/karaoke.mdb");
  const QString chosen = MakeSongDatabase("new/karaoke.mdb");
  WriteDatabasePath(old);
  ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::LocalMachine,
                                            "SOFTWARE\\ODBC\\ODBC.INI\\velmo", "DBQ", old));
  QFile store(home->registryFile());
  ASSERT_TRUE(store.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
  auto dialog = Open();
  Boxes();
  dialog->TxtPath->setText(chosen);
  dialog->cmdTestConnect->click();
  EXPECT_EQ(Boxes(), QStringList({QString::fromUtf8("ไม่สามารถติดต่อกับฐานข้อมูลได้ กรุณาแจ้งผู้ดูแลระบบ") + "|16|" + kTitle}));
  EXPECT_FALSE(dialog->cmdOk->isEnabled());
  EXPECT_EQ(StoredPath(), old);
  EXPECT_EQ(Dbq(), old);
  EXPECT_TRUE(LogText().contains("  modODBC.Register_Odbc=70 '  ")) << LogText().toStdString();
}

TEST_F(PathDialog, BrowseTestsThePickedFileAndCancelChangesNothing) {
  QDir(home->path()).mkdir("picked");
  const QString file = MakeSongDatabase("picked/karaoke.mdb");
  auto dialog = Open();
  const QString proposed = dialog->TxtPath->text();
  Script::Answer("cancel");
  dialog->cmdBrowse->click();
  EXPECT_EQ(dialog->TxtPath->text(), proposed);
  EXPECT_FALSE(dialog->cmdOk->isEnabled());
  const auto asked = Script::Asked();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_EQ(asked[0].kind, "Open");
  EXPECT_EQ(asked[0].prompt, "DataBase Tunora|karaoke.mdb");
  Script::Reset();

  Script::Answer(file);
  dialog->cmdBrowse->click();
  EXPECT_EQ(dialog->TxtPath->text(), file);
  EXPECT_TRUE(dialog->cmdOk->isEnabled());
  EXPECT_EQ(StoredPath(), file);
}

TEST_F(PathDialog, CancelAndCloseEndTheProgram) {
  auto dialog = Open();
  dialog->show();
  dialog->cmdCancle->click();
  EXPECT_EQ(ends, 1);
  dialog->close();
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(restarts, 0);
}

// The dialog's Thai captions have glyphs in the font it uses (no empty boxes).
// With TUNORA_SCREENSHOT_DIR set, the dialog is also saved there as a picture.
TEST_F(PathDialog, ThaiCaptionsHaveGlyphs) {
  auto dialog = Open();
  dialog->show();
  const QRawFont raw = QRawFont::fromFont(dialog->Label6->font(), QFontDatabase::Thai);
  ASSERT_TRUE(raw.isValid());
  for (const QChar ch : dialog->Label6->text() + dialog->cmdTestConnect->text() + dialog->cmdCancle->text()) {
    if (ch.isSpace()) continue;
    EXPECT_TRUE(raw.supportsCharacter(ch)) << std::hex << int(ch.unicode());
  }
  const QImage shot = dialog->grab().toImage();
  EXPECT_EQ(shot.size(), dialog->size() * shot.devicePixelRatio());
  if (qEnvironmentVariableIsSet("TUNORA_SCREENSHOT_DIR"))
    shot.save(qEnvironmentVariable("TUNORA_SCREENSHOT_DIR") + "/frmPathDbMaster.png");
  dialog->UnloadForm();
}
