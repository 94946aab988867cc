#pragma once
// What the programs do when another program (a database browser, a script,
// the stock sqlite3 shell) holds the song library past the wait: one Thai box
// says the library is in use by another program, with Retry and Cancel.
//
// The start and the reconnect after a compaction or a restore ask it for the
// opening (modMainConnect.h). In the manager every statement of the shared
// connection run on the window's thread asks it too (AnswerLibraryInUse):
// the statement tries again in short waits for a few seconds, the windows
// repainting between them, then the box asks. Retry runs the statement again
// once the other program lets go; Cancel fails it with
// platform::db::LockDeclined, which the error guard logs without the
// program-fault box (the user has been told), and so every statement after
// it until the window's event loop turns again: one box for one click.
#include <QString>

namespace core {

// The box: lead + InUseReason(file), Retry and Cancel, with the exclamation
// icon. True for Retry.
bool AskRetryWhileInUse(const QString& lead, const QString& file);

// "เปิดฐานข้อมูลรายการเพลงไม่ได้ เพราะ": the lead of an opening.
QString OpeningInUseLead();

// From now on a statement of Conn() on the window's thread that meets
// another program's lock waits (yielding) and then asks, as above.
void AnswerLibraryInUse();

}  // namespace core
