#pragma once
// The slideshow's folder listing and its pictures, read and decoded on
// threads of their own, so that the window's thread never waits on a share
// or a disk that stops answering. Answers come back on the window's thread.
// A picture's bytes are read whole before it is decoded from memory.
// While a read in a folder has not answered, nothing more is asked of that
// folder: a picture asked meanwhile is skipped (the one on screen stays), so
// a folder that stopped answering holds one thread, and a picture that
// answers after kPictureAnswerMs is not shown. The program folder's own
// picture (title.jpg) never waits behind the slideshow's folder.
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/basic/BasicError.h"

namespace player {

class SlidePictures : public QObject {
 public:
  static constexpr qint64 kPictureAnswerMs = 3000;

  explicit SlidePictures(QObject* parent = nullptr);

  // The files of `folder` matching `patterns`, handed to `listed` once read
  // (a folder that is not there lists empty; one whose listing fails hands
  // the failure too). False when a read of that folder is still held.
  using Listed = std::function<void(const QStringList& names, const std::optional<platform::BasicError>& failure)>;
  bool List(const QString& folder, const QStringList& patterns, Listed listed);
  // The picture at `path`, handed to `shown` once read and decoded within
  // kPictureAnswerMs (not at all otherwise, nor for a file that is not a
  // picture). A file that answered in time with no picture goes to
  // `notShown` instead, saying whether the file was there. False when a read
  // of its folder is still held.
  bool Read(const QString& path, std::function<void(const QImage& picture)> shown,
            std::function<void(bool there)> notShown = {});
  // Whether a read of `folder` has not answered yet.
  bool Held(const QString& folder) const { return held_.contains(FolderKey(folder)); }
  // Whether any read has not answered yet.
  bool Busy() const { return !held_.isEmpty(); }

 private:
  static QString FolderKey(const QString& folder);
  // `work` run aside, `answer` given its result here, the folder held meanwhile.
  // False when the folder is held or no thread could be started.
  template <class Result>
  bool Aside(const QString& folder, std::function<Result()> work, std::function<void(Result)> answer);
  QSet<QString> held_;
};

}  // namespace player
