/*
 * Tests the message-box and dialog helpers, both scripted and real, and the conversion of file
 * filters. With the script variable set, each question takes its answer from the queue filled by
 * Script::Answer, then from the script file if the variable names one, and otherwise from a
 * default. Every question is recorded in Script::Asked, and with a file it is also appended to a
 * ".asked" file beside it. With the variable unset, MsgBox shows a real QMessageBox, which a
 * zero-delay timer reads and clicks. Script::Reset clears the queue and the record, so each case
 * starts with both empty.
 */
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/FileFilter.h"
#include "platform/ui/Ui.h"

using namespace platform::ui;

namespace {

// Scripted without a file, as the test programs run.
class ScriptedUi : public ::testing::Test {
 protected:
  // "-" turns scripting on with no file, so answers come only from the queue or from defaults. The
  // old value is kept so TearDown can restore it.
  void SetUp() override {
    old_ = qgetenv("TUNORA_UI_SCRIPT");
    qputenv("TUNORA_UI_SCRIPT", "-");
    Script::Reset();
  }
  // Reset runs before the variable is restored, so nothing queued or recorded here reaches a later
  // test.
  void TearDown() override {
    Script::Reset();
    qputenv("TUNORA_UI_SCRIPT", old_);
  }
  QByteArray old_;
};

// Each case resets first, so Asked holds exactly its one question. A queued name picks its button
// whatever its case ("yes" gives vbYes, recorded as "Yes"). A name that is not a button of this
// box, or an empty queue, gives the box's first button: "Yes" on vbOKCancel gives vbOK.
TEST_F(ScriptedUi, MsgBoxAnswersNamedButtonOrFirstButton) {
  struct Case {
    int buttons;
    const char* answer;  // nullptr: nothing queued
    int expected;
    const char* recorded;
  } cases[] = {
      {vbYesNo, "No", vbNo, "No"},
      {vbYesNo | vbQuestion | vbDefaultButton2, "yes", vbYes, "Yes"},
      {vbYesNoCancel, "Cancel", vbCancel, "Cancel"},
      {vbAbortRetryIgnore, "Ignore", vbIgnore, "Ignore"},
      {vbRetryCancel, nullptr, vbRetry, "Retry"},
      {vbOKCancel, "Yes", vbOK, "OK"},  // not a button of this box
      {vbOKOnly, nullptr, vbOK, "OK"},
  };
  for (const Case& c : cases) {
    Script::Reset();
    if (c.answer) Script::Answer(QString::fromLatin1(c.answer));
    EXPECT_EQ(MsgBox(QStringLiteral("ลบเพลงนี้?"), c.buttons, QStringLiteral("Tunora")), c.expected) << c.answer;
    ASSERT_EQ(Script::Asked().size(), 1);
    EXPECT_EQ(Script::Asked().at(0).answer, QString::fromLatin1(c.recorded));
    EXPECT_EQ(Script::Asked().at(0).buttons, c.buttons);
  }
}

// With only a prompt, the question is recorded as "MsgBox" and its empty title is replaced by the
// application's display name.
TEST_F(ScriptedUi, EmptyTitleShowsApplicationTitle) {
  QApplication::setApplicationDisplayName(QStringLiteral("Sorvane Tunora 1.011"));
  MsgBox(QStringLiteral("x"));
  EXPECT_EQ(Script::Asked().at(0).kind, QStringLiteral("MsgBox"));
  EXPECT_EQ(Script::Asked().at(0).title, QStringLiteral("Sorvane Tunora 1.011"));
}

// Nine answers are queued for eleven questions. They are taken in order: the two file dialogs,
// then the multi-file dialog, save, folder, two colours and two inputs. The last InputBox and the
// last ChooseColor find the queue empty and fall to their defaults.
TEST_F(ScriptedUi, DialogsTakePathsColoursAndTextOrCancel) {
  Script::Answer(QStringLiteral("/tmp/เพลง.mp3"));
  // A "cancel" answer makes GetOpenFileName return an empty string; the answer is still recorded
  // as given.
  Script::Answer(QStringLiteral("cancel"));
  // The multi-file answer is split on "|" into one path per entry.
  Script::Answer(QStringLiteral("/a/1.mp3|/a/2.mp3"));
  Script::Answer(QStringLiteral("/out/list.txt"));
  Script::Answer(QStringLiteral("/music"));
  Script::Answer(QStringLiteral("#ff0000"));
  Script::Answer(QStringLiteral("Cancel"));
  Script::Answer(QStringLiteral("0001"));
  // An empty answer is still an answer, so the second InputBox returns an empty string rather than
  // nullopt.
  Script::Answer(QString());
  const QString filter = QStringLiteral("Music|*.mp3;*.wav");
  EXPECT_EQ(GetOpenFileName(QStringLiteral("Open"), filter), QStringLiteral("/tmp/เพลง.mp3"));
  EXPECT_EQ(GetOpenFileName(QStringLiteral("Open"), filter), QString());
  EXPECT_EQ(GetOpenFileNames(QStringLiteral("Many"), filter), (QStringList{"/a/1.mp3", "/a/2.mp3"}));
  EXPECT_EQ(GetSaveFileName(QStringLiteral("Save"), filter), QStringLiteral("/out/list.txt"));
  EXPECT_EQ(BrowseForFolder(QStringLiteral("Folder")), QStringLiteral("/music"));
  EXPECT_EQ(ChooseColor(Qt::white), std::optional<QColor>(QColor(255, 0, 0)));
  EXPECT_EQ(ChooseColor(Qt::white), std::nullopt);
  EXPECT_EQ(InputBox(QStringLiteral("Code?")), std::optional<QString>(QStringLiteral("0001")));
  EXPECT_EQ(InputBox(QStringLiteral("Empty?")), std::optional<QString>(QString()));
  EXPECT_EQ(InputBox(QStringLiteral("Nothing left")), std::nullopt);  // default: cancelled
  EXPECT_EQ(ChooseColor(Qt::black), std::nullopt);

  // asked[9] is the InputBox that found no answer; its default is recorded as "cancel".
  // asked[0].prompt shows that a file dialog records the filter text as passed.
  const QVector<Question> asked = Script::Asked();
  ASSERT_EQ(asked.size(), 11);
  EXPECT_EQ(asked[0].kind, QStringLiteral("Open"));
  EXPECT_EQ(asked[0].prompt, filter);
  EXPECT_EQ(asked[1].answer, QStringLiteral("cancel"));
  EXPECT_EQ(asked[2].kind, QStringLiteral("OpenMany"));
  EXPECT_EQ(asked[3].kind, QStringLiteral("Save"));
  EXPECT_EQ(asked[4].kind, QStringLiteral("Folder"));
  EXPECT_EQ(asked[5].answer, QStringLiteral("#ff0000"));
  EXPECT_EQ(asked[7].kind, QStringLiteral("Input"));
  EXPECT_EQ(asked[9].answer, QStringLiteral("cancel"));
}

TEST(UiScriptFile, AnswersComeFromQueueThenFileAndQuestionsAreAppended) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("answers.txt"));
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The first line ends in CRLF and still answers "No", so the "\r" does not reach the answer.
  f.write("No\r\n/tmp/a.mp3\n");
  f.close();
  const QByteArray old = qgetenv("TUNORA_UI_SCRIPT");
  qputenv("TUNORA_UI_SCRIPT", script.toLocal8Bit());
  Script::Reset();
  Script::Answer(QStringLiteral("Yes"));
  // The queued "Yes" is used before the file's first line is read.
  EXPECT_EQ(MsgBox(QStringLiteral("one\r\ntwo"), vbYesNo, QStringLiteral("T")), vbYes);  // queue first
  EXPECT_EQ(MsgBox(QStringLiteral("three"), vbYesNo, QStringLiteral("T")), vbNo);        // file line 1
  EXPECT_EQ(GetOpenFileName(QStringLiteral("O"), QStringLiteral("All|*.*")), QStringLiteral("/tmp/a.mp3"));
  EXPECT_EQ(MsgBox(QStringLiteral("four"), vbYesNo, QStringLiteral("T")), vbYes);  // default: first button
  Script::Reset();
  qputenv("TUNORA_UI_SCRIPT", old);

  // The ".asked" file has one tab-separated line per question: kind, title, prompt and answer. A
  // "\r\n" in the prompt is written as a literal backslash-n, so each question stays on one line.
  QFile asked(script + QStringLiteral(".asked"));
  ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(asked.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("MsgBox\tT\tone\\ntwo\tYes"));
  EXPECT_EQ(lines[1], QStringLiteral("MsgBox\tT\tthree\tNo"));
  EXPECT_EQ(lines[2], QStringLiteral("Open\tO\tAll|*.*\t/tmp/a.mp3"));
  EXPECT_EQ(lines[3], QStringLiteral("MsgBox\tT\tfour\tYes"));
}

