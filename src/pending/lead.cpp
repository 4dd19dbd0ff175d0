// Neutral defaults for operations whose owners have not landed yet; a real
// definition anywhere in the firmware replaces them at link time.
#include "target.h"

