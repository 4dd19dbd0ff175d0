// Neutral stand-ins for the mixer-editing and setup pages, which other parts of
// the firmware provide; a real definition replaces each one at link time.
// Until then such a page shows an empty screen that Exit leaves.
#include "pages/480x272x16/pages.h"


