#pragma once
// The player's start-up. Checks the configured song database; when it is
// there: registers the data source, connects, makes the program folders,
// applies the start options, and brings up the player window, the hidden
// microphone monitor and the control bar. When it is missing: warns and opens
// the database location dialog, whose OK runs Main again.
namespace modMain {

void Main();

}  // namespace modMain
