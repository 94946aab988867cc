#pragma once
// The manager's start-up: registers the data source for the program folder's
// Karaoke.mdb, opens the shared connection, makes sure the folders song,
// Picture and soundFX exist and shows the main window frmEditList. Each step
// reports its own failure (logged, with the manager's error box) and the next
// one runs, so the window opens also without a working database.
namespace manager {

void Main();
// The manager's end on a logout or a closed terminal (platform::EndSignals),
// once no run is under way: the import window closes as its close button
// closes it, the main window as its exit does, and the program ends, whatever
// window would hold it back.
void End();

}  // namespace manager
