#pragma once
// One press of the upgrade window's start button, without the window: checks
// the two paths and the source, asks, builds the upgraded copy beside the
// target, puts it in place of the target (keeping the old one in
// karaoke_backup/), registers "velmo" for it and opens the program's
// connection. Every message goes through platform::ui; the status line and
// the focus request leave as signals for the window to show.
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace upgrade {

class UpgradedCopy;

class UpgradeRun : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    MissingPath,         // a box was empty
    SamePath,            // both boxes hold one text
    SourceMissing,       // no file at the source path
    AccessJetSource,     // an Access/Jet file: refused, nothing changed
    NotSongDatabase,     // no song database: refused, nothing changed
    DamagedSource,       // a damaged file: refused, nothing changed
    AlreadyCurrent,      // the source has the columns already: refused, nothing changed
    Declined,            // the user answered No
    CopyFailed,          // the copy or the replacement failed: target unchanged
    SchemaFailed,        // the columns could not be added: target unchanged
    RegistrationFailed,  // the target is upgraded; "velmo" could not be pointed at it
    ConnectionFailed,    // the target is upgraded and registered; it does not open
    Done,
  };

  explicit UpgradeRun(QWidget* owner = nullptr, QObject* parent = nullptr);
  ~UpgradeRun() override;

  // The run for the texts of the two boxes (trimmed here).
  Outcome cmdT_Click(const QString& sourceText, const QString& targetText);

  // Copies the source database into the upgraded copy beside the target;
  // false when they are one file (also through "./" or a link), when the
  // target cannot be written (FileSystem::WhyCannotWrite), its folder is
  // missing or the source cannot be read.
  bool copyFileData(const QString& source, const QString& target);
  // Adds the two mark columns to the upgraded copy; on success the status
  // line shows "ดำเนินการสร้างตาราง song ....".
  bool CREATEVrRecSum();
  // Keeps the old target in karaoke_backup/ and writes the upgraded copy into
  // the target; false while another program has the target open.
  bool installUpgradedCopy(const QString& target);

  QString status() const { return status_; }
  // The kept old target of the last run, "" when it had none.
  QString backupPath() const { return backupPath_; }

 signals:
  void statusChanged(const QString& text);
  void sourceFocusRequested();

 private:
  Outcome runSteps(const QString& sourceText, const QString& targetText);
  void setStatus(const QString& text);
  int box(const QString& prompt, int buttons, const QString& title);
  // failure, then "\rเพราะ" and the cause in Thai when the system names one:
  // the target, its folder or its disk refuses writes (not its owner, no
  // write in the folder, a read-only disk), the disk is full, another
  // program has the target open.
  QString WithCause(const QString& failure, const QString& target) const;

  QWidget* owner_;
  QString status_;
  QString backupPath_;
  // What the last failed step said (its error text), "" after a success.
  QString error_;
  // Its run-time number where the step raised one (61 a full disk), else 0.
  long errorNumber_ = 0;
  std::unique_ptr<UpgradedCopy> copy_;
};

}  // namespace upgrade
