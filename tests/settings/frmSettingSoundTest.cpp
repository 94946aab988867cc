// The sound-effect slot dialog: slots in section FX, browsing, previews.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"
#include "settings/frmSettingSound.h"
#include "support/TempHome.h"

namespace {

using settings::frmSettingSound;

class SettingSound : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    platform::ui::Script::Enable();
    platform::ui::Script::Reset();
    // RunState is static and outlives each dialog, as the last test shows, so it is cleared here
    // to keep tests independent.
    frmSettingSound::RunState() = {};
    cheer = home.write("fx/cheer.wav", "x");
    // Only slots 2 and 12 get files; every other slot stays empty, which the empty-slot test
    // relies on.
    mConfig::write_ini("FX", "2", cheer);
    mConfig::write_ini("FX", "12", home.write("fx/top.wav", "x"));
  }
  tunora::test::TempHome home;
  QString cheer;
};

// The title follows the flavour in force when the dialog is built, so the Manager dialog is
// constructed only after the switch.
TEST_F(SettingSound, LoadShowsEverySlotsPathAndTheProgramTitle) {
  frmSettingSound dialog;
  EXPECT_EQ(dialog.windowTitle(), "Sorvane Tunora Player 1.011");
  EXPECT_EQ(dialog.lblPath[2]->text(), cheer);
  EXPECT_EQ(dialog.lblPath[0]->text(), QString());
  EXPECT_EQ(dialog.lblT[0]->text(), "Ctrl + F1");
  // Slot labels run from index 0 to 16; these are the first and the last.
  EXPECT_EQ(dialog.lblT[16]->text(), "<  65");
  core::SetFlavour(core::Flavour::Manager);
  frmSettingSound manager;
  EXPECT_EQ(manager.windowTitle(), "Sorvane Tunora 1.011");
}

TEST_F(SettingSound, BrowseStoresTheChosenFileAndCancelKeepsTheOldOne) {
  frmSettingSound dialog;
  const QString chosen = home.write("fx/new.mp3", "x");
  // The scripted answer is queued before the click and is consumed by the file prompt that
  // cmdFind_Click opens.
  platform::ui::Script::Answer(chosen);
  dialog.cmdFind_Click(5);
  EXPECT_EQ(dialog.lblPath[5]->text(), chosen);
  EXPECT_EQ(mConfig::read_ini("FX", "5"), chosen);
  ASSERT_FALSE(platform::ui::Script::Asked().isEmpty());
  EXPECT_EQ(platform::ui::Script::Asked().last().prompt, "Media file|*.wma;*.mp3;*.wmv;*.wav");
  // After a cancelled prompt, both the label and the stored INI value for slot 2 must be
  // unchanged.
  platform::ui::Script::Answer("cancel");
  dialog.cmdFind_Click(2);
  EXPECT_EQ(dialog.lblPath[2]->text(), cheer);
  EXPECT_EQ(mConfig::read_ini("FX", "2"), cheer);
}

TEST_F(SettingSound, CtrlFKeysAndAltPreviewTheirSlots) {
  frmSettingSound dialog;
  // Ctrl+F3 is slot 2, counting Ctrl+F1 as slot 0.
  QTest::keyPress(&dialog, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(dialog.PreviewedFile(), cheer);
  EXPECT_TRUE(frmSettingSound::IsGreen(dialog.lblT[2]));
  EXPECT_EQ(frmSettingSound::RunState().currentSlot, 2);
  // A filled slot lights only while its key is held; the release also clears keyPreview.
  QTest::keyRelease(&dialog, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_FALSE(frmSettingSound::IsGreen(dialog.lblT[2]));
  EXPECT_EQ(frmSettingSound::RunState().keyPreview, 0);

  // Alt previews slot 12 and makes it the current slot.
  QTest::keyPress(&dialog, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(dialog.PreviewedFile(), home.file("fx/top.wav"));
  EXPECT_EQ(frmSettingSound::RunState().currentSlot, 12);
  QTest::keyRelease(&dialog, Qt::Key_Alt, Qt::NoModifier);

  const QString before = dialog.PreviewedFile();
  QTest::keyClick(&dialog, Qt::Key_F5);  // without Ctrl: nothing
  EXPECT_EQ(dialog.PreviewedFile(), before);
  EXPECT_EQ(frmSettingSound::RunState().currentSlot, 12);
}

TEST_F(SettingSound, EmptySlotTurnsGreenAndStaysGreenAfterTheKey) {
  frmSettingSound dialog;
  QTest::keyPress(&dialog, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(frmSettingSound::IsGreen(dialog.lblT[0]));
  EXPECT_TRUE(dialog.PreviewedFile().isEmpty());
  QTest::keyRelease(&dialog, Qt::Key_F1, Qt::ControlModifier);
  // Unlike slot 2, an empty slot keeps its green label after the key is released.
  EXPECT_TRUE(frmSettingSound::IsGreen(dialog.lblT[0]));
}

TEST_F(SettingSound, LabelClicksArmPlayAndToggle) {
  frmSettingSound dialog;
  // Right after start the current slot is 0 with the toggle off: arm only.
  dialog.lblT_Click(0);
  EXPECT_FALSE(frmSettingSound::IsGreen(dialog.lblT[0]));
  EXPECT_EQ(frmSettingSound::RunState().labelToggle, -1);
  // Another row plays at once.
  dialog.lblT_Click(2);
  EXPECT_TRUE(frmSettingSound::IsGreen(dialog.lblT[2]));
  EXPECT_EQ(dialog.PreviewedFile(), cheer);
  // Second click on it turns it grey, the third plays again.
  dialog.lblT_Click(2);
  EXPECT_FALSE(frmSettingSound::IsGreen(dialog.lblT[2]));
  dialog.lblT_Click(2);
  EXPECT_TRUE(frmSettingSound::IsGreen(dialog.lblT[2]));
}

TEST_F(SettingSound, StateOutlivesTheDialogAndCloseWorks) {
  {
    frmSettingSound dialog;
    dialog.lblT_Click(4);
    // cmdCancle_Click closes the dialog with Accepted as its result.
    dialog.cmdCancle_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The dialog is gone, but the static state still holds slot 4 from the label click.
  EXPECT_EQ(frmSettingSound::RunState().currentSlot, 4);
}

}  // namespace
