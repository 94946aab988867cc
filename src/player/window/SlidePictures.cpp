/*
 * Runs folder listings and picture reads on threads of their own through RunAside, with at most
 * one read per folder at a time. Aside marks a folder as held under its cleaned path once a thread
 * starts, and frees it when the answer comes back. List and Read therefore refuse a folder that is
 * still busy. Read also drops any answer that comes back later than kPictureAnswerMs.
 */
#include "player/window/SlidePictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <memory>

#include "platform/aside/AsideWork.h"
#include "platform/fso/Fso.h"

namespace player {

SlidePictures::SlidePictures(QObject* parent) : QObject(parent) {}

// Paths that differ only in spelling, such as "pics/" and "pics/./", both clean to "pics", so they
// hold each other; an empty folder counts as ".".
QString SlidePictures::FolderKey(const QString& folder) {
  QString key = QDir::cleanPath(folder);
  return key.isEmpty() ? QStringLiteral(".") : key;
}

template <class Result>
bool SlidePictures::Aside(const QString& folder, std::function<Result()> work, std::function<void(Result)> answer) {
  const QString key = FolderKey(folder);
  if (held_.contains(key)) return false;
  const bool started = platform::RunAside<Result>(
      this, platform::AsideWork::kNoLimit, std::move(work),
      [this, key, answer = std::move(answer)](std::optional<Result> result) {
        if (!result) return;  // no thread: never held
        held_.remove(key);
        answer(std::move(*result));
      });
  // The folder is held only when a thread really started; a failed start leaves it free and
  // returns false.
  if (started) held_.insert(key);
  return started;
}

bool SlidePictures::List(const QString& folder, const QStringList& patterns, Listed listed) {
  using Answer = std::pair<QStringList, std::optional<platform::BasicError>>;
  return Aside<Answer>(
      folder,
      [folder, patterns] {
        Answer answer;
        try {
          if (platform::fso().FolderExists(folder)) answer.first = platform::fso().ListFiles(folder, patterns);
        } catch (const platform::BasicError& error) {
          answer.second = error;
        }
        return answer;
      },
      [listed = std::move(listed)](Answer answer) { listed(answer.first, answer.second); });
}

bool SlidePictures::Read(const QString& path, std::function<void(const QImage& picture)> shown,
                         std::function<void(bool there)> notShown) {
  struct Answer {
    QImage picture;
    qint64 elapsed = 0;
    bool there = false;
  };
  // The clock starts here, before a thread is asked for, so time spent waiting for a thread counts
  // too; it is shared so that the worker can read it.
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  return Aside<Answer>(
      QFileInfo(path).path(),
      [path, since] {
        // The bytes first, then the picture from memory: Qt's picture
        // readers look at a file under a lock of the whole program, which a
        // read the share holds would keep from the window's own pictures.
        Answer answer;
        QFile file(path);
        answer.there = platform::fso().FileExists(path);
        if (answer.there && file.open(QIODevice::ReadOnly)) answer.picture.loadFromData(file.readAll());
        answer.elapsed = since->elapsed();
        return answer;
      },
      [shown = std::move(shown), notShown = std::move(notShown)](Answer answer) {
        // A late answer is dropped whole and reaches neither shown nor notShown: a read answering
        // at 3200 ms against the 3000 ms limit shows nothing, and the picture on screen stays.
        if (answer.elapsed > kPictureAnswerMs) return;
        if (!answer.picture.isNull())
          shown(answer.picture);
        else if (notShown)
          notShown(answer.there);
      });
}

}  // namespace player
