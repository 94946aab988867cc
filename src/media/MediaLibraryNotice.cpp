/*
 * Shows the missing-media-library box at most once per run, using a static flag. When an
 * application exists, the box is deferred to the event loop.
 */
#include "media/MediaLibraryNotice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/Flavour.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"

namespace media {
namespace {

bool& told() {
  static bool shown = false;
  return shown;
}

void ShowBox(const QString& library, QWidget* owner) {
  platform::ui::MsgBox(MediaLibraryNotice::Text(library), platform::ui::vbExclamation, core::ProgramTitle(), owner);
}

}  // namespace

QString MediaLibraryNotice::Text(const QString& library) {
  return QStringLiteral("ไม่สามารถเล่นเพลงได้ เพราะไม่พบไลบรารี %1 (หรือไลบรารีไม่สมบูรณ์)\r\n"
                        "กรุณาติดตั้งแพ็กเกจ libmpv2")
      .arg(library);
}

void MediaLibraryNotice::AfterRefusedOpen(QWidget* parent) {
  if (told()) return;
  QString library;
  // When media can play, the flag stays unset, so a later refusal can still bring up the box.
  if (platform::mci::CanPlayMedia(&library)) return;
  told() = true;
  // A guarded pointer, so a window closed before the queued box runs is not used as the owner.
  QPointer<QWidget> owner = parent ? parent->window() : nullptr;
  if (!QCoreApplication::instance()) {
    ShowBox(library, owner);
    return;
  }
  QTimer::singleShot(0, QCoreApplication::instance(), [library, owner] { ShowBox(library, owner); });
}

void MediaLibraryNotice::ForgetForTests() { told() = false; }

}  // namespace media
