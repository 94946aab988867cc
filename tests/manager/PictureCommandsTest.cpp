// The manager's settings panel opens the player's picture dialogs: M6(1) the
// slideshow folder, M6(3) the score picture, each modal without an owner and
// only after the preview's media channel is closed; what they store lands in
// the manager's own config.ini.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/widgets/PictureButton.h"
#include "platform/ui/Ui.h"
#include "settings/frmSetPicVote.h"
#include "settings/frmSettingPic.h"

namespace tunora::test {
namespace {

class ManagerPictureCommands : public ManagerTest {
 protected:
  // Clicks a command and returns the dialog it showed, with the media
  // commands sent before it appeared.
  template <class Dialog>
  Dialog* Open(manager::frmEditList* w, const QString& command, QStringList* commandsWhenShown) {
    struct ShowSpy : QObject {
      QStringList* seen = nullptr;
      platform::mci::RecordingBackend* media = nullptr;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<Dialog*>(o)) *seen = media->commands;
        return false;
      }
    } spy;
    spy.seen = commandsWhenShown;
    spy.media = media;
    qApp->installEventFilter(&spy);
    QTest::mouseClick(w->Mmenu[5], Qt::LeftButton);
    w->PanelCommand(command)->click();
    qApp->removeEventFilter(&spy);
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<Dialog*>(top); d && d->isVisible()) return d;
    return nullptr;
  }
};

TEST_F(ManagerPictureCommands, SlideshowAndScorePictureOpenModallyAfterThePreviewIsClosed) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);

  media->commands.clear();
  QStringList commands;
  auto* slide = Open<settings::frmSettingPic>(w, "M6(1)", &commands);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->parentWidget(), nullptr);
  EXPECT_EQ(slide->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(slide->windowTitle(), "Sorvane Tunora 1.011");
  EXPECT_EQ(commands, QStringList{"close KOVELTA"});
  platform::ui::Script::Answer(home->path());
  slide->cmdFind_Click();
  EXPECT_EQ(mConfig::read_ini("display", "PathPicSlide"), home->path() + "/");
  slide->cmdCancle->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  media->commands.clear();
  commands.clear();
  auto* vote = Open<settings::frmSetPicVote>(w, "M6(3)", &commands);
  ASSERT_NE(vote, nullptr);
  EXPECT_EQ(vote->parentWidget(), nullptr);
  EXPECT_EQ(vote->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(commands, QStringList{"close KOVELTA"});
  vote->cmdCancle->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Log().toStdString(), "");
}

}  // namespace
}  // namespace tunora::test
