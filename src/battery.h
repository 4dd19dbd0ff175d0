// Battery watch and backlight dimmer, both run on every 100 ms tick.
#pragma once

#include "common.h"

enum { BATTERY_CRITICAL = 1, BATTERY_LOW = 2 };  // bits of the BATTERY_Check result

enum AutoDimmerState { AUTODIMMER_STOP = 0, AUTODIMMER_START = 1 };

u8 BATTERY_Check();
// Back to the start-up state (nothing warned).
void BATTERY_Init();

void AUTODIMMER_Init();
void AUTODIMMER_Check();
void AUTODIMMER_Update();
enum AutoDimmerState AUTODIMMER_State();

// What a critical battery does besides blocking flash writes; the defaults
// are the page and configuration operations (tests watch them through this).
struct BatteryCriticalActions {
    void (*leave_range_test)();
    void (*save_model)();
    void (*save_tx)();
    void (*show_dialog)();
};
void BATTERY_SetCriticalActions(const struct BatteryCriticalActions *actions);  // nullptr: the defaults
// The defaults: leave the range test, save the model and the transmitter
// settings, show the dialog. The start-up code defines them: the model store
// and the pages sit above the battery watch.
extern const struct BatteryCriticalActions battery_critical_defaults;
