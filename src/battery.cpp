// Thresholds have 200 mV of hysteresis so that a voltage sagging under load
// does not toggle the alarm on every tick.
#include "battery.h"

#include "music.h"
#include "target.h"
#include "config/tx.h"

namespace {

constexpr unsigned HYSTERESIS = 200;

u8 warned;
u32 next_battery_warning;
u8 single_warning_done;  // an interval of 0 plays the tune once per low period

AutoDimmerState auto_dimmer_state;
u32 last_time;

const BatteryCriticalActions *actions = &battery_critical_defaults;

// The signed difference stays right when the millisecond counter wraps: now = 5 and t = 0xFFFFFFFB
// differ by 10, so t is reached.
bool reached(u32 now, u32 t) {
    return (s32)(now - t) >= 0;
}

// With an alarm threshold of 3500 the low flag sets at 3499 and clears only at 3701; from 3500 to
// 3700 it keeps its state.
void check_alarm(unsigned v, u32 now) {
    if (v < Transmitter.batt_alarm && !(warned & BATTERY_LOW)) {
        warned |= BATTERY_LOW;
        // Due at once, so the tune starts in this same call.
        next_battery_warning = now;
        single_warning_done = 0;
    } else if (v > Transmitter.batt_alarm + HYSTERESIS) {
        warned &= (u8)~BATTERY_LOW;
    }
    if (!(warned & BATTERY_LOW) || !reached(now, next_battery_warning)) return;
    // With no interval the tune would start on every tick; play it once.
    if (Transmitter.batt_warning_interval == 0) {
        if (single_warning_done) return;
        single_warning_done = 1;
    }
    MUSIC_Play(MUSIC_BATT_ALARM);
    next_battery_warning = now + Transmitter.batt_warning_interval * 1000u;
}

void check_critical(unsigned v) {
    // The saves must come before flash writes are blocked. The flag lets the sequence run once per
    // drop, until the voltage has risen past the hysteresis.
    if (v < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
        actions->leave_range_test();
        actions->save_model();
        actions->save_tx();
        SPI_FlashBlockWriteEnable(0);
        warned |= BATTERY_CRITICAL;
        actions->show_dialog();
    } else if (v > Transmitter.batt_critical + HYSTERESIS && (warned & BATTERY_CRITICAL)) {
        warned &= (u8)~BATTERY_CRITICAL;
        SPI_FlashBlockWriteEnable(1);
    }
}

}  // namespace

u8 BATTERY_Check() {
    unsigned v = PWR_ReadVoltage();
    u32 now = CLOCK_getms();
    check_alarm(v, now);
    check_critical(v);
    return warned;
}

void BATTERY_Init() {
    warned = 0;
    next_battery_warning = 0;
    single_warning_done = 0;
}

void BATTERY_SetCriticalActions(const struct BatteryCriticalActions *a) {
    actions = a ? a : &battery_critical_defaults;
}

void AUTODIMMER_Init() {
    last_time = CLOCK_getms();
    auto_dimmer_state = AUTODIMMER_STOP;
}

void AUTODIMMER_Update() {
    const AutoDimmer &cfg = Transmitter.auto_dimmer;
    if (cfg.timer == 0 || cfg.backlight_dim_value >= Transmitter.backlight) return;
    // AUTODIMMER_START means already dimmed, so the brightness is set once and then left until
    // AUTODIMMER_Check restores it.
    if (auto_dimmer_state == AUTODIMMER_START) return;
    u32 now = CLOCK_getms();
    if (now - last_time < cfg.timer) return;
    last_time = now;
    BACKLIGHT_Brightness(cfg.backlight_dim_value);
    auto_dimmer_state = AUTODIMMER_START;
}

void AUTODIMMER_Check() {
    // Each call restarts the idle period, even with dimming off; the full brightness is written
    // only if the light was dimmed.
    last_time = CLOCK_getms();
    const AutoDimmer &cfg = Transmitter.auto_dimmer;
    if (cfg.timer && cfg.backlight_dim_value < Transmitter.backlight &&
        auto_dimmer_state == AUTODIMMER_START) {
        BACKLIGHT_Brightness(Transmitter.backlight);
        auto_dimmer_state = AUTODIMMER_STOP;
    }
}

enum AutoDimmerState AUTODIMMER_State() {
    return auto_dimmer_state;
}