// With the variable unset, and scripting not active by other means, MsgBox opens a real modal box.
// The zero-delay timer fires once the box's event loop runs: it reads the shown text and the
// default button, then clicks No.
TEST(UiRealBox, ShowsQtBoxWithLineBreaksAndReturnsClickedButton) {
  const QByteArray old = qgetenv("TUNORA_UI_SCRIPT");
  qunsetenv("TUNORA_UI_SCRIPT");
  if (Script::Active()) GTEST_SKIP() << "scripting enabled for this process";
  QString shownText;
  QString defaultButton;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownText = box->text();
    if (box->defaultButton()) defaultButton = box->defaultButton()->text();
    box->button(QMessageBox::No)->click();
  });
  const int result = MsgBox(QStringLiteral("ไม่พบไฟล์\r\nลองใหม่?"), vbYesNo | vbDefaultButton2, QStringLiteral("T"));
  qputenv("TUNORA_UI_SCRIPT", old);
  EXPECT_EQ(result, vbNo);
  // The "\r\n" in the prompt is shown as a single "\n".
  EXPECT_EQ(shownText, QStringLiteral("ไม่พบไฟล์\nลองใหม่?"));
  // vbDefaultButton2 makes No, the second button, the default; its caption is compared with the
  // '&' mnemonic marker removed.
  EXPECT_EQ(defaultButton.remove(QLatin1Char('&')), QStringLiteral("ไม่ใช่"));
  // A real box is recorded too, with the name of the clicked button as its answer.
  EXPECT_EQ(Script::Asked().last().answer, QStringLiteral("No"));
  Script::Reset();
}

