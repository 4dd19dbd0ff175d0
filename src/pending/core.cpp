// Neutral defaults for operations of other areas that start-up, the event
// loop and the host layer call; the real definitions replace them at link
// time.
#include "target.h"

// Radio: the chip driver reports the reduced-power module once it exists.
[[gnu::weak]] int CYRF_MaxPower() {
    return TXPOWER_100mW;
}
