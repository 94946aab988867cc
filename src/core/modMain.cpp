/*
 * Implements the shared helpers declared in modMain.h. Each public helper runs its body inside
 * core::Guard under "modMain" and its own name, so a raised error is logged and the helper returns
 * what its result held before the body ran: "" for texts, 0 for numbers, 1899-12-30 for dates and
 * "False" for CopyFileData. The three folder look-ups share FolderOfFirstRow, which binds the key
 * to a one-row album query and passes the folder through chkPath, so a folder missing on disk also
 * gives "". Player and manager differences are read from core::IsPlayer or core::IsManager at each
 * call.
 */
#include "core/modMain.h"

#include <QCoreApplication>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

namespace modMain {
namespace {

const QString kObject = QStringLiteral("modMain");
const QString kPlayerFilter = QStringLiteral(":';/*#!&^");

// Runs pending events only when an application object exists, so tools without one can call
// CopyFileData too.
void YieldToEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The key names a file when its last path part holds a "."; otherwise it is a song id.
bool IsFileNameKey(const QString& key) {
  // Example: "0001/01.dat" is a file key because "01.dat" holds a dot, while "A0012" is taken as a
  // song id.
  return platform::FileSystem::GetFileName(key).contains(u'.');
}

// The album folder of the first row of a look-up, "" when none or no such folder.
QString FolderOfFirstRow(const QString& sql, const QString& value) {
  platform::db::Recordset rs = core::Conn().Query(sql, {value});
  QString result;
  if (!rs.AtEnd() && !rs.IsNull(0)) {
    const QString folder = rs.Value(0).toString();
    // A blank stored folder gives "", and chkPath also gives "" when the folder is not on disk.
    if (!folder.trimmed().isEmpty()) result = chkPath(folder);
  }
  rs.Close();
  return result;
}

}  // namespace

QString SQ(QString& text) {
  QString result;
  core::Guard(kObject, QStringLiteral("SQ"), [&] {
    if (core::IsPlayer()) {
      QString kept;
      kept.reserve(text.size());
      // Example for the player: "Rock & Roll's" becomes "Rock  Roll" + "s" ("Rock  Rolls", two
      // spaces kept), and the result is "'Rock  Rolls' ".
      for (const QChar c : text)
        if (!kPlayerFilter.contains(c)) kept += c;
      text = kept;
      result = u'\'' + kept + QStringLiteral("' ");
    } else {
      result = u'\'' + text.trimmed() + QStringLiteral("' ");
    }
  });
  return result;
}

// The copy takes the write-back, so the caller's text stays as it was.
QString SQ(const QString& text) {
  QString copy = text;
  return SQ(copy);
}

QString SL(const QString& text, int mode) {
  switch (mode) {
    // Example: SL("ab", 2) gives "%ab%".
    case 1: return text + u'%';
    case 2: return u'%' + text + u'%';
    case 3: return u'%' + text;
    default: return {};
  }
}

QString ChkNull(const QVariant& value) {
  QString result;
  core::Guard(kObject, QStringLiteral("ChkNull"), [&] {
    if (value.isNull() || !value.isValid()) {
      result = QStringLiteral("-");
      return;
    }
    const QString text = value.toString();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) result = QStringLiteral("-");
    else result = core::IsManager() ? trimmed : text;
  });
  return result;
}

QDateTime ChkNullDate(const QVariant& value) {
  // This value survives only when the body raises, as the Raise below does.
  QDateTime result(QDate(1899, 12, 30), QTime(0, 0));
  core::Guard(kObject, QStringLiteral("ChkNullDate"), [&] {
    if (value.isNull() || !value.isValid()) {
      result = QDateTime::currentDateTime();
      return;
    }
    if (value.typeId() == QMetaType::QDateTime) {
      result = value.toDateTime();
      return;
    }
    if (value.typeId() == QMetaType::QDate) {
      result = QDateTime(value.toDate(), QTime(0, 0));
      return;
    }
    const QString text = value.toString().trimmed();
    // Patterns are tried in order and the first valid parse wins; a bare date gives midnight.
    for (const QString& pattern : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                   QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
      const QDateTime parsed = QDateTime::fromString(text, pattern);
      if (parsed.isValid()) {
        result = parsed;
        return;
      }
    }
    // Raising ends the lambda; Guard logs it and the 1899-12-30 value above is returned.
    platform::Raise(platform::err::TypeMismatch);
  });
  return result;
}

