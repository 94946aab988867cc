#pragma once
// What the programs do when the song library's file is damaged (cut short,
// a page of other bytes, its header overwritten, no database at all, an
// empty file): one Thai box names the file and says what the host can do,
// and nothing more is written into it.
//
// The error guard asks it for every failure that escapes a procedure
// (ErrorGuard.h): a failure whose description says the file is damaged
// (platform::db::DescribesDamage) is said once per opening, whether the opening
// at the start met it or a read of the list later met a damaged page; the
// shared connection is closed then, so that no write reaches the file. The
// reads of the closed library that follow are the same news and say nothing
// more. The manager's database window stays open to a restore from a
// backup, which writes a whole library in its place.
#include <QString>

namespace platform {
class BasicError;
}

namespace core {

// Whether a failure says the library's file is damaged.
bool IsDamaged(const platform::BasicError& error);

// "ไฟล์ฐานข้อมูลรายการเพลง <file> เสียหาย ..." with the way to restore it:
// in the manager's database window, from the player through the manager.
QString DamagedLibraryText(const QString& file);

// Says DamagedLibraryText for the library the programs use (the shared
// connection's file, else the one the start opens) once per opening, on the
// window's thread, and closes the shared connection. The failure is logged
// once, without the program-fault box.
void SayLibraryDamaged(const QString& object, const QString& procedure, const platform::BasicError& error);

// Whether the host has been told since the library was last opened anew.
bool LibraryDamageSaid();
// A new opening of the library (the start, the reopening after a restore):
// a damage it meets is news again.
void NewLibraryOpening();

}  // namespace core
