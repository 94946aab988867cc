/*
 * Returns one function-local static state, created on the first call.
 */
#include "media/VocalCut.h"

namespace media {

VocalCutState& VocalCut() {
  static VocalCutState state;
  return state;
}

}  // namespace media
