// The synthetic library of the benchmarks is a valid library: unique song
// codes composed by the identifier rules, counters that continue it, Thai titles.
#include "LibraryFixture.h"
#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/generator/LibraryGenerator.h"
#include "platform/db/Connection.h"

namespace tunora::test {
namespace {

class GeneratorTest : public LibraryTest {};

TEST_F(GeneratorTest, MakesAConsistentLibrary) {
  core::Conn().Close();
  const QString file = home->file("generated.mdb");
  const auto made = bench::library::GenerateLibrary(file, 5000, 20, home->file("song"), 1200);
  EXPECT_EQ(made.songs, 5000);
  core::Conn().OpenFile(file);
  EXPECT_EQ(Scalar("SELECT count(DISTINCT id) FROM song").toInt(), 5000);
  EXPECT_EQ(Scalar("SELECT count(*) FROM song WHERE idAlbum = '0001'").toInt(), 1200);
  EXPECT_EQ(Scalar("SELECT count(*) FROM song WHERE name GLOB '*[ก-ฮ]*'").toInt() > 1000, true);
  EXPECT_EQ(Scalar("SELECT id FROM song WHERE idAlbum = '0001' ORDER BY id DESC LIMIT 1").toString(), "11200");
  EXPECT_EQ(library::clsAlbum().GetRunAlbum(), "0021");
  EXPECT_EQ(library::clsSong().GetRunSong("0001"), "1201");
  EXPECT_EQ(library::clsSong().GetDataCount(), "5000");
}

}  // namespace
}  // namespace tunora::test
