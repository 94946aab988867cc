#pragma once
// A fresh program folder (TUNORA_HOME) and registry store (TUNORA_REGISTRY)
// for one test; the previous values come back when it goes out of scope.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tunora::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  QString path() const { return dir_.path(); }
  // path() + "/" + name
  QString file(const QString& name) const;
  QString registryFile() const;

  // Writes bytes to a file below the folder (creating folders); returns its path.
  QString write(const QString& name, const QByteArray& bytes) const;
  QByteArray read(const QString& name) const;

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
  QByteArray oldRegistry_;
};

}  // namespace tunora::test
