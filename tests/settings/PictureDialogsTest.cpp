// The slideshow folder and score picture dialogs, in both programs: what they
// show, what lands in config.ini, and the boxes for what cannot be kept.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "settings/frmSetPicVote.h"
#include "settings/frmSettingPic.h"
#include "support/TempHome.h"

namespace {

using platform::ui::Script;
using settings::frmSetPicVote;
using settings::frmSettingPic;

// Builds a 64×48 JPEG of one colour in memory. Tests write it to disk as a picture the dialogs can
// open; the red one is later checked by its centre pixel.
QByteArray JpegBytes(QColor colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  return bytes;
}

// Does nothing unless TUNORA_SCREENSHOT_DIR is set. Otherwise it creates that folder and saves a
// grab of the dialog under the given name.
void Save(QWidget& dialog, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  dialog.grab().save(dir + "/" + name);
}

// Parameterised on the program flavour, so every test below runs once as the player and once as
// the manager.
class PictureDialogs : public ::testing::TestWithParam<core::Flavour> {
 protected:
  // Creates the folders the cases pick, including "Café", whose accented letter makes the dialogs
  // refuse it with a box. It also writes the title and red pictures, then sets the baseline
  // configuration.
  void SetUp() override {
    core::SetFlavour(GetParam());
    Script::Enable();
    Script::Reset();
    QDir(home.path()).mkpath("Picture");
    QDir(home.path()).mkpath("Slides");
    QDir(home.path()).mkpath("Slides2");
    QDir(home.path()).mkpath("Café");
    title = home.write("title.jpg", JpegBytes(Qt::darkBlue));
    picture = home.write("pic.jpg", JpegBytes(Qt::red));
    Baseline();
  }
  // config.ini is made writable again because the read-only cases leave it locked. The flavour is
  // set back to Player.
  void TearDown() override {
    Writable();
    Script::Reset();
    core::SetFlavour(core::Flavour::Player);
  }
  // The read-only flag is cleared only when config.ini exists; before the first write_ini there
  // may be no file.
  void Writable() {
    if (platform::fso().FileExists(home.file("config.ini"))) platform::fso().SetReadOnly(home.file("config.ini"), false);
  }
  // Rewrites title.jpg because one case deletes it. It then stores the Slides folder and the title
  // picture, removes the log and clears scripted answers. The loop runs this before every case, so
  // no case sees another's leftovers.
  void Baseline() {
    Writable();
    home.write("title.jpg", JpegBytes(Qt::darkBlue));
    mConfig::write_ini("display", "PathPicSlide", home.file("Slides/"));
    mConfig::write_ini("display", "PathPicVote", title);
    QFile::remove(mConfig::LogFilePath());
    Script::Reset();
  }
  QString Stored(const QString& key) { return mConfig::read_ini("display", key); }
  // Counts only message boxes; the folder and file pickers are also recorded in Asked but are not
  // boxes.
  int Boxes() {
    int n = 0;
    for (const auto& q : Script::Asked()) n += q.kind == "MsgBox";
    return n;
  }
  bool Manager() const { return GetParam() == core::Flavour::Manager; }

