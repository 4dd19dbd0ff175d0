// Neutral defaults for the operations the flight services call whose owners
// have not landed yet; a real definition replaces each at link time.
#include "common.h"
#include "target.h"


// Host layer.
