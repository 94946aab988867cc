#pragma once
// The player's windows use the forms registry of core under its old name.
#include "core/Forms.h"

namespace player {
using core::Forms;
}  // namespace player
