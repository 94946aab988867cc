// "Cannot write" as the system decides it: injected access() answers
// (EACCES, EROFS) and a real ordinary user (nobody, in a forked child) on a
// library of another user or in a folder it may not write; the connection
// opens read-only and says why, a replacement refuses without calling the
// file "in use", and a journal the system refuses at the first write makes
// the connection read-only.
#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DbFixture.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/fso/Fso.h"
#include "support/AsNobody.h"
#include "support/TempHome.h"

namespace {

using platform::BasicError;
using platform::WriteRefusal;
using platform::db::Connection;
using platform::db::DatabaseReplacement;
using tunora::test::TempHome;

using tunora::test::AsNobody;

QString Name(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::None: return QStringLiteral("None");
    case WriteRefusal::ReadOnlyDisk: return QStringLiteral("ReadOnlyDisk");
    case WriteRefusal::ReadOnlyFile: return QStringLiteral("ReadOnlyFile");
    case WriteRefusal::OtherOwnersFile: return QStringLiteral("OtherOwnersFile");
    case WriteRefusal::FileNotWritable: return QStringLiteral("FileNotWritable");
    case WriteRefusal::FolderNotWritable: return QStringLiteral("FolderNotWritable");
    case WriteRefusal::Refused: return QStringLiteral("Refused");
  }
  return {};
}

// Opens the file as a connection and tells its state, then tries a write.
QString OpenAndWrite(const QString& file) {
  Connection c;
  try {
    c.OpenFile(file);
  } catch (const BasicError& e) {
    return QStringLiteral("open failed: ") + e.text();
  }
  QString text = Name(c.WhyReadOnly());
  try {
    c.Execute(QStringLiteral("DELETE FROM t"));
    text += QStringLiteral(" | written");
  } catch (const BasicError& e) {
    text += QStringLiteral(" | ") + e.description();
  }
  return text;
}

QString ReplacementRefusal(const QString& file) {
  try {
    DatabaseReplacement replacement(file);
    return QStringLiteral("taken");
  } catch (const BasicError& e) {
    return e.description();
  }
}

class WriteRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = home.file("library");
    ASSERT_TRUE(QDir().mkpath(folder));
    file = folder + "/karaoke.mdb";
    ASSERT_TRUE(tunora::test::MakeFilledFile(file, 10));
  }
  void TearDown() override { platform::SetFileSystem(nullptr); }
  // The temporary folders are root's: nobody passes through them.
  void OpenToOthers(mode_t folderMode, mode_t fileMode) {
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder).constData(), folderMode);
    ::chmod(QFile::encodeName(file).constData(), fileMode);
  }
  TempHome home;
  QString folder;
  QString file;
};

