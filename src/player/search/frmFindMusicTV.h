#pragma once
// The type-ahead search overlay: a borderless banner that slides down from the
// top edge over the full-screen player when the user types. It shows the typed
// text, one matching song at a time with its place among the matches, and the
// queue length; Up and Down step through the matches, Enter appends the shown
// song to the queue and closes the banner, which otherwise slides away after
// five idle seconds or on Esc. It searches an in-memory list of the songs
// whose file exists, read once when it loads, or taken from the read the
// player began at its start (TvSongIndexLoad) once that ends. Until then the
// typed text shows at once with a line saying the list is being read, the
// banner slides in (and away on Esc) as it would but its idle seconds wait
// for the answer, and what the keys do to the search (searches, steps,
// Enters, the opening anew) waits, in order, for the list; the window's
// thread never waits for it.
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

#include "player/search/TvSongIndex.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;

namespace player {

class frmFindMusicTV : public QWidget {
  Q_OBJECT

 public:
  frmFindMusicTV();
  ~frmFindMusicTV() override;

  void Form_Load();
  void Form_Unload();

  // Colour-key transparency (the player window's load calls it first).
  void setBGFrom();
  // The search for the text of txtFind; an empty text keeps the last result.
  void txtFind_Change();
  // Renumbers the queue and shows its length.
  void getCountMusicList();
  // Shows match k of the last search.
  void keepArray(int k);
  // Appends the shown song to the queue when KeyAscii is 13.
  void AddPlayList(int KeyAscii);
  // A key pressed in another window while the banner is up (the player
  // window, which still holds the focus until the window manager hands it
  // over): handled exactly as if it had been typed into txtFind.
  void TypeKey(const QKeyEvent& key);
  // Whether the banner takes the keys typed now: it is up and not going
  // (once Esc or five idle seconds have sent it away, the keys typed behind
  // are the player window's, which opens it anew).
  bool TakesKeys() const;
  // The player window opens the banner: it shows nothing of what it showed
  // before and has no song to queue until a search or a step shows one (the
  // last result stays for Up and Down).
  void OpenedAnew();
  void Timer1_Timer();  // slide in / out
  void Timer2_Timer();  // idle seconds

  int bScreen = 0;      // -1 slide in, 0 slide out
  QLineEdit* txtFind = nullptr;
  QLabel* lblKey = nullptr;
  QLabel* lblKey2 = nullptr;
  QLabel* lblSong = nullptr;
  QLabel* lblSong2 = nullptr;
  QLabel* lblList = nullptr;
  QLabel* lblList2 = nullptr;
  QLabel* lblDetail = nullptr;
  QLabel* lblQ2 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

  // The song list, taken from the start's read first if it is pending.
  const TvSongIndex& index();
  int matchCount() const { return matches_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  // The banner artwork on the key colour, which the colour key makes see-through.
  void paintEvent(QPaintEvent* e) override;

 private:
  void txtFind_KeyDown(int KeyCode);
  void txtFind_KeyPress(int KeyAscii);
  void Form_KeyDown(int KeyCode);
  void setLabel(QLabel* main, QLabel* shadow, const QString& text);
  // Shows a match on the song line, its artist and code kept whole.
  void showSongLine(const TvSong& song);
  // Ends the song line (drawn cut when longer) before the position text.
  void fitSongLine();
  void hideAndFocusPlayer();
  // Esc, or five idle seconds: the banner slides away and takes no more keys.
  void BeginSlideOut();
  // Takes the list from the read begun at the start, waiting for it, when
  // it is still pending.
  void TakeIndex();
  // As the window goes: the list taken when it has been read, else left to
  // its read (never waited for).
  void LeaveIndex();
  // Whether the list the searches need is still being read.
  bool ListPending() const;
  // While the banner is up waiting for the list, the song line says why:
  // the list is being read, or another program holds the library.
  void SayWhyTheListWaits();
  // Whether the banner shows the answer to what was typed: the list is read
  // and nothing waits for it.
  bool AnswerShown() const;
  // The idle seconds count from 0, and run only while the answer shows.
  void RestartIdleCount();
  // Whether a search, step or Enter must wait for the list (it is still
  // being read, or what waited for it has not run yet: that runs first).
  bool MustWait();
  // Runs what a key does to the search now, or keeps it, after what waits
  // already, for when the list is read (failures logged under `procedure`).
  void ActOrKeep(const QString& procedure, std::function<void()> act);
  // What the box's text shows: the search for it, or for an empty box the
  // last result kept.
  void ShowSearch(const QString& text);
  // The search for a typed text, and the step of Up or Down (38, 40).
  void Search(const QString& text);
  void StepMatch(int KeyCode);
  // Runs what was typed while the list was read, in order; then the answer
  // is on the banner.
  void RunDeferred();

  // What waits for the list, in the order typed.
  struct Deferred {
    QString procedure;
    std::function<void()> act;
  };
  QVector<Deferred> deferred_;

  TvSongIndex index_;
  QString pendingFile_;           // the database whose list is still being read
  QTimer* indexPoll_ = nullptr;  // takes the pending list once it is read
  QVector<int> matches_;
  int matchPos_ = -1;
  QStringList pendingQueueCells_;
  QString lastSearchText_;
  int idleTicks_ = 0;
  int slideStep_ = 0;
  bool slidingOut_ = false;  // Esc or the idle seconds sent the banner away
  std::optional<int> slideInTwips_;  // where the slide-in has brought the banner, in twips
  bool typingKey_ = false;  // TypeKey is delivering a key to txtFind
};

}  // namespace player
