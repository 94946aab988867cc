#pragma once
// The upgraded database while it is being built: a temporary file beside the
// target that receives the source's content rebuilt (VACUUM INTO) and
// then the two mark columns, before anything touches the target. The file
// (when it was not moved into place) is removed when the object goes; while
// it exists, the object holds the copy's own lock, so that another run can
// tell a copy in use from one a killed run left behind.
#include <QString>

#include "platform/db/DatabaseLock.h"

namespace upgrade {

class UpgradedCopy {
 public:
  explicit UpgradedCopy(const QString& targetPath);
  ~UpgradedCopy();
  UpgradedCopy(const UpgradedCopy&) = delete;
  UpgradedCopy& operator=(const UpgradedCopy&) = delete;

  // Copies the source database into a new temporary file in the target's
  // folder; false when the folder is missing or the source cannot be read.
  bool Build(const QString& sourcePath);
  // Adds TimeStart and TimeStop (text of at most 50 characters, no value in the
  // existing rows) to table song, both or neither, with the search indexes
  // and every song's title sort key in the same transaction, dropping what
  // it holds of the change log earlier releases kept; false when song is
  // missing or already has either column.
  bool AddMarkColumns();

  // Removes the copies (".<target name>.upgrade-XXXXXX", their journals and
  // lock files) that runs killed earlier left beside the target; a copy whose
  // own lock another run holds stays. The caller holds the target's
  // exclusive lock.
  static void RemoveLeftovers(const QString& targetPath);

  QString path() const { return path_; }
  QString error() const { return error_; }
  void Discard();

 private:
  QString targetPath_;
  QString path_;
  QString error_;
  platform::db::DatabaseLock lock_;
};

}  // namespace upgrade
