// The control bar's settings launchers: the two picture dialogs (the
// slideshow re-read afterwards) and the desktop's sound tools, found on the
// PATH as stand-in programs.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "player/queue/frmBarMusicControl.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"
#include "settings/frmSetPicVote.h"
#include "settings/frmSettingPic.h"

namespace player::test {
namespace {

// Fixture that writes executable shell scripts into a temporary bin folder that tests put on PATH.
// TearDown puts back the PATH captured when the fixture was built, because the tests overwrite it
// with qputenv.
class BarLaunchersTest : public PlayerFixture {
 protected:
  // A stand-in program on a private PATH that records its arguments.
  QString StandIn(const QString& name) {
    const QString script = bin.filePath(name);
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes its arguments to <script>.started. The file existing shows the program
    // ran, and its text shows the arguments, so a call with "sound" leaves a file that holds
    // "sound".
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.started'\n").arg(script).toUtf8());
    f.close();
    // Without the owner-execute bit the PATH lookup could not run the script.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script + ".started";
  }
  static QByteArray Started(const QString& marker) {
    // Polls at most 100 times, 20 ms apart, about two seconds, because the launched program runs
    // on its own. A marker that never appears returns "(not started)", which then shows up in the
    // failed comparison.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QTest::qWait(20);
    QFile f(marker);
    if (!f.open(QIODevice::ReadOnly)) return "(not started)";
    return f.readAll().trimmed();
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    PlayerFixture::TearDown();
  }
  QTemporaryDir bin;
  // Read when the fixture is built, before any test changes PATH.
  QByteArray oldPath = qgetenv("PATH");
};

TEST_F(BarLaunchersTest, SlideshowDialogOwnedByTheBarThenThePlayerReadsTheFolderAgain) {
  home->write("Slides/one.jpg", "x");
  home->write("Slides/two.gif", "x");
  home->write("Picture/shipped.jpg", "x");
  mConfig::write_ini("display", "PathPicSlide", home->file("Slides/"));
  frmMain* main = StartPlayer();
  WaitForSlides(main);
  ASSERT_EQ(main->File1, QStringList({"one.jpg", "two.gif"}));
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  EXPECT_EQ(bar->cdmSettingPic->text(), "ภาพสไลด์");

  bar->cdmSettingPic->click();
  auto* dialog = bar->findChild<settings::frmSettingPic*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  dialog->isButton1_Click();  // "ยกเลิกภาพ": no folder stored
  dialog->cmdCancle->click();
  Flush();

  // After the clear and Cancel, the stored slideshow folder is empty.
  EXPECT_EQ(mConfig::read_ini("display", "PathPicSlide"), "");
  // The player falls back to its Picture folder, never the working folder.
  EXPECT_EQ(main->File1Path, mConfig::PathPicSlide());
  WaitForSlides(main);
  EXPECT_EQ(main->File1, QStringList({"shipped.jpg"}));
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(BarLaunchersTest, ScorePictureDialogHasNoOwner) {
  StartPlayer();
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  EXPECT_EQ(bar->isButton2->text(), "พื้นหลังคะแนน");
  bar->isButton2->click();
  settings::frmSetPicVote* dialog = nullptr;
  // The score dialog has no parent, so it is searched for among the top-level widgets. The last
  // visible match is kept.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<settings::frmSetPicVote*>(w); d && d->isVisible()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  dialog->cmdCancle->click();
  Flush();
}

TEST_F(BarLaunchersTest, SoundToolsStartTheStandInsOrFailSilentlyAndLoggedAsTheButtonsSay) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  EXPECT_EQ(bar->cmdSetValume->text(), "ค่าเสียง...");
  EXPECT_EQ(bar->isButton1->text(), "ขั้นสูง...");

  // No program at all: the mixer button does nothing, silently; the sound
  // settings button logs its failure.
  qputenv("PATH", "/nonexistent");
  bar->cmdSetValume->click();
  EXPECT_EQ(LogText().toStdString(), "");
  bar->isButton1->click();
  EXPECT_TRUE(LogText().contains("frmBarMusicControl.isButton1_Click=53")) << LogText().toStdString();

  const QString mixer = StandIn("pavucontrol");
  const QString settings = StandIn("gnome-control-center");
  // The scripts are written first, then PATH is narrowed to the temporary folder, so only they can
  // be found.
  qputenv("PATH", bin.path().toLocal8Bit());
  bar->cmdSetValume->click();
  bar->isButton1->click();
  // The mixer is started without arguments, so its marker file is empty. The settings tool gets
  // "sound".
  EXPECT_EQ(Started(mixer), QByteArray(""));
  EXPECT_EQ(Started(settings), QByteArray("sound"));
}

TEST_F(BarLaunchersTest, TheExpandedBarShowsEveryNewButtonInsideItsPanel) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  bar->show();
  bar->ctButton1_Click();  // expand
  const QList<QWidget*> buttons = {bar->cmdOpenPlaylist, bar->cmdSavePlaylist, bar->cdmSettingPic,
                                   bar->isButton2,      bar->cmdSetValume,    bar->isButton1};
  for (QWidget* button : buttons) {
    SCOPED_TRACE(button->objectName().toStdString());
    // Maps the button's top-left corner into bar coordinates. This checks buttons nested inside a
    // panel against the whole bar, as well as against their direct parent on the next check.
    const QRect inBar(button->mapTo(bar, QPoint(0, 0)), button->size());
    EXPECT_TRUE(bar->rect().contains(inBar));
    EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    EXPECT_TRUE(button->isVisible());
  }
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  // The screenshot is saved only when TUNORA_SCREENSHOT_DIR is set, so an ordinary run writes no
  // file.
  if (!dir.isEmpty()) bar->grab().save(dir + "/bar-expanded.png");
}

}  // namespace
}  // namespace player::test
