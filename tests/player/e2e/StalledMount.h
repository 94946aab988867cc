#pragma once
// A share or a disk that stops answering, for the end-to-end tests: a FUSE
// folder (tunora-stallfs) whose reads of a file, looks at it, or listings of
// a folder, do not answer until the test lets them go, and the albums that
// live there.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tunora::test {

// The FUSE folder: SOURCE seen at MOUNT, stalling as asked ("--stall-read",
// "--stall-stat" or "--stall-list", each followed by a name). It is let go
// and unmounted lazily when the object goes, whatever happened.
class StalledMount {
 public:
  StalledMount(const QString& source, const QString& mount, const QStringList& stalls);
  ~StalledMount();
  StalledMount(const StalledMount&) = delete;
  StalledMount& operator=(const StalledMount&) = delete;
  bool ready() const { return ready_; }
  // Every stalled call answers from now on.
  void LetGo();
  // Whether a call has stalled yet.
  bool Stalled();

 private:
  QString mount_;
  QProcess fs_;
  QByteArray said_;
  bool ready_ = false;
};

// An album more of one song in the library of the program folder `home`:
// its folder `folder`, its song `songId` with the file `file`.
void AddAlbum(const QString& home, const QString& albumId, const QString& folder, const QString& songId,
              const QString& file);

}  // namespace tunora::test
