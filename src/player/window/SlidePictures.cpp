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

bool SlidePictures::Read(const QString& path, std::function<void(const QImage& picture)> shown) {
  using Answer = std::pair<QImage, qint64>;
  auto since = std::make_shared<QElapsedTimer>();
  since->start();
  return Aside<Answer>(
      QFileInfo(path).path(),
      [path, since] {
        // The bytes first, then the picture from memory: Qt's picture
        // readers look at a file under a lock of the whole program, which a
        // read the share holds would keep from the window's own pictures.
        QImage picture;
        QFile file(path);
        if (platform::fso().FileExists(path) && file.open(QIODevice::ReadOnly)) picture.loadFromData(file.readAll());
        return Answer{picture, since->elapsed()};
      },
      [shown = std::move(shown)](Answer answer) {
        if (answer.first.isNull() || answer.second > kPictureAnswerMs) return;
        shown(answer.first);
      });
}

}  // namespace player
