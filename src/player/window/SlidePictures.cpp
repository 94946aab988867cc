#include "player/window/SlidePictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <memory>
#include <thread>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace player {

SlidePictures::SlidePictures(QObject* parent) : QObject(parent) {}

QString SlidePictures::FolderKey(const QString& folder) {
  QString key = QDir::cleanPath(folder);
  return key.isEmpty() ? QStringLiteral(".") : key;
}

template <class Result>
bool SlidePictures::Aside(const QString& folder, std::function<Result()> work, std::function<void(Result)> answer) {
  const QString key = FolderKey(folder);
  if (held_.contains(key)) return false;
  QPointer<SlidePictures> self(this);
  // Shared, so that whichever thread lets go last frees it; `answer` runs
  // and is dropped on the window's thread only.
  auto asked = std::make_shared<std::function<void(Result)>>(std::move(answer));
  std::thread reader;
  if (!platform::TryStartThread(reader, [self, key, work = std::move(work), asked]() mutable {
        Result result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, asked, result = std::move(result)]() mutable {
              if (!self) return;
              self->held_.remove(key);
              (*asked)(std::move(result));
            },
            Qt::QueuedConnection);
      }))
    return false;
  held_.insert(key);
  reader.detach();
  return true;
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
        if (answer.elapsed > kPictureAnswerMs) return;
        if (!answer.picture.isNull())
          shown(answer.picture);
        else if (notShown)
          notShown(answer.there);
      });
}

}  // namespace player
