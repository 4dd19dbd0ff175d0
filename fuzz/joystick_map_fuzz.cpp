// Feeds arbitrary bytes to the joystick mapping reader, then writes the map
// it made back over the same file and reads that again: the second read
// must give the same map.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_dir.h"
#include "target/common/emu/joystick.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool entered = false;
    if (!entered) {
        fuzz_enter_scratch_dir();
        entered = true;
    }
    fuzz_write("joystick.ini", data, size);
    JoyMap map, again;
    JOYMAP_DefaultTransmitter(&map);
    JOYMAP_Load("joystick.ini", "Virtual Joystick", &map);
    if (!JOYMAP_Save("joystick.ini", "Virtual Joystick", &map, JOY_MAX_AXES, JOY_MAX_BUTTONS, JOY_MAX_HATS))
        return 0;
    JOYMAP_Clear(&again);
    if (!JOYMAP_Load("joystick.ini", "Virtual Joystick", &again)) abort();
    if (memcmp(&map, &again, sizeof(map)) != 0) abort();
    for (int raw : {-32768, -1, 0, 1, 32767})
        for (const JoyAxis &a : map.axis) {
            s32 v = JOYMAP_AxisValue(&a, raw);
            if (v < -10000 || v > 10000) abort();
        }
    return 0;
}
