// Neutral stand-ins for operations of other areas that the mixer calls; the
// real definitions replace them at link time once they land.
#include "common.h"
#include "target.h"

