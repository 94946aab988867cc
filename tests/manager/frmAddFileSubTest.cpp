// The shared song edit dialog: what OK and Cancel hand back, the swap, the
// keys, the name lists and the album lines.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Forms.h"
#include "manager/transfer/frmAddFileSub.h"

namespace tunora::test {
namespace {

using manager::frmAddFileSub;

// Each test gets a made library opened on the shared connection before any dialog is loaded, since
// the dialog fills its name lists and album lines from it.
class SongEditDialog : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    core::Conn().OpenFile(home->file("Karaoke.mdb"));
  }
  // Unloading every form and delivering the deferred deletes makes the next test load a new
  // dialog; a hidden dialog otherwise stays loaded and would be reused.
  void TearDown() override {
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
  // Hands the seven values in and shows the dialog; counts the closes.
  frmAddFileSub* Open(const QString& album = "0001") {
    // The seven values are static members shared by every load of the dialog; Open writes all of
    // them before Show, so what one test's OK stored never reaches the next Open.
    frmAddFileSub::G_FileForm = "";
    frmAddFileSub::g_IDAlbum = album;
    frmAddFileSub::G_name = "ยังรักกันอยู่ไหม";
    frmAddFileSub::G_nameSong = "ต่าย อรทัย";
    frmAddFileSub::G_nIndex = "3";
    frmAddFileSub::G_TimeStart = "1200";
    frmAddFileSub::G_TimeStop = "-";
    return frmAddFileSub::Show(nullptr, [this] { ++closes; });
  }
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  // Counted by the callback given to Show: one per close by OK, Cancel, Enter or Esc on the
  // window.
  int closes = 0;
};

// Each row types the same text in both mark boxes and expects what OK stores: "1500ms" keeps its
// leading 1500, "  42 " is trimmed to 42, "12.5" stays, while "abc", "-", "1e99" and "99999999999"
// become "0" and 2147483647 passes. The new title, with its quote, semicolon and percent, comes
// back unchanged.
TEST_F(SongEditDialog, OkConvertsTheMarksAndHandsBackTheBoxes) {
  const struct {
    const char* typed;
    const char* stored;
  } marks[] = {{"1500", "1500"}, {"1500ms", "1500"}, {"abc", "0"},  {"", "0"},         {"  42 ", "42"},
               {"12.5", "12.5"}, {"-", "0"},         {"1e99", "0"}, {"99999999999", "0"}, {"2147483647", "2147483647"}};
  // Each pass reopens the same loaded dialog; the first three checks show it takes the values Open
  // hands in, not what the previous pass typed.
  for (const auto& m : marks) {
    frmAddFileSub* dialog = Open();
    EXPECT_EQ(dialog->cboname->currentText(), "ยังรักกันอยู่ไหม");
    EXPECT_EQ(dialog->txtTimeStart->text(), "1200");
    EXPECT_EQ(dialog->txtTimeStop->text(), "-");
    dialog->cboname->setEditText("ชื่อใหม่ 'ของ' ; 100%");
    dialog->txtTimeStart->setText(QString::fromUtf8(m.typed));
    dialog->txtTimeStop->setText(QString::fromUtf8(m.typed));
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(frmAddFileSub::G_name, "ชื่อใหม่ 'ของ' ; 100%");
    EXPECT_EQ(frmAddFileSub::G_nameSong, "ต่าย อรทัย");
    EXPECT_EQ(frmAddFileSub::G_TimeStart, QString::fromUtf8(m.stored)) << m.typed;
    EXPECT_EQ(frmAddFileSub::G_TimeStop, QString::fromUtf8(m.stored)) << m.typed;
  }
  // One close per row: each OK hid the dialog and called the callback once.
  EXPECT_EQ(closes, int(std::size(marks)));
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongEditDialog, CancelKeepsAllSevenValuesAndSwapTwiceRestores) {
  frmAddFileSub* dialog = Open();
  QTest::mouseClick(dialog->cmdChang, Qt::LeftButton);
  EXPECT_EQ(dialog->cboname->currentText(), "ต่าย อรทัย");
  EXPECT_EQ(dialog->cbonamesong->currentText(), "ยังรักกันอยู่ไหม");
  QTest::mouseClick(dialog->cmdChang, Qt::LeftButton);
  EXPECT_EQ(dialog->cboname->currentText(), "ยังรักกันอยู่ไหม");
  EXPECT_EQ(dialog->cbonamesong->currentText(), "ต่าย อรทัย");

  // A third swap leaves the names exchanged, so Cancel is checked against changed names as well as
  // changed marks.
  QTest::mouseClick(dialog->cmdChang, Qt::LeftButton);
  dialog->txtTimeStart->setText("5000");
  dialog->txtTimeStop->setText("abc");
  QTest::mouseClick(dialog->cmdCancle, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(closes, 1);
  const QStringList values{frmAddFileSub::G_FileForm, frmAddFileSub::g_IDAlbum,   frmAddFileSub::G_name,
                           frmAddFileSub::G_nameSong, frmAddFileSub::G_nIndex,    frmAddFileSub::G_TimeStart,
                           frmAddFileSub::G_TimeStop};
  EXPECT_EQ(values, (QStringList{"", "0001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "3", "1200", "-"}));
}

// Enter in the combo and Esc in a box neither close the dialog nor store anything; only with the
// dialog itself focused does Enter act as OK and Esc as Cancel.
TEST_F(SongEditDialog, EnterAndEscActOnlyOnTheWindowItself) {
  frmAddFileSub* dialog = Open();
  dialog->cboname->setFocus();
  dialog->cboname->setEditText("พิมพ์แล้วกด Enter");
  QTest::keyClick(dialog->cboname, Qt::Key_Return);
  QTest::keyClick(dialog->txtTimeStart, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(frmAddFileSub::G_name, "ยังรักกันอยู่ไหม");
  EXPECT_EQ(Items(dialog->cboname).count("พิมพ์แล้วกด Enter"), 0);  // Enter adds nothing to the list

  dialog->setFocus();
  QTest::keyClick(dialog, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(frmAddFileSub::G_name, "พิมพ์แล้วกด Enter");
  // The stop box still holds the "-" from Open, which OK stores as "0", as in the first test.
  EXPECT_EQ(frmAddFileSub::G_TimeStop, "0");

  dialog = Open();
  dialog->cboname->setEditText("ไม่เก็บ");
  dialog->setFocus();
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(frmAddFileSub::G_name, "ยังรักกันอยู่ไหม");
  // Two closes: the Enter and Esc sent to the boxes closed nothing.
  EXPECT_EQ(closes, 2);
}

// The row with NULL title and artist adds no empty item: the title list holds exactly these four
// names and the artist list four entries.
TEST_F(SongEditDialog, ListsSkipNullNamesAndAlbumLinesStayWhenNoAlbumMatches) {
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                       "VALUES ('10009', '0001', NULL, NULL, '1', 'n.mp3', '0')");
  frmAddFileSub* dialog = Open();
  EXPECT_EQ(Items(dialog->cboname),
            (QStringList{"ยังรักกันอยู่ไหม", "คนบ้านเดียวกัน", "Hotel California", "เพื่อนกัน"}));
  EXPECT_EQ(Items(dialog->cbonamesong).size(), 4);
  EXPECT_EQ(dialog->lblidAlbum->text(), "[อัลบัมลูกทุ่งฮิต][แนวเพลงลูกทุ่ง][ค่ายแกรมมี่]");
  EXPECT_EQ(dialog->lblFileTo->text(), "ตำแหน่งเก็บไฟล์ :  " + AlbumFolder("0001"));
  EXPECT_EQ(dialog->lblFileForm->text(), "ไฟล์ต้นทาง :  ");
  QTest::mouseClick(dialog->cmdCancle, Qt::LeftButton);

  // An unknown album (or an empty id) keeps the lines of the album shown last.
  frmAddFileSub::G_FileForm = "/media/singer/USB/เพลง";
  // The source path is set only for this Open and cleared right after, so no later Open hands it
  // in; the album line still shows album 0001 for the unknown 9999.
  dialog = Open("9999");
  frmAddFileSub::G_FileForm = "";
  EXPECT_EQ(dialog->lblidAlbum->text(), "[อัลบัมลูกทุ่งฮิต][แนวเพลงลูกทุ่ง][ค่ายแกรมมี่]");
  QTest::mouseClick(dialog->cmdCancle, Qt::LeftButton);

  // Kept loaded while hidden: a title saved meanwhile is not listed until the
  // dialog is loaded again; the values survive the unload.
  core::Conn().Execute("UPDATE song SET name = 'เพลงใหม่' WHERE id = '10009'");
  dialog = Open();
  EXPECT_FALSE(Items(dialog->cboname).contains("เพลงใหม่"));
  QTest::mouseClick(dialog->cmdCancle, Qt::LeftButton);
  // Cancel only hides the dialog; Unload plus the deferred deletes destroy it, while the static
  // G_nIndex keeps "3".
  EXPECT_TRUE(core::Forms::IsLoaded("frmAddFileSub"));
  core::Forms::Unload("frmAddFileSub");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmAddFileSub::G_nIndex, "3");
  dialog = Open();
  EXPECT_TRUE(Items(dialog->cboname).contains("เพลงใหม่"));
  EXPECT_EQ(dialog->lblidAlbum->text(), "[อัลบัมลูกทุ่งฮิต][แนวเพลงลูกทุ่ง][ค่ายแกรมมี่]");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Typing "Eag" completes to "Eagles" from the artist list and selects the added "les", so further
// typing replaces it.
TEST_F(SongEditDialog, TypeAheadCompletesFromTheList) {
  frmAddFileSub* dialog = Open();
  dialog->cbonamesong->setFocus();
  dialog->cbonamesong->setEditText("");
  QTest::keyClicks(dialog->cbonamesong, "Eag");
  EXPECT_EQ(dialog->cbonamesong->currentText(), "Eagles");
  EXPECT_EQ(dialog->cbonamesong->lineEdit()->selectedText(), "les");
}

}  // namespace
}  // namespace tunora::test
