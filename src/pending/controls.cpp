// Neutral defaults for operations of other areas that the controls, inputs
// and buttons call; the real definitions replace them at link time.
#include <cstdlib>

#include "target.h"

// Stick-mode mapping: mode 2 swaps inputs 2 and 3, mode 3 swaps 1 and 4,
// mode 4 does both; mode 1 and every other input map to themselves.
[[gnu::weak]] unsigned MIXER_MapChannel(unsigned channel) {
    unsigned m = Transmitter.mode;
    if (m == MODE_2 || m == MODE_4) {
        if (channel == 2) return 3;
        if (channel == 3) return 2;
    }
    if (m == MODE_3 || m == MODE_4) {
        if (channel == 1) return 4;
        if (channel == 4) return 1;
    }
    return channel;
}
[[gnu::weak]] void GUI_HandleInput(int, int) {}
