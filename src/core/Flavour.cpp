/*
 * Keeps the flavour in one file-local value, Player until SetFlavour changes it; ProgramTitle
 * picks the caption from that value.
 */
#include "core/Flavour.h"

namespace core {
namespace {
Flavour g_flavour = Flavour::Player;
}

void SetFlavour(Flavour flavour) { g_flavour = flavour; }
Flavour CurrentFlavour() { return g_flavour; }

QString ProgramTitle() {
  return g_flavour == Flavour::Player ? QStringLiteral("Sorvane Tunora Player 1.011")
                                      : QStringLiteral("Sorvane Tunora 1.011");
}

}  // namespace core