TEST_F(WriteRefusalTest, InjectedAccessAnswersNameTheirCause) {
  struct Case {
    const char* name;
    QString path;  // where access() answers
    int error;
    WriteRefusal expected;
  };
  const QList<Case> cases{
      {"file EACCES", file, EACCES, WriteRefusal::FileNotWritable},
      {"file EROFS", file, EROFS, WriteRefusal::ReadOnlyDisk},
      {"folder EACCES", folder, EACCES, WriteRefusal::FolderNotWritable},
      {"folder EROFS", folder, EROFS, WriteRefusal::ReadOnlyDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FaultyFileSystem faulty;
    const QString at = c.path;
    faulty.Fail(platform::FaultyFileSystem::Rule{"WriteAccess", [at](const QString& p) { return p == at; }, c.error});
    platform::SetFileSystem(&faulty);
    EXPECT_EQ(Name(platform::fso().WhyCannotWrite(file)), Name(c.expected));
    const QByteArray before = tunora::test::ReadBytes(file);
    EXPECT_EQ(OpenAndWrite(file), Name(c.expected) + " | The database file is read-only: " + file);
    const QString refusal = ReplacementRefusal(file);
    EXPECT_TRUE(refusal.endsWith(file + " " + platform::CannotWriteText(c.expected))) << refusal.toStdString();
    EXPECT_EQ(tunora::test::ReadBytes(file), before);
    platform::SetFileSystem(nullptr);
  }
  // Without a refusal: a file not made yet in a folder that takes files, and
  // the owner-write bit off, which root meets too.
  EXPECT_EQ(Name(platform::fso().WhyCannotWrite(folder + "/new.mdb")), "None");
  EXPECT_EQ(Name(platform::fso().WhyCannotWrite(file)), "None");
  platform::fso().SetReadOnly(file, true);
  EXPECT_EQ(Name(platform::fso().WhyCannotWrite(file)), "ReadOnlyFile");
}

TEST_F(WriteRefusalTest, AnOrdinaryUserMeetsALibraryOfAnotherUserAndAFolderItMayNotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const QByteArray before = tunora::test::ReadBytes(file);
  // root's file (0644) in root's folder (0755): readable, not writable.
  OpenToOthers(0755, 0644);
  EXPECT_EQ(AsNobody([&] { return Name(platform::fso().WhyCannotWrite(file)); }), "OtherOwnersFile");
  EXPECT_EQ(AsNobody([&] { return OpenAndWrite(file); }),
            "OtherOwnersFile | The database file is read-only: " + file);
  const QString refused = AsNobody([&] { return ReplacementRefusal(file); });
  EXPECT_TRUE(refused.endsWith(" belongs to another user, who gives this one no write")) << refused.toStdString();
  EXPECT_FALSE(refused.contains("in use")) << refused.toStdString();

  // A file open to everyone in a folder that takes no new file: no journal.
  OpenToOthers(0755, 0666);
  EXPECT_EQ(AsNobody([&] { return OpenAndWrite(file); }),
            "FolderNotWritable | The database file is read-only: " + file);
  EXPECT_TRUE(AsNobody([&] { return ReplacementRefusal(file); }).endsWith(" is in a folder where this user may make no file"));
  EXPECT_EQ(tunora::test::ReadBytes(file), before);
}

// The lock file another user made (0644) locks for this one as well: a
// replacement is not refused as "in use" when nobody has the file open.
TEST_F(WriteRefusalTest, ALockFileOfAnotherUserStillLocks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // A lock file root's program left (killed while it held the file), 0644.
  {
    QFile lock(file + ".lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  }
  ::chmod(QFile::encodeName(file + ".lock").constData(), 0644);
  OpenToOthers(0777, 0666);
  EXPECT_EQ(AsNobody([&] { return ReplacementRefusal(file); }), "taken");
  // Held by a connection of root, the same file is in use for nobody.
  Connection holder;
  holder.OpenFile(file);
  EXPECT_TRUE(AsNobody([&] { return ReplacementRefusal(file); }).contains("in use by another program"));
}

// The system refuses the journal only at the first write (the folder was
// closed after the connection opened): the write fails as read-only, says
// why, and the connection takes no write from then on.
TEST_F(WriteRefusalTest, AJournalRefusedAtTheFirstWriteMakesTheConnectionReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(QFile::encodeName(home.path()).constData(), 0777);
  const QString text = AsNobody([&] {
    const QString own = home.file("own");
    QDir().mkpath(own);
    const QString mine = own + "/karaoke.mdb";
    if (!QFile::copy(file, mine)) return QStringLiteral("copy failed");
    Connection c;
    c.OpenFile(mine);
    QString result = Name(c.WhyReadOnly());
    ::chmod(QFile::encodeName(own).constData(), 0555);
    try {
      c.Execute(QStringLiteral("DELETE FROM t"));
      result += " | written";
    } catch (const BasicError& e) {
      result += " | " + e.description().left(e.description().indexOf(" ("));
    }
    result += " | " + Name(c.WhyReadOnly()) + " | " + c.Scalar(QStringLiteral("SELECT count(*) FROM t")).toString();
    return result;
  });
  EXPECT_EQ(text, "None | The database file is read-only: " + home.file("own/karaoke.mdb") + " | FolderNotWritable | 10");
}

}  // namespace
