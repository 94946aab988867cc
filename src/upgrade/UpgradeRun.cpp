#include "upgrade/UpgradeRun.h"

#include <QFileInfo>
#include <filesystem>

#include "core/WriteRefusalText.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/ui/Ui.h"
#include "upgrade/SourceCheck.h"
#include "upgrade/TargetReplacement.h"
#include "upgrade/Texts.h"
#include "upgrade/UpgradedCopy.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace ui = platform::ui;

namespace {

bool IsSameFile(const QString& a, const QString& b) {
  std::error_code error;
  return std::filesystem::equivalent(QFileInfo(a).filesystemAbsoluteFilePath(),
                                     QFileInfo(b).filesystemAbsoluteFilePath(), error) &&
         !error;
}

}  // namespace

UpgradeRun::UpgradeRun(QWidget* owner, QObject* parent) : QObject(parent), owner_(owner) {}

UpgradeRun::~UpgradeRun() = default;

UpgradeRun::Outcome UpgradeRun::cmdT_Click(const QString& sourceText, const QString& targetText) {
  copy_.reset();
  try {
    return runSteps(sourceText, targetText);
  } catch (const std::exception&) {
    // Every step reports its own failures; whatever else goes wrong stops the
    // run as a failed copy, before the data source is touched.
  }
  copy_.reset();
  box(text::CopyFailed, ui::vbCritical, text::ErrorTitle);
  return Outcome::CopyFailed;
}

UpgradeRun::Outcome UpgradeRun::runSteps(const QString& sourceText, const QString& targetText) {
  const QString sourcePath = sourceText.trimmed();
  const QString targetPath = targetText.trimmed();
  backupPath_.clear();

  if (sourcePath.isEmpty() || targetPath.isEmpty()) {
    box(text::NoPaths, ui::vbCritical, text::ErrorTitle);
    emit sourceFocusRequested();
    return Outcome::MissingPath;
  }
  if (targetPath == sourcePath) {
    box(text::SamePlace, ui::vbCritical, text::ErrorTitle);
    return Outcome::SamePath;
  }
  platform::FileSystem& files = platform::fso();
  if (!files.FileExists(sourcePath)) {
    box(text::SourceMissing, ui::vbCritical, text::ErrorTitle);
    return Outcome::SourceMissing;
  }
  // The names as they are on disk (Karaoke.mdb finds karaoke.mdb), in the
  // disk's letters also where it ignores case: the target keeps its name.
  const QString source = platform::pathcase::AsOnDisk(files.Resolve(sourcePath));
  const QString target = platform::pathcase::AsOnDisk(files.Resolve(targetPath));

  // Nothing is asked or touched for a file the upgrade cannot take.
  switch (CheckSource(source)) {
    case SourceFormat::AccessJet:
      box(text::AccessJetSource, ui::vbCritical, text::ErrorTitle);
      return Outcome::AccessJetSource;
    case SourceFormat::NotSongDatabase:
      box(text::NotSongDatabase, ui::vbCritical, text::ErrorTitle);
      return Outcome::NotSongDatabase;
    case SourceFormat::Damaged:
      box(text::DamagedSource(source), ui::vbCritical, text::ErrorTitle);
      return Outcome::DamagedSource;
    case SourceFormat::CurrentFormat:
      setStatus(text::SchemaFailed);
      box(status_, ui::vbInformation, text::ConfirmTitle);
      return Outcome::AlreadyCurrent;
    case SourceFormat::OlderFormat: break;
  }

  if (box(text::AreYouSure, ui::vbYesNo | ui::vbExclamation, text::ConfirmTitle) != ui::vbYes)
    return Outcome::Declined;

  if (!copyFileData(source, target)) {
    box(WithCause(text::CopyFailed, target), ui::vbCritical, text::ErrorTitle);
    return Outcome::CopyFailed;
  }
  if (!CREATEVrRecSum()) {
    const QString failed = WithCause(text::SchemaFailed, target);
    copy_.reset();
    setStatus(text::SchemaFailed);
    box(failed, ui::vbInformation, text::ConfirmTitle);
    return Outcome::SchemaFailed;
  }
  if (!installUpgradedCopy(target)) {
    box(WithCause(text::CopyFailed, target), ui::vbCritical, text::ErrorTitle);
    return Outcome::CopyFailed;
  }
  setStatus(text::Copied);

  if (!modODBC::SetKaraokeDsn(target)) {
    box(text::RegistrationFailed, ui::vbCritical, text::ErrorTitle);
    return Outcome::RegistrationFailed;
  }
  if (!modODBC::OpenKaraokeConnection()) return Outcome::ConnectionFailed;

  setStatus(text::Done);
  box(status_, ui::vbInformation, text::ConfirmTitle);
  return Outcome::Done;
}

QString UpgradeRun::WithCause(const QString& failure, const QString& target) const {
  const platform::WriteRefusal refusal = platform::fso().WhyCannotWrite(target);
  const QString cause = refusal != platform::WriteRefusal::None
                            ? core::CannotWriteReason(refusal, target)
                            : core::FailureCause(platform::BasicError(errorNumber_, error_), target);
  if (cause.isEmpty()) return failure;
  return failure + QStringLiteral("\rเพราะ") + cause;
}

bool UpgradeRun::copyFileData(const QString& source, const QString& target) {
  copy_.reset();
  error_.clear();
  errorNumber_ = 0;
  if (IsSameFile(source, target)) return false;  // a copy onto itself would only destroy it
  // A target this user cannot write (write-protected, another user's, in a
  // folder without write, on a read-only disk) stays as it is, and nothing
  // is made beside it (the owner-write bit checked here, so root sees it too).
  if (platform::fso().WhyCannotWrite(target) != platform::WriteRefusal::None) return false;
  auto copy = std::make_unique<UpgradedCopy>(target);
  if (!copy->Build(source)) {
    error_ = copy->error();
    return false;
  }
  copy_ = std::move(copy);
  return true;
}

bool UpgradeRun::CREATEVrRecSum() {
  if (!copy_) return false;
  if (!copy_->AddMarkColumns()) {
    error_ = copy_->error();
    return false;
  }
  setStatus(text::CreatingColumns);
  return true;
}

bool UpgradeRun::installUpgradedCopy(const QString& target) {
  if (!copy_) return false;
  // This program's own connection from an earlier run must not hold the file.
  platform::db::Connection& conn = modODBC::Conn();
  const QString reopen = conn.IsOpen() && IsSameFile(conn.FilePath(), target) ? conn.FilePath() : QString();
  if (!reopen.isEmpty()) conn.Close();

  const ReplacementResult result = InstallOverTarget(copy_->path(), target);
  copy_.reset();  // written into the target, moved there, or of no more use
  error_ = result.error;
  errorNumber_ = result.number;
  if (result.ok) {
    backupPath_ = result.backupPath;
    return true;
  }
  if (!reopen.isEmpty()) {
    try {
      conn.OpenFile(reopen);
    } catch (const std::exception&) {
      // It stays closed; the next run's connection step opens it again.
    }
  }
  return false;
}

void UpgradeRun::setStatus(const QString& text) {
  status_ = text;
  emit statusChanged(text);
}

int UpgradeRun::box(const QString& prompt, int buttons, const QString& title) {
  return ui::MsgBox(prompt, buttons, title, owner_);
}

}  // namespace upgrade