double ChkNullNumber(const QVariant& value) {
  double result = 0;
  core::Guard(kObject, QStringLiteral("ChkNullNumber"), [&] {
    if (value.isNull() || !value.isValid()) return;
    const double number = platform::basic::Val(value);
    result = core::IsPlayer() ? double(platform::basic::CInt(number)) : number;
  });
  return result;
}

QString chkPath(const QString& path) {
  QString result;
  core::Guard(kObject, QStringLiteral("chkPath"), [&] {
    QString candidate = path;
    // Example: "/music/a" is tested as "/music/a/"; the trim comes after the folder test.
    if (!candidate.endsWith(u'/')) candidate += u'/';
    if (platform::fso().FolderExists(candidate)) result = candidate.trimmed();
  });
  return result;
}

QString genTime(qint64 a, qint64 b) {
  QString result;
  core::Guard(kObject, QStringLiteral("genTime"), [&] {
    // Example: a=0, b=125400 gives 125.4 s, n=125, m=2, n=5, so "2:05"; 3725 s gives "62:05".
    const double seconds = platform::basic::Val(platform::basic::CStr(double(b - a) / 1000.0));
    qint64 n = platform::basic::CLng(seconds);
    if (n < 0) n = 0;  // a position past the length shows no time left
    const qint64 m = n / 60;
    n %= 60;
    result = QString::number(m) + (n < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(n);
  });
  return result;
}

int ChkKeyNumber(int keyAscii) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("ChkKeyNumber"), [&] {
    // Codes up to 26, such as backspace (8), are let through with 0.
    if (keyAscii <= 26) return;
    const char32_t code = char32_t(keyAscii);
    const QString character = QString::fromUcs4(&code, 1);
    // Example: "5" (53) gives 0, "a" (97) gives -1.
    result = QStringLiteral("0123456789.").contains(character, Qt::CaseInsensitive) ? 0 : -1;
  });
  return result;
}

QString CopyFileData(const QString& source, const QString& target) {
  QString result = QStringLiteral("False");
  core::Guard(kObject, QStringLiteral("CopyFileData"), [&] {
    // The event loop runs before and after the blocking copy.
    YieldToEvents();
    platform::fso().CopyFile(source, target, true);
    YieldToEvents();
    result = target;
  });
  return result;
}

QString GetDataPath(const QString& key) {
  QString result;
  core::Guard(kObject, QStringLiteral("GetDataPath"), [&] {
    // A blank key gives "" without a query.
    if (key.trimmed().isEmpty()) return;
    // The stored value is bound unchanged: a file named "Rock & Roll.mp3" is found.
    if (IsFileNameKey(key)) {
      result = FolderOfFirstRow(QStringLiteral("SELECT album.pathFile FROM song INNER JOIN album "
                                               "ON song.idAlbum = album.id "
                                               "WHERE song.pathFileTo = ?1 COLLATE NOCASE LIMIT 1"),
                                key);
    } else {
      // Only the base name of an id key is bound.
      result = FolderOfFirstRow(QStringLiteral("SELECT album.pathFile FROM song INNER JOIN album "
                                               "ON song.idAlbum = album.id "
                                               "WHERE song.id = ?1 COLLATE NOCASE LIMIT 1"),
                                platform::FileSystem::GetBaseName(key));
    }
  });
  return result;
}

QString pathFileSong(const QString& key) {
  QString result;
  // Example: "01.dat" in folder "/lib/song/0001/" gives "/lib/song/0001/01.dat"; an unknown key
  // gives "01.dat".
  core::Guard(kObject, QStringLiteral("pathFileSong"), [&] { result = GetDataPath(key) + key; });
  return result;
}

QString GetDataPathAlbum(const QString& albumId) {
  QString result;
  core::Guard(kObject, QStringLiteral("GetDataPathAlbum"), [&] {
    // The manager trims the id; the player binds it as given.
    const QString id = core::IsManager() ? albumId.trimmed() : albumId;
    result = FolderOfFirstRow(QStringLiteral("SELECT pathFile FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 1"), id);
  });
  return result;
}

}  // namespace modMain
