/*
 * Creates or completes a program folder: subfolders, config.ini keys, the title picture, generated
 * sounds, report templates, the database and, if asked, a demo album. LayOutProgramFolder runs
 * these steps in that order, adds only what is missing and appends the name of each thing it made
 * to result.created. The first failure stops it with result.error set, leaving in place what was
 * already made; result.ok is set only at the end. ShippedSettings lists the default keys, with
 * paths built from the absolute folder, and GridSection builds the list-style sections.
 */
#include "setup/ProgramFolderLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "core/Schema.h"
#include "library/DemoLibrary.h"
#include "platform/profile/Profile.h"
#include "setup/ReportTemplates.h"
#include "setup/SoundSynth.h"

namespace setup {
namespace {

struct CheerFile {
  const char* name;
  Cheer cheer;
};
// Eight generated cheer files; ShippedSettings reuses them for the 12 Ctrl slots by slot index
// modulo 8.
constexpr CheerFile kCheers[] = {
    {"applause.wav", Cheer::Applause}, {"fanfare.wav", Cheer::Fanfare}, {"drumroll.wav", Cheer::Drumroll},
    {"chime.wav", Cheer::Chime},       {"whistle.wav", Cheer::Whistle}, {"laugh.wav", Cheer::Laugh},
    {"horn.wav", Cheer::Horn},         {"bells.wav", Cheer::Bells},
};

bool WriteIfMissing(const QString& path, const QByteArray& bytes, QStringList& created) {
  // An existing file is left as it is and counts as success, so a second run keeps files the user
  // replaced.
  if (QFileInfo::exists(path)) return true;
  QFile f(path);
  // A short write counts as failure, and the name is added to created only after a full write.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
  // Only the file name is recorded, e.g. soundFX/applause.wav is listed as "applause.wav".
  created << QFileInfo(path).fileName();
  return true;
}

// Grid styles: the queue and hit lists and the type-ahead labels are large
// white text on the dark player; the manager's lists are dark on white.
QList<ShippedKey> GridSection(const QString& section, int fontSize, const QString& font, int foreColor,
                              int headerColor, bool withHeader, bool managerKeys) {
  // Keys come in the order Bold, Italic, Underline, Strike, FontSize, fontname, ForeColor, with
  // Bold starting as "1".
  QList<ShippedKey> keys{{section, "Bold", "1"},   {section, "Italic", "0"},
                         {section, "Underline", "0"}, {section, "Strike", "0"},
                         {section, "FontSize", QString::number(fontSize)}, {section, "fontname", font},
                         {section, "ForeColor", QString::number(foreColor)}};
  // HeaderForeColor is added only for sections that use it; settingGrid_Main gets none.
  if (withHeader) keys.append({section, "HeaderForeColor", QString::number(headerColor)});
  if (managerKeys) {
    // keys[0] is Bold, so manager sections ship with Bold off and also get setBGImg and BackColor.
    keys[0].value = "0";
    keys.append({section, "setBGImg", "0"});
    keys.append({section, "BackColor", QString::number(0xFFFFFF)});
  }
  return keys;
}

}  // namespace

QList<ShippedKey> ShippedSettings(const QString& folder) {
  const QString sep = QStringLiteral("/");
  // DataBasePath and PathPicVote point inside folder, so their values depend on the folder passed
  // in; PathPicSlide ships empty.
  QList<ShippedKey> keys{
      {"DataBase", "DataBasePath", folder + sep + "karaoke.mdb"},
      {"display", "changMode", "0"},
      {"display", "cutka", "1"},
      {"display", "ValumeSound", "5"},
      {"display", "cuttitle", "0"},
      {"display", "cuttilenum", "0"},
      {"display", "votesound", "1"},
      {"display", "votesoundnum", "5"},
      {"display", "CutKara", "3"},
      {"display", "OpenKara", "5"},
      {"display", "PathPicSlide", ""},
      {"display", "PathPicVote", folder + sep + "title.jpg"},
      {"display", "voteLevel1", "สุดยอด! เสียงระดับซูเปอร์สตาร์"},
      {"display", "voteLevel2", "เยี่ยมมาก! ร้องได้ไพเราะ"},
      {"display", "voteLevel3", "ดีมาก ร้องได้ดี"},
      {"display", "voteLevel4", "ดี ลองอีกสักเพลง"},
      {"display", "voteLevel5", "พอใช้ ฝึกอีกนิดนะ"},
      {"display", "voteLevel6", "ลองใหม่อีกครั้งนะ"},
      {"display", "คะแนนการร้องต่ำสุด", "60"},
      {"menuscreen", "sound", "0"},
      {"menuscreen", "taskbar", "0"},
      {"menuscreen", "screensaver", "1"},
  };
  // Ctrl+F1 .. Ctrl+F12 cheers (0-11), then the score bands (12-16).
  for (int slot = 0; slot < 12; ++slot)
    keys.append({"FX", QString::number(slot), folder + "/soundFX/" + kCheers[slot % 8].name});
  // Slots 12..16 take these five files in order, e.g. slot 12 gets fanfare.wav; the loop above
  // cycles slots 0..11 through kCheers, so slot 9 gets kCheers[1], fanfare.wav.
  const char* bands[] = {"fanfare.wav", "applause.wav", "chime.wav", "bells.wav", "laugh.wav"};
  for (int band = 0; band < 5; ++band)
    keys.append({"FX", QString::number(12 + band), folder + "/soundFX/" + bands[band]});

  const QString playerFont = QStringLiteral("Garuda");
  const QString managerFont = QStringLiteral("Loma");
  // Each style section is written twice, live and _Default, with the same values, so a default
  // button restores exactly what was shipped.
  for (const QString& suffix : {QString(), QStringLiteral("_Default")}) {
    keys += GridSection("settingGrid" + suffix, 11, managerFont, 0x000000, 0x800000, true, true);
    keys += GridSection("settingGrid_Main" + suffix, 20, playerFont, 0xFFFFFF, 0, false, false);
    keys += GridSection("settingGrid_Main2" + suffix, 24, playerFont, 0x00FFFF, 0xFFFFFF, true, false);
  }
  return keys;
}

bool WriteTitlePicture(const QString& path) {
  // A 1280 by 720 picture: a vertical gradient with three centred lines of text.
  QImage image(1280, 720, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, 720);
  g.setColorAt(0, QColor(18, 12, 60));
  g.setColorAt(1, QColor(120, 20, 90));
  p.fillRect(image.rect(), g);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont big(QStringLiteral("Garuda"), 96, QFont::Bold);
  p.setFont(big);
  p.setPen(QColor(255, 220, 90));
  p.drawText(QRect(0, 170, 1280, 200), Qt::AlignCenter, QStringLiteral("Tunora"));
  QFont line(QStringLiteral("Garuda"), 40);
  p.setFont(line);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 390, 1280, 120), Qt::AlignCenter, QStringLiteral("ยินดีต้อนรับสู่คาราโอเกะ"));
  QFont hint(QStringLiteral("Garuda"), 22);
  p.setFont(hint);
  p.setPen(QColor(220, 220, 255));
  p.drawText(QRect(0, 560, 1280, 80), Qt::AlignCenter, QStringLiteral("พิมพ์รหัสเพลงหรือชื่อเพลง แล้วกด Enter"));
  // end() finishes painting before the image is saved.
  p.end();
  // Saved as JPEG at quality 90; false when the save fails.
  return image.save(path, "JPG", 90);
}