// Every button set shows Thai captions under the Thai text; the answer keeps
// its name.
TEST(UiRealBox, ButtonsSpeakThai) {
  const QByteArray old = qgetenv("TUNORA_UI_SCRIPT");
  qunsetenv("TUNORA_UI_SCRIPT");
  if (Script::Active()) GTEST_SKIP() << "scripting enabled for this process";
  struct Case {
    int buttons;
    QStringList captions;  // sorted
    QMessageBox::StandardButton clicked;
    int result;
  };
  const Case cases[] = {
      {vbRetryCancel, {QStringLiteral("ยกเลิก"), QStringLiteral("ลองอีกครั้ง")}, QMessageBox::Retry, vbRetry},
      {vbYesNoCancel, {QStringLiteral("ยกเลิก"), QStringLiteral("ใช่"), QStringLiteral("ไม่ใช่")}, QMessageBox::Cancel,
       vbCancel},
      {vbOKOnly, {QStringLiteral("ตกลง")}, QMessageBox::Ok, vbOK},
      {vbAbortRetryIgnore, {QStringLiteral("ข้าม"), QStringLiteral("ลองอีกครั้ง"), QStringLiteral("หยุด")},
       QMessageBox::Ignore, vbIgnore},
  };
  // The captions are gathered in the box's own button order, then both lists are sorted, so the
  // test does not depend on how the box arranges its buttons.
  for (const Case& c : cases) {
    QStringList captions;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* button : box->buttons()) captions << button->text().remove(QLatin1Char('&'));
      box->button(c.clicked)->click();
    });
    EXPECT_EQ(MsgBox(QStringLiteral("ไฟล์นี้กำลังถูกใช้งาน"), c.buttons, QStringLiteral("T")), c.result);
    captions.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(captions, expected) << c.buttons;
  }
  qputenv("TUNORA_UI_SCRIPT", old);
  Script::Reset();
}

// Each "name|patterns" pair becomes "name (patterns)", and the pairs are joined with ";;".
// Semicolons between patterns become spaces and "*.*" becomes "*". Parentheses already in a name
// become square brackets. FirstFilterPatterns gives the first pair's patterns with spaces trimmed
// and case kept.
TEST(UiFileFilter, CommonDialogFormBecomesQtForm) {
  EXPECT_EQ(ToQtFilter(QStringLiteral("Music|*.mp3;*.wav|All|*.*")),
            QStringLiteral("Music (*.mp3 *.wav);;All (*)"));
  EXPECT_EQ(ToQtFilter(QStringLiteral("Pictures (*.jpg)|*.jpg")), QStringLiteral("Pictures [*.jpg] (*.jpg)"));
  EXPECT_EQ(ToQtFilter(QString()), QString());
  EXPECT_EQ(FirstFilterPatterns(QStringLiteral("Music|*.mp3; *.MPG|All|*.*")), (QStringList{"*.mp3", "*.MPG"}));
}

}  // namespace
