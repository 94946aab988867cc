#pragma once
// One core, two flavours: where the player and the manager behave differently
// (SQL literal helper, null guards, the logger's box, Set_ODBC, list rows...),
// the core asks this value, which each program's main() sets once.
#include <QString>

namespace core {

enum class Flavour { Player, Manager };

void SetFlavour(Flavour flavour);
Flavour CurrentFlavour();
inline bool IsPlayer() { return CurrentFlavour() == Flavour::Player; }
inline bool IsManager() { return CurrentFlavour() == Flavour::Manager; }

// The caption of the program's message boxes:
// "Sorvane Tunora Player 1.011" in the player, "Sorvane Tunora 1.011" in the manager.
QString ProgramTitle();

}  // namespace core