LayoutResult LayOutProgramFolder(const QString& folder, bool withDemoAlbum) {
  LayoutResult result;
  QDir dir(folder);
  // mkpath(".") creates the folder and any missing parents, and also succeeds when the folder
  // already exists.
  if (!dir.mkpath(QStringLiteral("."))) {
    result.error = QStringLiteral("Cannot create the program folder ") + folder;
    return result;
  }
  for (const char* sub : {"song", "Picture", "soundFX", "rpt"}) {
    if (!dir.exists(sub)) {
      if (!dir.mkpath(sub)) {
        result.error = QStringLiteral("Cannot create the folder ") + dir.filePath(sub);
        return result;
      }
      // Only folders made in this run are listed, each with a trailing "/".
      result.created << QString::fromLatin1(sub) + "/";
    }
  }

  // Settings: only keys that are not there yet, so a second run keeps the user's.
  const QString ini = dir.filePath(QStringLiteral("config.ini"));
  bool addedKeys = false;
  for (const ShippedKey& k : ShippedSettings(dir.absolutePath())) {
    // No stored value would equal this default, so a key stored as an empty string still counts as
    // present and is not overwritten.
    const QString marker = QStringLiteral("\x01missing\x01");
    if (platform::profile::GetPrivateProfileString(k.section, k.key, marker, ini) != marker) continue;
    if (platform::profile::WritePrivateProfileString(k.section, k.key, k.value, ini) ==
        platform::profile::WriteResult::Failed) {
      result.error = QStringLiteral("Cannot write ") + ini;
      return result;
    }
    addedKeys = true;
  }
  // config.ini is listed once, and only when at least one key was added.
  if (addedKeys) result.created << QStringLiteral("config.ini");

  const QString titlePath = dir.filePath(QStringLiteral("title.jpg"));
  if (!QFileInfo::exists(titlePath)) {
    if (!WriteTitlePicture(titlePath)) {
      result.error = QStringLiteral("Cannot write ") + titlePath;
      return result;
    }
    result.created << QStringLiteral("title.jpg");
  }
  if (!WriteIfMissing(dir.filePath(QStringLiteral("Happy.WAV")), MakeHappyWav(), result.created)) {
    result.error = QStringLiteral("Cannot write Happy.WAV");
    return result;
  }
  for (const CheerFile& c : kCheers) {
    if (!WriteIfMissing(dir.filePath(QStringLiteral("soundFX/")) + c.name, MakeCheerWav(c.cheer), result.created)) {
      result.error = QStringLiteral("Cannot write soundFX/") + c.name;
      return result;
    }
  }

  // Returns at once on failure, with whatever WriteReportTemplates put in result.error.
  if (!WriteReportTemplates(dir.filePath(QStringLiteral("rpt")), result.created, &result.error)) return result;

  const QString database = dir.filePath(QStringLiteral("karaoke.mdb"));
  bool newDatabase = false;
  if (!QFileInfo::exists(database)) {
    QString why;
    if (!core::schema::CreateDatabase(database, core::schema::Format::Current, &why)) {
      result.error = QStringLiteral("Cannot create karaoke.mdb: ") + why;
      return result;
    }
    newDatabase = true;
    result.created << QStringLiteral("karaoke.mdb");
  }
  // The demo album is added only to a database made in this same run, so rerunning on a folder in
  // use never adds it.
  if (withDemoAlbum && newDatabase) {
    QString why;
    if (!library::demo::CreateDemoLibrary(dir.absolutePath(), &why)) {
      result.error = QStringLiteral("Cannot make the demo album: ") + why;
      return result;
    }
    result.created << QStringLiteral("demo album");
  }
  // Reached only after every step succeeded.
  result.ok = true;
  return result;
}

}  // namespace setup
