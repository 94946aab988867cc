#pragma once
// The song edit dialog that the manager's screens share: title, artist, start
// and stop mark of one song as the caller's row holds it, with the song's
// album and a source line shown read-only. It writes nothing itself.
//
// Contract: the caller sets the public values, shows the dialog with Show and,
// in the continuation (run once OK, Cancel or the close box has hidden it),
// reads back G_name, G_nameSong and, where it passed them, G_TimeStart and
// G_TimeStop. OK stores the boxes into them; Cancel leaves every value as
// handed in. Nothing tells OK from Cancel, so a caller that always stores
// what it reads back leaves its song unchanged after Cancel.
//
// One dialog serves the run: it is loaded through the forms registry at its
// first showing and kept loaded while hidden, so its lists and labels persist;
// the import unloads it, and the next showing loads it again. The public
// values belong to the class and survive an unload too.
#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace manager {

class frmAddFileSub : public QWidget {
  Q_OBJECT

 public:
  static inline QString G_FileForm;   // the source line ("" but for the import)
  static inline QString g_IDAlbum;    // album.id of the song's album
  static inline QString G_name;       // title
  static inline QString G_nameSong;   // artist
  static inline QString G_nIndex;     // the caller's row number, never used here
  static inline QString G_TimeStart;  // start mark in milliseconds, as text
  static inline QString G_TimeStop;   // stop mark in milliseconds, as text

  frmAddFileSub();

  // Loads the dialog when it is not loaded, shows it modally over owner and
  // runs afterClose once it has hidden.
  static frmAddFileSub* Show(QWidget* owner, std::function<void()> afterClose = {});

  void Form_Load();
  void Form_Activate();
  void Form_KeyPress(int KeyAscii);
  void cmdChang_Click();
  void cmdOK_Click();
  void cmdCancle_Click();
  void cboname_KeyUp(int KeyCode, int Shift);
  void cbonamesong_KeyUp(int KeyCode, int Shift);

  // Adds every distinct non-NULL value of a song column ("name" or
  // "namesong") to the box's list, in database order; false on an error.
  bool GetDataNameAll(const QString& column, QComboBox* combo);
  // Shows the album's name, genre and label and its folder; labels stay as
  // they are when no album has the id. False only on an error.
  bool GetDataAlbum(const QString& albumId);
  void autoCbo(QComboBox* combo, int KeyCode, int Shift);

  // A mark box's text as the dialog hands it back: its leading number as
  // text ("1500ms" -> "1500", "abc" or "" -> "0"); a number beyond the
  // 32-bit range gives "0".
  static QString MarkText(const QString& text);

  QComboBox* cboname = nullptr;
  QComboBox* cbonamesong = nullptr;
  QPushButton* cmdChang = nullptr;
  QLineEdit* txtTimeStart = nullptr;
  QLineEdit* txtTimeStop = nullptr;
  QLabel* lblidAlbum = nullptr;
  QLabel* lblFileForm = nullptr;
  QLabel* lblFileTo = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace manager