  tunora::test::TempHome home;
  QString title, picture;
};

// Table-driven: each case arranges the files and configuration, runs one dialog through act, and
// states what config.ini must hold, what the path box shows, and how many boxes appear.
TEST_P(PictureDialogs, EdgeCases) {
  const QString slides = home.file("Slides/");
  const QString slides2 = home.file("Slides2/");
  struct Case {
    QString name;
    QString key;
    std::function<void()> arrange;
    std::function<QString(bool* preview)> act;  // returns txtPath
    QString stored;
    QString shown;
    int boxes;
    bool preview = true;  // score picture only
  };
  // Wraps steps for the slideshow dialog: the dialog is built, driven, and its path text returned
  // before it is destroyed. The preview pointer is ignored.
  auto slide = [&](std::function<void(frmSettingPic&)> steps) {
    return [steps](bool*) {
      frmSettingPic dialog;
      steps(dialog);
      return dialog.txtPath->text();
    };
  };
  // Like slide, but it also reports through preview whether the score dialog's image label ended
  // up holding a pixmap.
  auto vote = [&](std::function<void(frmSetPicVote&)> steps) {
    return [steps](bool* preview) {
      frmSetPicVote dialog;
      steps(dialog);
      *preview = !dialog.img->pixmap().isNull();
      return dialog.txtPath->text();
    };
  };
  // Queues a scripted reply that the next picker or box will receive instead of waiting for a
  // user.
  auto answer = [](const QString& a) { return [a] { Script::Answer(a); }; };
  // Locks config.ini before the dialog runs, so the dialog's attempt to store the pick fails and
  // must raise one box.
  auto readOnly = [&](const QString& a) {
    return [this, a] {
      platform::fso().SetReadOnly(home.file("config.ini"), true);
      Script::Answer(a);
    };
  };
  // Generic lambdas, so the same find and nothing can be passed to either dialog type.
  auto find = [](auto& d) { d.cmdFind_Click(); };
  auto nothing = [](auto&) {};
  const QString picFolder = home.file("Picture");
  const QString cafe = home.write("Café.jpg", JpegBytes(Qt::green));

  const std::vector<Case> cases = {
      // slideshow folder
      {"root", "PathPicSlide", answer("/"), slide(find), "/", "/", 0},
      {"folder below", "PathPicSlide", answer(home.file("Slides2")), slide(find), slides2, slides2, 0},
      {"folder with its slash", "PathPicSlide", answer(slides2), slide(find), slides2, slides2, 0},
      {"browser cancelled", "PathPicSlide", answer("cancel"), slide(find), slides, slides, 0},
      {"no slideshow", "PathPicSlide", [] {}, slide([](frmSettingPic& d) { d.isButton1_Click(); }), "", "", 0},
      {"stored folder vanished", "PathPicSlide",
       [&] { mConfig::write_ini("display", "PathPicSlide", home.file("Gone/")); }, slide(nothing),
       home.file("Gone/"), picFolder, 0},
      {"folder code page 874 lacks", "PathPicSlide", answer(home.file("Café")), slide(find), slides, slides, 1},
      {"read-only config.ini", "PathPicSlide", readOnly(home.file("Slides2")), slide(find), slides, slides, 1},
      // score picture
      {"stored picture gone", "PathPicVote",
       [&] { mConfig::write_ini("display", "PathPicVote", home.file("gone.jpg")); }, vote(nothing), title, title, 0},
      {"stored picture is a folder", "PathPicVote",
       [&] { mConfig::write_ini("display", "PathPicVote", picFolder); }, vote(nothing), title, title, 0},
      {"gone and no title.jpg", "PathPicVote",
       [&] {
         // Both the stored picture and the fallback title.jpg are gone, so the path box and
         // config.ini end up empty and no preview is shown.
         mConfig::write_ini("display", "PathPicVote", home.file("gone.jpg"));
         QFile::remove(title);
       },
       vote(nothing), "", "", 0, false},
      {"picture picked", "PathPicVote", answer(picture), vote(find), picture, picture, 0},
      {"picker cancelled", "PathPicVote", answer("cancel"), vote(find), title, title, 0},
      {"text file picked", "PathPicVote", answer(home.write("notes.jpg", "just some text\r\n")), vote(find), title,
       title, 1},
      {"empty file picked", "PathPicVote", answer(home.write("empty.bmp", "")), vote(find), title, title, 1},
      {"truncated picture picked", "PathPicVote", answer(home.write("cut.jpg", JpegBytes(Qt::red).left(90))),
       vote(find), title, title, 1},
      {"WMF picked", "PathPicVote",
       answer(home.write("clip.wmf", QByteArray("\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00", 10) + QByteArray(200, 'x'))),
       vote(find), title, title, 1},
      {"default picture", "PathPicVote", [&] { mConfig::write_ini("display", "PathPicVote", picture); },
       vote([](frmSetPicVote& d) { d.isButton1_Click(); }), title, title, 0},
      {"picture code page 874 lacks", "PathPicVote", answer(cafe), vote(find), title, title, 1},
      {"read-only config.ini", "PathPicVote", readOnly(picture), vote(find), title, title, 1},
  };
  // Every case starts from Baseline. The preview is compared only for score picture cases, since
  // slide cases never set it. Across all cases, no log file may appear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    Baseline();
    c.arrange();
    // Starts false so that a slide case, whose act ignores the pointer, cannot pass the preview
    // check by chance.
    bool preview = false;
    const QString shown = c.act(&preview);
    EXPECT_EQ(Stored(c.key), c.stored);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Boxes(), c.boxes);
    if (c.key == "PathPicVote") {
      EXPECT_EQ(preview, c.preview);
    }
    EXPECT_EQ(platform::fso().FileExists(mConfig::LogFilePath()), false);
  }
}

