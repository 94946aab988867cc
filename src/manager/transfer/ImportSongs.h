#pragma once
// Writing imported songs: the values both imports store (sizes, marks, the
// copier's target name) and the batch that writes the rows of a register run.
//
// An import writes many rows: ImportBatch keeps them in one transaction,
// each row written whole or not at all (its own savepoint where it takes
// more than one statement), so that a failing row leaves nothing behind and
// its run number stays free, and commits when due (every 250 ms in a register
// run; every second in a copy run, whose every commit would otherwise flush
// the files copied so far) and before any question box, so that the player
// is never locked out for long and a question never holds the database.
// Only committed rows count as written.
// A register run numbers its files from album counters it reads once per
// transaction and stores just before the commit: the transaction holds the
// write lock meanwhile, so no other program can take a number, and a run
// killed at any moment loses the counters with the rows they numbered.
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace library {
class clsSong;
}

namespace manager::transfer {

// The register run's size: the megabyte text read as a number and rounded to
// a whole number, halves to even: 4718592 bytes "4", 5767168 "6", 524288 "0".
QString WholeMegabytes(qint64 bytes);
// The copier's size: the megabyte text in its shortest form: "12.3", "0.5", "7".
QString ShortMegabytes(qint64 bytes);
// A mark cell as the register run stores it: its leading number in whole
// milliseconds; "" or no number gives "0", and so does a number that is no
// position in a file (below 0 or beyond 2^53).
QString MarkMilliseconds(const QString& cell);
// The copier's target file name: artist-title made safe for a file name, with
// the source's whole extension in capitals (x.rm "RM", x.mpeg "MPEG").
QString CopyTargetName(const QString& artist, const QString& title, const QString& source);

// The titles and artists the library holds, read once per run, so that the
// duplicate question (ReplaceSong) is asked of the database only for rows
// that may be duplicates: without an index on them each question would read
// the whole song table. Texts compare as the database compares them
// (trimmed, ASCII letters without case).
class KnownSongs {
 public:
  void Load();
  bool MayHold(const QString& title, const QString& artist) const;
  void Add(const QString& title, const QString& artist);

 private:
  static QString Key(const QString& title, const QString& artist);
  QSet<QString> keys_;
};

// One row to register.
struct ImportSong {
  QString title;
  QString artist;
  QString fileName;   // as listed, stored exactly so
  QString start;      // mark cells as they stand
  QString stop;
};

class ImportBatch {
 public:
  explicit ImportBatch(library::clsSong& songs, int commitEveryMs = 250);
  ~ImportBatch();  // commits what is pending
  ImportBatch(const ImportBatch&) = delete;
  ImportBatch& operator=(const ImportBatch&) = delete;

  // Registers one file of the folder under the album: run number, song row
  // (pathFileTo as listed). False when the file is gone or a step failed;
  // then nothing of the row stays and the row is named in Failed().
  bool SaveSongAll(const QString& albumId, const QString& folderWithSlash, const ImportSong& song);
  // Runs the writes of one row (named `name` in the summary) in a savepoint;
  // false from the writes or an error (logged under object and procedure)
  // undoes the row. The register run's counters are committed first: the
  // writes may number songs themselves.
  bool Write(const QString& object, const QString& procedure, const QString& name,
             const std::function<bool()>& writes);
  // The album's next run number, as GetRunSong hands it out, without taking
  // it (an album's first number included); "" when it cannot give one.
  QString ProbeRun(const QString& albumId);
  // Stores the album counters and commits the rows written so far (before
  // a question, at the end).
  void Commit();
  // Commits when 250 ms have passed since the last commit.
  void CommitWhenDue();

  int Written() const { return written_; }
  const QStringList& Failed() const { return failed_; }

 private:
  // An album's run counter as the open transaction has advanced it.
  struct AlbumCounter {
    QString albumId;
    std::optional<QVariant> stored;  // as read; then the last number handed out
    bool advanced = false;
  };
  void BeginIfNeeded();
  // Writes one row: in a savepoint unless it is a single statement, which
  // SQLite writes whole or not at all on its own.
  bool WriteRow(const QString& object, const QString& procedure, const QString& name, bool savepoint,
                const std::function<bool()>& writes);
  // The album's counter in the open transaction, read on its first use.
  AlbumCounter& CounterOf(const QString& albumId);
  // The transaction ended (committed or undone): its counters go with it.
  void Ended();
  library::clsSong& songs_;
  std::vector<AlbumCounter> counters_;  // in the order of first use
  int commitEveryMs_;
  bool open_ = false;
  QStringList pending_;
  int written_ = 0;
  QStringList failed_;
  QElapsedTimer sinceCommit_;
};

}  // namespace manager::transfer
