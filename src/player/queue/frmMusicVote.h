#pragma once
// The score screen: after a song, when the settings ask for it, the singing
// score fills the screen over the score picture with a level message and a
// level sound, and closes after votesoundnum seconds or on Esc. Its picture
// and sound are looked at and read aside: one that does not answer is
// skipped, and the score shows and closes as ever.
#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QTimer;
class clsSTMovie;

namespace player {

class SlidePictures;

class frmMusicVote : public QDialog {
  Q_OBJECT

 public:
  frmMusicVote();
  ~frmMusicVote() override;

  void Form_Load();
  void Form_Unload();

  // The score as text from the monitor's singing count (which it resets);
  // "" after a logged failure.
  QString vote();
  QString g_vote;  // the score the screen shows

  // The level message of a score; starts the level sound.
  QString chkLevel(int v);
  // Plays the file of an FX slot, or Happy.WAV of the program folder when
  // that file does not exist, once the look at it has answered.
  void soundFXPlay(const QString& slot);
  // Path of the sound last started, and whether it sounds (tests).
  QString PlayedSound() const { return playedSound_; }
  bool Sounding() const;

  void Timer1_Timer();  // display seconds
  void Timer2_Timer();  // once: text and sound

  QLabel* prmPic = nullptr;   // background picture
  QLabel* lblShow = nullptr;  // score, shadow
  QLabel* lblShow2 = nullptr; // score
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QString txtPath;            // background picture in use

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
  void reject() override;

 private:
  void PlayMovie(const QString& file);
  // The picture shown behind the score; the title picture stands in for a
  // picture that is not there.
  void ShowPicture(const QString& picture);
  void ShowTitlePicture();
  void closeScreen();
  int limit_ = 0;
  int seconds_ = 0;
  QString playedSound_;
  std::unique_ptr<clsSTMovie> OBJSong_;
  int soundLooks_ = 0;  // the last sound asked for
  SlidePictures* pictures_ = nullptr;
};

}  // namespace player
