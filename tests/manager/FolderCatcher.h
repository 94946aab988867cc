#pragma once
// Stands in for the desktop's file manager in the export tests: receives the
// folders a window hands to it (QDesktopServices' URL handler for "file").
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tunora::test {

class FolderCatcher : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { folders << url.toLocalFile(); }

 public:
  QStringList folders;
};

}  // namespace tunora::test
