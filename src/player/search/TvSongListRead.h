#pragma once
// The read of the overlay's song list (TvSongIndex::Read), a step each:
//   - the titles read aside: the songs copied out into batches
//     (TvSongBatch, TvTitleRead) on a connection and thread of their own,
//     in short read transactions, the batches in title order, or, while
//     title keys are missing, in rowid order with the title order beside;
//   - meanwhile the albums read, numbered once, and their folders listed;
//   - each song's file looked for in the listings of its album id's albums,
//     a batch at a time: each batch as soon as it has been copied out while
//     the titles are still read, the batches left then on several cores;
//   - the rows packed in title order, each core taking the next run of a
//     batch's length into a list of its own and appending it in title
//     order while the others go on packing;
//   - the title keys found missing filled aside, the search's helpers and
//     first levels made ready.
// A failure throws platform::BasicError, the list then partial.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/fso/FolderFileIndex.h"
#include "player/search/TvAlbumIds.h"
#include "player/search/TvSongBatch.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListSnapshot.h"
#include "player/search/TvTitleRead.h"

namespace player {

class TvSqlRows;

class TvSongListRead {
 public:
  // How the read cuts its work: rows per batch, the cores it runs on and
  // the rows each read transaction copies out; for tests, a call after
  // each such transaction of the title read; while keys are missing, the
  // keys made at once and the songs per part of the title sort (which runs
  // on the packing cores).
  struct Shape {
    std::size_t batchRows;
    unsigned lookCores, packCores;
    std::size_t chunkRows = TvTitleRead::kChunkRows;
    std::function<void()> afterEachChunk = {};
    std::size_t keyPartRows = TvTitleRead::Parts{}.keyRows;
    std::size_t sortPartRows = TvTitleRead::Parts{}.sortRows;
  };
  // 2,048 rows a batch, the cores the process may run on up to eight.
  static Shape DefaultShape();
  // Every page of the library is read once: a small page cache keeps the
  // peak down (and its pages the process's already).
  static void KeepPageCacheSmall(platform::db::Connection& db);

  TvSongListRead(TvSongIndex& into, platform::db::Connection& db, Shape shape = DefaultShape());
  ~TvSongListRead();
  TvSongListRead(const TvSongListRead&) = delete;
  TvSongListRead& operator=(const TvSongListRead&) = delete;

  void Run();
  // Each album folder the read listed, with its stamp from before its
  // entries were read, when those listings alone told which songs' files
  // exist and every title key was there; none otherwise.
  const std::optional<TvSongListSnapshot::ListedFolders>& ListedFolders() const { return listedFolders_; }

 private:
  // An album row, numbered in rowid order: a folder and a name per album,
  // not per song.
  struct Album {
    QString name, folder;
    TvSongIndex::PackedAlbum packed;
    int next = -1;  // the next album of the same id
  };

  void ChooseTitleOrder();
  void ReadTitles(sqlite3* db);
  TvTitleRead TitleRead(sqlite3* db) const;
  void StartTitlesAside();
  void ReadAlbums();
  void AddAlbumRow(const TvSqlRows& rows);
  void AddAlbum(std::string_view id, Album album);
  // Lists the folders of every album.
  void ListFolders();
  void TakeTitles();
  // A batch the title read has copied out whole, not yet taken; null once
  // that read has ended.
  TvSongBatch* NextWholeBatch();
  void EndTitlesAside();
  // What the look found: the songs listed (a song in several albums once
  // each) and the bytes their packed paths and search texts take at most.
  struct Found {
    int songs = 0;
    std::size_t pathBytes = 0, textBytes = 0;
    void Add(const Found& other);
  };
  void LookForFiles();
  // Notes the listings' stamps for the snapshot before they go.
  void StampListedFolders();
  void LookForFilesOfBatch(TvSongBatch& batch, std::vector<int>& in, Found& found) const;
  void PackBatches();
  std::size_t TitledRows() const;
  // The rows at places [from, to) of title order packed into `list`.
  void PackRows(std::size_t from, std::size_t to, TvSongIndex& list) const;
  void FinishList();

  TvSongIndex& list_;
  platform::db::Connection& db_;
  const Shape shape_;
  TvTitleRead::Keys titleKeys_ = TvTitleRead::Keys::None;
  std::deque<TvSongBatch> titled_;
  // The rows of titled_ in title order, by their places there (batch *
  // batchRows + row); empty when the batches follow that order.
  std::vector<std::uint32_t> titleOrder_;
  std::exception_ptr titleFailed_;
  // The batches handed over by the title read aside, and its end.
  std::mutex wholeLock_;
  std::condition_variable wholeChanged_;
  std::deque<TvSongBatch*> whole_;
  bool titlesEnded_ = false;
  std::thread titleReader_;
  bool titlesAside_ = false;
  std::vector<Album> albums_;
  TvAlbumIds firstAlbum_;
  // What the look reads of an album, packed close together.
  std::vector<int> nextAlbum_;
  std::vector<std::uint32_t> folderBytes_;  // of the packed folder
  std::vector<std::uint32_t> nameBytes_;    // of the packed name
  std::unique_ptr<platform::FolderFileIndex> files_;
  std::vector<const platform::FolderFileIndex::Folder*> listings_;
  Found found_;
  std::optional<TvSongListSnapshot::ListedFolders> listedFolders_;
};

}  // namespace player
