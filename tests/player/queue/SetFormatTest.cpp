// The control bar's "รูปแบบ": the appearance dialog opens modal over the bar,
// and once it has gone, however it was closed, the queue list, the hit list
// and the overlay show what it stored.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"
#include "settings/ColourSwatch.h"
#include "settings/FontControls.h"
#include "settings/frmSettingGrd_Main.h"

namespace player::test {
namespace {

using settings::FontControls;
using settings::frmSettingGrd_Main;

class SetFormatTest : public PlayerFixture {
 protected:
  // Opens the dialog from the bar and makes one choice in each frame.
  frmSettingGrd_Main* OpenAndChoose(frmBarMusicControl* bar) {
    bar->cmdSetFormat->click();
    // The dialog is looked up as a child of the bar, so a null here means the button opened none
    // under the bar; returning null lets each test's ASSERT_NE report that instead of crashing on
    // the choices below.
    auto* dialog = bar->findChild<frmSettingGrd_Main*>();
    if (!dialog) return nullptr;
    dialog->left->chkStyle[FontControls::Italic]->click();
    // Setting the index from code does not emit the combo's activated signal, which Qt sends only
    // for a user's pick, so the next step emits it by hand to run the dialog's handler as a real
    // choice would.
    dialog->left->cboFontsScreen->setCurrentIndex(dialog->left->cboFontsScreen->findText("Norasi"));
    emit dialog->left->cboFontsScreen->activated(dialog->left->cboFontsScreen->currentIndex());
    // The answer is set before the click so the colour prompt that cmdForeColor raises takes it;
    // #ff8000 is the QColor(255, 128, 0) that ExpectStoredLook expects on both lists.
    platform::ui::Script::Answer("#ff8000");
    dialog->cmdForeColor->click();
    // The left frame's choices (italic, Norasi, #ff8000) are checked on the two list grids, the
    // right frame's (underline, #00ff00) on the overlay labels.
    dialog->right->chkStyle[FontControls::Underline]->click();
    platform::ui::Script::Answer("#00ff00");
    dialog->cmdHcolor2->click();
    return dialog;
  }

  void ExpectStoredLook() {
    // IfLoaded's results are dereferenced unchecked, so this helper is only reached after
    // StartPlayer has loaded the queue, hit and overlay forms.
    for (platform::widgets::ListGrid* grid :
         {core::Forms::IfLoaded<frmPlayList>()->grdplaylist, core::Forms::IfLoaded<frmPlayListHit>()->grdplaylist}) {
      EXPECT_TRUE(grid->font().italic());
      EXPECT_EQ(grid->font().family(), "Norasi");
      EXPECT_EQ(grid->ForeColor(), QColor(255, 128, 0));
    }
    auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
    for (const char* name : {"lblKey", "lblSong", "lblKey2", "lblSong2"})
      EXPECT_TRUE(overlay->findChild<QLabel*>(name)->font().underline()) << name;
    // #00ff00, answered before the cmdHcolor2 click, shows as the song label's text colour.
    EXPECT_EQ(overlay->lblSong->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  }
};

TEST_F(SetFormatTest, ClosedFromTheTitleBarTheListsAndOverlayTakeTheStoredLook) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  frmSettingGrd_Main* dialog = OpenAndChoose(bar);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(dialog->parentWidget(), bar);
  // Nothing is re-applied while the dialog is open.
  EXPECT_FALSE(core::Forms::IfLoaded<frmPlayList>()->grdplaylist->font().italic());
  EXPECT_FALSE(main->Command1->hasFocus());
  dialog->close();  // the close box
  // Flush lets the deferred close and deletion run, so the dialog is no longer a child of the bar
  // and the stored look has been applied.
  Flush();
  EXPECT_EQ(bar->findChild<frmSettingGrd_Main*>(), nullptr);
  ExpectStoredLook();
  EXPECT_TRUE(main->Command1->hasFocus());
  // The italic pick is written to config.ini under settingGrid_Main, not only to the widgets.
  EXPECT_EQ(Ini("settingGrid_Main", "Italic"), "1");
  // An empty log means closing and re-applying wrote no error.
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(SetFormatTest, ClosedWithItsButtonTheListsAndOverlayTakeTheStoredLook) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  frmSettingGrd_Main* dialog = OpenAndChoose(bar);
  ASSERT_NE(dialog, nullptr);
  // The dialog's own button must leave the same result as the close box in the test above.
  dialog->cmdCancle->click();
  Flush();
  ExpectStoredLook();
  EXPECT_TRUE(main->Command1->hasFocus());
  EXPECT_EQ(LogText().toStdString(), "");
}

// What the user sees: both frames with Thai captions and samples.
TEST_F(SetFormatTest, DialogScreenshotShowsThaiText) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  bar->cmdSetFormat->click();
  auto* dialog = bar->findChild<frmSettingGrd_Main*>();
  ASSERT_NE(dialog, nullptr);
  // The grab renders the dialog as shown; the same image is saved only when TUNORA_SCREENSHOT_DIR
  // is set, and is always scanned for ink below.
  const QImage image = dialog->grab().toImage();
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    image.save(dir + "/appearance-dialog.png");
  }
  // The samples carry ink of their text colour on the grey back.
  auto inkOf = [&](QLabel* label, const QColor& colour) {
    // The label's geometry is in its parent's coordinates; adding where the parent's origin lies
    // inside the dialog turns it into pixel coordinates of the grabbed image.
    const QRect area = label->geometry().translated(label->parentWidget()->mapTo(dialog, QPoint(0, 0)));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (QColor(image.pixel(x, y)) == colour) ++ink;
    return ink;
  };
  // The buttons hold their colour as a stored value, turned into a QColor by FromVbColor before
  // comparing pixels.
  const QColor left = platform::window::FromVbColor(dialog->cmdForeColor->Colour());
  const QColor song = platform::window::FromVbColor(dialog->cmdHcolor2->Colour());
  EXPECT_GT(inkOf(dialog->lblShow, left), 100);
  EXPECT_GT(inkOf(dialog->lblShow4, song), 50);
  dialog->close();
  Flush();
}

}  // namespace
}  // namespace player::test
