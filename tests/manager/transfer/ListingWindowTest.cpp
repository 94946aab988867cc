/*
 * Tests for the import listing window, each opened through Open(), which points the stored
 * song-folder setting at the fixture's "cd" folder before loading the window. The first test
 * stores the window's options through WriteKey and reads them back. The second asks for a new
 * listing while a listing check is still yielding to the event loop. The third feeds the folder
 * picker a missing folder, a plain file and an unreadable folder. Every test deletes the loaded
 * window in TearDown, so each Open builds it anew from the stored settings.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "core/mConfig.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

using manager::transfer::frmAddFileAuto;
using tunora::test::ImportTest;
namespace ui = platform::ui;

class ListingWindowTest : public ImportTest {
 protected:
  void TearDown() override {
    // Deleting here means the next test's Load builds a fresh window from the settings rather than
    // reusing this one.
    if (auto* window = frmAddFileAuto::IfLoaded()) delete window;
    ImportTest::TearDown();
  }
  frmAddFileAuto* Open() {
    // The setting has to be saved before Load, because loading lists the stored folder straight
    // away.
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                    home->file(QStringLiteral("cd")));
    return frmAddFileAuto::Load();
  }
};

TEST_F(ListingWindowTest, AddfileIsStoredInCodePage874InTheTableOrderAndComesBack) {
  OpenLibrary();
  QDir().mkpath(home->file(QStringLiteral("cd")));
  frmAddFileAuto* w = Open();
  // With no Addfile section, the check box, the separator text and the slider at 0 are the
  // defaults that loading leaves.
  EXPECT_FALSE(w->chkCutWord->isChecked());  // nothing stored yet
  EXPECT_EQ(w->cboChar->currentText(), QStringLiteral("ขีด (-)"));
  EXPECT_EQ(w->ctSlide1->value(), 0);
  w->chkCutWord->setChecked(true);
  w->cboCutWord->setCurrentIndex(1);
  w->cboChar->setEditText(QStringLiteral("ช่องว่าง"));
  w->ctSlide1->setValue(4);
  // WriteKey stores the four controls under the Addfile section.
  w->WriteKey();

  const QByteArray ini = home->read(QStringLiteral("config.ini"));
  const QByteArray expected = QByteArray("[Addfile]\r\nchkCutWord=1\r\ncboCutWord=1\r\ncboChar=") +
                              platform::cp874::Encode(QStringLiteral("ช่องว่าง")) + "\r\nValumeSound=4\r\n";
  // The keys must be contiguous, in the order chkCutWord, cboCutWord, cboChar, ValumeSound, with
  // CRLF endings, and the combo text must be in code page 874 bytes.
  EXPECT_TRUE(ini.contains(expected)) << ini.toStdString();

  // A new window reads the section back, so every control must show the value written above.
  delete w;
  w = Open();
  EXPECT_TRUE(w->chkCutWord->isChecked());
  EXPECT_EQ(w->cboCutWord->currentIndex(), 1);
  EXPECT_EQ(w->cboChar->currentText(), QStringLiteral("ช่องว่าง"));
  EXPECT_EQ(w->ctSlide1->value(), 4);
  // The first show-file option is expected to be checked after a reload, since no stored key sets
  // it.
  EXPECT_TRUE(w->OptShowFile[0]->isChecked());

  // A stored order that names no entry is reported; the later keys keep the load's values.
  mConfig::write_ini(QStringLiteral("Addfile"), QStringLiteral("cboCutWord"), QStringLiteral("2"));
  // cboCutWord=2 names no entry, so loading logs a LoadData fault and stops. cboChar and
  // ValumeSound then stay at their defaults and do not take the stored text and 4.
  delete w;
  w = Open();
  EXPECT_TRUE(Log().contains(QStringLiteral("frmAddFileAuto.LoadData"))) << Log().toStdString();
  EXPECT_EQ(w->cboChar->currentText(), QStringLiteral("ขีด (-)"));
  EXPECT_EQ(w->ctSlide1->value(), 0);
}

TEST_F(ListingWindowTest, AListingAskedForDuringTheNotYetSavedCheckStopsItThenRuns) {
  OpenLibrary();
  // The names run song00 to song39 because the field is two digits padded with zeros, so sorted
  // order matches the numbering checked below.
  for (int i = 0; i < 40; ++i) PutSource(QStringLiteral("song%1-artist.mp3").arg(i, 2, 10, QLatin1Char('0')), 10);
  frmAddFileAuto* w = Open();
  ASSERT_EQ(w->grdMusic->ListCount(), 40);
  // While the check yields, the user chooses "all files" (and then the filter again).
  int yields = 0;
  QTimer clicker;
  // A zero-interval timer only ticks while the event loop runs, that is, while the click below is
  // yielding inside its check. The fifth tick lands mid-check.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (++yields == 5) w->OptShowFile[0]->click();
  });
  clicker.start(0);
  w->OptShowFile[1]->click();
  // Stopped before the checks so that no later tick clicks again.
  clicker.stop();
  EXPECT_EQ(w->grdMusic->ListCount(), 40);
  EXPECT_EQ(w->Label16->text(), QStringLiteral("พบระบเบียนจำนวน : 40 ระเบียน"));
  // Column 3 holds the name part before the "-artist" suffix, and the rows keep source order from
  // song00 to song39.
  EXPECT_EQ(w->grdMusic->CellText(0, 3), QStringLiteral("song00"));
  EXPECT_EQ(w->grdMusic->CellText(39, 3), QStringLiteral("song39"));
}

TEST_F(ListingWindowTest, UnreadableVanishedOrFileSourcesChangeNothingButTheText) {
  OpenLibrary();
  PutSource(QStringLiteral("a-b.mp3"), 10);
  // A plain file named like a song, used below as a folder answer that the picker must refuse.
  home->write(QStringLiteral("plain.mp3"), "x");
  QDir().mkpath(home->file(QStringLiteral("locked")));
  frmAddFileAuto* w = Open();
  ASSERT_EQ(w->grdMusic->ListCount(), 1);

  // A vanished folder and a file are refused before anything changes.
  for (const QString& bad : {home->file(QStringLiteral("gone")), home->file(QStringLiteral("plain.mp3"))}) {
    // Scripts the folder picker's reply for the click that follows.
    ui::Script::Answer(bad);
    w->cmdpathFile_Click();
    // The shown path stays on "cd" and the single row is kept, so the refusal happens before the
    // listing is touched.
    EXPECT_EQ(w->txtPathFile->text(), home->file(QStringLiteral("cd")));
    EXPECT_EQ(w->grdMusic->ListCount(), 1);
  }
  // A folder the disk will not read: said so in Thai (not as a program
  // fault to report), and the panel stays on the folder it shows (source,
  // destination, album, rows).
  const QString source = w->txtPathFile->text();
  const QString destination = w->txtPathFileDis->text();
  const QString albumName = w->txtNameAlbum->currentText();
  const QString albumId = w->txtidAlbum->text();
  // Listing fails with a permission error only for paths matching "/locked". Every other call goes
  // to the real disk.
  platform::FaultyFileSystem faulty;
  faulty.Fail(QStringLiteral("ListFiles"), QStringLiteral("/locked"), platform::err::PermissionDenied);
  platform::SetFileSystem(&faulty);
  // Clears earlier answers and asked prompts, so Asked() holds only this click's dialogs.
  ui::Script::Reset();
  ui::Script::Answer(home->file(QStringLiteral("locked")));
  // The second answer dismisses the message box that the unreadable folder brings up.
  ui::Script::Answer(QStringLiteral("OK"));
  w->cmdpathFile_Click();
  // Restored before the checks so that later reads use the real disk.
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(w->txtPathFile->text(), source);
  EXPECT_EQ(w->txtPathFileDis->text(), destination);
  EXPECT_EQ(w->txtNameAlbum->currentText(), albumName);
  EXPECT_EQ(w->txtidAlbum->text(), albumId);
  EXPECT_EQ(w->grdMusic->ListCount(), 1);
  QStringList boxes;
  for (const auto& q : ui::Script::Asked())
    if (q.kind == QStringLiteral("MsgBox")) boxes << q.prompt;
  // Exactly one message box: the read failure, with no extra fault report.
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0], QStringLiteral("ไม่สามารถอ่านโฟลเดอร์ :\r\r") + home->file(QStringLiteral("locked")) +
                          QStringLiteral("\r\rไม่มีสิทธิ์อ่านโฟลเดอร์นี้ กรุณาตรวจสอบสิทธิ์การเข้าถึง หรือเลือกโฟลเดอร์อื่น"));
  EXPECT_EQ(ui::Script::Asked().last().buttons, ui::vbExclamation);
  // The raw error text must not reach the log.
  EXPECT_FALSE(Log().contains(QStringLiteral("Permission denied"))) << Log().toStdString();
  // The stored folder setting is still "cd", so a failed pick is never saved.
  EXPECT_EQ(platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                           QStringLiteral("pathFileSong")),
            home->file(QStringLiteral("cd")));
}

}  // namespace
