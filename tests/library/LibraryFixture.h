#pragma once
// A fresh program folder with an empty song database opened as the shared
// connection, the manager's flavour and scripted message boxes, for the tests
// of the song library.
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "core/Schema.h"
#include "platform/widgets/ListGrid.h"
#include "support/TempHome.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tunora::test {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Re-creates the database in the given format and opens it.
  void UseDatabase(core::schema::Format format);

  // The decoded text of log.txt ("" when there is none).
  QString Log() const;
  // Texts of the message boxes asked so far.
  QStringList AskedPrompts() const;

  QVariant Scalar(const QString& sql, const QVariantList& params = {}) const;
  void Exec(const QString& sql, const QVariantList& params = {}) const;

  // Rows written straight into the tables, as an older program might have left them.
  void InsertAlbum(const QVariant& id, const QVariant& name, const QVariant& folder);
  void InsertSong(const QVariant& id, const QVariant& album, const QVariant& name, const QVariant& artist,
                  const QVariant& size, const QVariant& file, const QVariant& vote = 0);

  // A folder below the program folder (created) and a file in it.
  QString Folder(const QString& name) const;
  QString MakeFile(const QString& path, const QByteArray& bytes = "x") const;

  // All rows of a grid as cell lists.
  static QList<QStringList> Rows(const platform::widgets::ListGrid& grid);

  std::unique_ptr<TempHome> home;
};

}  // namespace tunora::test
