#pragma once
// Every caption and message of the upgrade program, in one place: the window,
// the status line and the boxes of a run use these texts and no others.
#include <QString>

namespace upgrade::text {

// The upgrade program's own title (it carries the version of its release, not
// the player's).
inline const QString ProgramTitle = QStringLiteral("Sorvane Tunora Player 1.006");
inline const QString WindowCaption = QStringLiteral("ถ่ายโอนข้อมูล ") + ProgramTitle;

// Box titles.
inline const QString ErrorTitle = QStringLiteral("ผิดพลาด");
inline const QString ConfirmTitle = QStringLiteral("ยืนยัน");

// Window captions.
inline const QString Heading = QStringLiteral("โปรแกรมถ่ายโอนฐานข้อมูล สำหรับโปรแกรมทูโนรา 1.006");
inline const QString SourceFrame = QStringLiteral("กรุณาเลือกไฟล์ฐานข้อมูลเวอร์ชั่นเก่า (ต้นทาง )");
inline const QString TargetFrame = QStringLiteral("กรุณาเลือกไฟล์ฐานข้อมูลเวอร์ชั่นใหม่ ( ปลายทาง )");
inline const QString Browse = QStringLiteral("เรียกดู");
inline const QString Start = QStringLiteral("เริ่มถ่ายโอน");
inline const QString Close = QStringLiteral("ปิด");
// The status line before the first run: who makes the program and where to ask.
inline const QString ContactLine = QStringLiteral("สอบถามการใช้งาน : ฝ่ายบริการลูกค้า Sorvane Tunora");

// The file dialog: one entry naming the database file, and its title.
inline const QString DatabaseFilter = QStringLiteral("karaoke.mdb|karaoke.mdb");
inline const QString ChooseSourceTitle = QStringLiteral("เลือกไฟล์ฐานข้อมูลเวอร์ชั่นเก่า");
inline const QString ChooseTargetTitle = QStringLiteral("เลือกไฟล์ฐานข้อมูลเวอร์ชั่นใหม่");

// Boxes of a run.
inline const QString NoPaths = QStringLiteral("กรุณาระบุตำแหน่งไฟล์  !");
inline const QString SamePlace = QStringLiteral("ตำแหน่งไฟล์ ต้นทาง กับปลายทางจะอยู่ตำแหน่งเดียวกันไม่ได้ !");
inline const QString SourceMissing = QStringLiteral("ไม่พบไฟล์ในตำแหน่งที่ระบุไว้ !");
inline const QString NotSongDatabase =
    QStringLiteral("ไฟล์ต้นทางไม่ใช่ฐานข้อมูลเพลงของโปรแกรมทูโนรา จึงไม่ได้ถ่ายโอน !");
inline const QString AccessJetSource = QStringLiteral(
    "ไฟล์ต้นทางเป็นไฟล์ Microsoft Access (Jet) ซึ่งโปรแกรมนี้ยังอ่านไม่ได้ จึงไม่ได้ถ่ายโอน !");
// A source that cannot be read whole, named with its path.
inline QString DamagedSource(const QString& file) {
  return QStringLiteral("ไฟล์ต้นทาง %1 เสียหาย อ่านข้อมูลได้ไม่ครบ จึงไม่ได้ถ่ายโอน และไม่ได้แก้ไขไฟล์นี้ !\r"
                        "กรุณาเลือกไฟล์สำรองของฐานข้อมูลเดิมที่ยังไม่เสียหายเป็นต้นทาง")
      .arg(file);
}
inline const QString AreYouSure = QStringLiteral("คุณแน่ใจหรือไม่ที่จะถ่ายโอนฐานข้อมูล ? ");
inline const QString CopyFailed = QStringLiteral("ไม่สามารถคัดลอกไฟล์ได้ !");
inline const QString RegistrationFailed =
    QStringLiteral("ไม่สามารถบันทึกแหล่งข้อมูล velmo ให้ชี้ไปยังไฟล์ปลายทางได้ !");
inline const QString ConnectionFailed =
    QStringLiteral(" กรุณาตรวจสอบการเชื่อมต่อระหว่างเครือข่ายหรือ ตำแหน่งที่ไฟล์ฐานข้อมูลติดตั้งอยู่");

// Status line texts of a run.
inline const QString Copied = QStringLiteral("ดำเนินการ คัดลอกสมบูรณ์");
inline const QString CreatingColumns = QStringLiteral("ดำเนินการสร้างตาราง song ....");
inline const QString SchemaFailed = QStringLiteral("การสร้าง ตาราง song   ล้มเหลว...!!!");
inline const QString Done = QStringLiteral("การถ่ายโอนฐานข้อมูลเสร็จสมบูรณ์");

}  // namespace upgrade::text
