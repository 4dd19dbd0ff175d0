// Neutral defaults for operations of other areas that the controls, inputs
// and buttons call; the real definitions replace them at link time.
#include <cstdlib>

#include "target.h"

// Stick-mode mapping: mode 2 swaps inputs 2 and 3, mode 3 swaps 1 and 4,
// mode 4 does both; mode 1 and every other input map to themselves.