// Titles differ by flavour, while button captions, fixed sizes and read-only path boxes are the
// same in both. Screenshots are saved only for the player so each dialog is captured once.
TEST_P(PictureDialogs, CaptionsAndLayoutFollowTheProgram) {
  frmSettingPic slide;
  frmSetPicVote vote;
  const QString title = Manager() ? "Sorvane Tunora 1.011" : "Sorvane Tunora Player 1.011";
  EXPECT_EQ(slide.windowTitle(), title);
  EXPECT_EQ(vote.windowTitle(), title);
  EXPECT_EQ(slide.isButton1->text(), "ยกเลิกภาพ");
  EXPECT_EQ(vote.isButton1->text(), "ตั้งค่าเดิม");
  EXPECT_EQ(slide.size(), QSize(481, 113));
  EXPECT_EQ(vote.size(), QSize(353, 328));
  EXPECT_TRUE(slide.txtPath->isReadOnly());
  EXPECT_TRUE(vote.txtPath->isReadOnly());
  if (!Manager()) {
    Save(slide, "frmSettingPic.png");
    Save(vote, "frmSetPicVote.png");
  }
}

// Clearing the slideshow stores an empty path and empties the box. The browser then still opens at
// the root with its Thai title. A new dialog over the empty key shows the Picture folder but does
// not write it back.
TEST_P(PictureDialogs, FolderBrowserStartsAtTheRootAndAClearedSlideshowShowsThePictureFolderNextTime) {
  {
    frmSettingPic dialog;
    dialog.isButton1_Click();
    EXPECT_EQ(dialog.txtPath->text(), "");
    Script::Answer("cancel");
    dialog.cmdFind_Click();
    const auto asked = Script::Asked().last();
    EXPECT_EQ(asked.kind, "Folder");
    EXPECT_EQ(asked.title, "<<<<  ค้นหาไฟล์  >>>>");
    EXPECT_EQ(asked.initial, "/");
    dialog.cmdCancle_Click();
    // The close button accepts the dialog rather than rejecting it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  frmSettingPic again;
  EXPECT_EQ(again.txtPath->text(), home.file("Picture"));
  EXPECT_EQ(Stored("PathPicSlide"), "");
}

// The first picker starts at the stored title picture, and the second starts at the picture picked
// first. A cancelled second pick keeps the first choice both in the box and in config.ini.
TEST_P(PictureDialogs, ASecondPickInOneShowingStartsFromTheFirst) {
  frmSetPicVote dialog;
  Script::Answer(picture);
  dialog.cmdFind_Click();
  EXPECT_EQ(Script::Asked().last().prompt, "Media file|*.jpg;*.bmp;*.gif;*.wmf");
  EXPECT_EQ(Script::Asked().last().initial, title);  // the picture in use
  const QImage shown = dialog.img->pixmap().toImage();
  // JPEG compression changes exact values, so the centre pixel's red channel is checked against a
  // threshold instead of 255.
  EXPECT_GT(qRed(shown.pixel(shown.width() / 2, shown.height() / 2)), 200);  // the red picture
  Script::Answer("cancel");
  dialog.cmdFind_Click();
  EXPECT_EQ(Script::Asked().last().initial, picture);
  EXPECT_EQ(dialog.txtPath->text(), picture);
  EXPECT_EQ(Stored("PathPicVote"), picture);
}

// A stored file that is not a picture still shows its path and stays stored, but the preview stays
// empty and Form_Load writes a log entry. No box appears in the player.
TEST_P(PictureDialogs, AStoredPictureThatCannotBeShownIsLoggedAndLeavesThePreviewEmpty) {
  const QString broken = home.write("broken.jpg", "not a picture");
  mConfig::write_ini("display", "PathPicVote", broken);
  frmSetPicVote dialog;
  EXPECT_EQ(dialog.txtPath->text(), broken);
  EXPECT_TRUE(dialog.img->pixmap().isNull());
  EXPECT_EQ(Stored("PathPicVote"), broken);
  QFile log(mConfig::LogFilePath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray entry = log.readAll();
  EXPECT_TRUE(entry.contains("frmSetPicVote.Form_Load=481")) << entry.toStdString();
  EXPECT_EQ(Boxes(), Manager() ? 1 : 0);  // the manager's log also shows its box
}

// Instantiates the suite for both flavours; the tests read the current one through GetParam and
// Manager.
INSTANTIATE_TEST_SUITE_P(BothPrograms, PictureDialogs,
                         ::testing::Values(core::Flavour::Player, core::Flavour::Manager));

}  // namespace
