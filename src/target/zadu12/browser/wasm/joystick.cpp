// Game controllers in the browser build: none. The page's own on-screen
// sticks and switches stand in for them; these answer as a host with no
// device plugged in, so the shared host code needs no special case.
#include "target/common/emu/joystick.h"

int JOYSTICK_Start(int) {
    tfp_printf("Game controllers are not read in the browser; use the on-screen sticks\n");
    return 0;
}
int JOYSTICK_Active() {
    return 0;
}
void JOYSTICK_Poll() {}
void JOYSTICK_Check() {}
void JOYSTICK_Reapply() {}
void JOYSTICK_Stop() {}
int JOYSTICK_List() {
    return 0;
}
int JOYSTICK_Calibrate(int, int) {
    return 1;
}
int JOYSTICK_CalibrateBegin(int) {
    return 0;
}
void JOYSTICK_CalibrateSample() {}
int JOYSTICK_CalibrateFinish() {
    return 0;
}
int JOYSTICK_AttachVirtual(int, int, int, int) {
    return 0;
}
int JOYSTICK_SetVirtual(char, int, int) {
    return 0;
}
int JOYSTICK_DetachVirtual() {
    return 0;
}
