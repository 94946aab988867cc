// The registry of forms: load if not loaded, only if loaded, unload by name;
// and the modal show whose continuation runs once the window closes.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/Forms.h"
#include "core/ModalShow.h"

namespace core::test {
namespace {

// Runs the deferred deletes of unloaded forms.
void Flush() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

class frmCounting : public QWidget {
  Q_OBJECT
 public:
  static inline int loads = 0;
  static inline int unloads = 0;
  void Form_Load() {
    ++loads;
    // A load that touches its own form finds it loaded (no second instance).
    selfDuringLoad = core::Forms::IfLoaded<frmCounting>();
  }
  void Form_Unload() { ++unloads; }
  frmCounting* selfDuringLoad = nullptr;
};

class frmPlain : public QWidget {
  Q_OBJECT
};

TEST(Forms, LoadCreatesOnceAndIfLoadedNeverCreates) {
  frmCounting::loads = frmCounting::unloads = 0;
  EXPECT_EQ(core::Forms::IfLoaded<frmCounting>(), nullptr);
  EXPECT_FALSE(core::Forms::IsLoaded("frmCounting"));

  frmCounting* first = core::Forms::Load<frmCounting>();
  EXPECT_EQ(first->selfDuringLoad, first);
  EXPECT_EQ(core::Forms::Load<frmCounting>(), first);
  EXPECT_EQ(core::Forms::IfLoaded<frmCounting>(), first);
  EXPECT_EQ(frmCounting::loads, 1);
  EXPECT_TRUE(core::Forms::Loaded().contains("frmCounting"));

  core::Forms::Unload("frmCounting");
  EXPECT_EQ(frmCounting::unloads, 1);
  EXPECT_EQ(core::Forms::IfLoaded<frmCounting>(), nullptr);
  // Unloading what is not loaded does nothing (and loads nothing).
  core::Forms::Unload("frmCounting");
  core::Forms::Unload("frmExportMusic");
  EXPECT_EQ(frmCounting::unloads, 1);
  EXPECT_FALSE(core::Forms::IsLoaded("frmExportMusic"));

  frmCounting* second = core::Forms::Load<frmCounting>();
  EXPECT_EQ(frmCounting::loads, 2);
  EXPECT_EQ(second->selfDuringLoad, second);
  core::Forms::UnloadAll();
  Flush();
  EXPECT_TRUE(core::Forms::Loaded().isEmpty());
}

TEST(Forms, FormDeletedElsewhereCountsAsNotLoaded) {
  frmPlain* plain = core::Forms::Load<frmPlain>();
  delete plain;
  EXPECT_EQ(core::Forms::IfLoaded<frmPlain>(), nullptr);
  EXPECT_NE(core::Forms::Load<frmPlain>(), nullptr);
  core::Forms::UnloadAll();
  Flush();
}

TEST(ShowModal, ContinuationRunsOnceAtTheFirstCloseOrWhenTheWindowGoes) {
  QWidget owner;
  auto* window = new QWidget;
  int closes = 0;
  core::ShowModal(window, &owner, [&closes] { ++closes; });
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(closes, 0);
  window->hide();
  EXPECT_EQ(closes, 1);
  // Shown again without a continuation and then deleted: nothing runs twice.
  window->show();
  window->hide();
  delete window;
  Flush();
  EXPECT_EQ(closes, 1);

  auto* deleted = new QWidget;
  core::ShowModal(deleted, nullptr, [&closes] { ++closes; });
  delete deleted;
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace core::test

#include "FormsTest.moc"
