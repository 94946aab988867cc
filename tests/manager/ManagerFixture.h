#pragma once
// A program folder with a small Thai song library in Karaoke.mdb (three
// albums, four songs, real files for some of them), the manager's flavour,
// scripted message boxes and a recording media channel; StartManager runs
// the manager's start-up on it.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "platform/mci/RecordingBackend.h"
#include "support/TempHome.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace platform::widgets {
class ListGrid;
}
namespace manager {
class frmEditList;
}

namespace tunora::test {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the song database file (named as given) with the fixture library.
  void MakeLibrary(const QString& fileName = QStringLiteral("Karaoke.mdb"));
  // Creates an empty song database.
  void MakeEmptyLibrary();
  // Runs the manager's start-up; returns its main window.
  manager::frmEditList* StartManager();

  QString AlbumFolder(const QString& id) const;
  QString Log() const;
  QStringList AskedPrompts() const;
  qint64 Count(const QString& sql) const;
  // Column cells of every row of a grid.
  static QStringList Column(const platform::widgets::ListGrid& grid, int column);

  std::unique_ptr<TempHome> home;
  platform::mci::RecordingBackend* media = nullptr;
};

}  // namespace tunora::test
