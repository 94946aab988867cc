#pragma once
// Library files damaged as a disk, a copy or another program leaves them,
// for the tests of what the programs say and keep.
#include <QByteArray>
#include <QString>
#include <string>

namespace tunora::test {

enum class Damage {
  CutShort,      // its second half gone, the cut inside a page
  WrongPage,     // the schema's page overwritten with other bytes past the file's header
  SongPages,     // the first page of the song table and of each of its indexes overwritten:
                 // the open reads none of them, a read of the song list meets one
  ZeroedHeader,  // its first 100 bytes zeros
  NotSqlite,     // text where the database was
  Empty,         // no byte left
};

inline constexpr Damage kDamages[] = {Damage::CutShort,     Damage::WrongPage, Damage::SongPages,
                                      Damage::ZeroedHeader, Damage::NotSqlite, Damage::Empty};

std::string DamageName(Damage damage);

// Damages the database file (a song library with its table song); what went
// wrong, empty when nothing did.
QString DamageFile(const QString& file, Damage damage);

// The file's bytes (empty when it cannot be read).
QByteArray FileBytes(const QString& file);

}  // namespace tunora::test
