// Timers count in milliseconds of the firmware clock. Each tick adds the time
// since the previous count, so a late tick loses nothing.
#include "timer.h"

#include "music.h"
#include "target.h"
#include "config/language.h"
#include "protocol/protocol.h"

namespace {

// Nonzero while the timer runs; update_timer adds time only then.
u8 timer_state[NUM_TIMERS];
// Milliseconds; a countdown goes below zero once its time is up.
s32 timer_val[NUM_TIMERS];
// Clock reading up to which time has been counted. Every start must refresh it, or the pause
// before the start would be counted too.
u32 last_time[NUM_TIMERS];

// Power-on reminder.
u32 power_alarm_time;  // 0: not armed yet
// Throttle reading from the previous TIMER_Power call.
s32 power_throttle;

constexpr s32 PERMANENT_LIMIT = 359999899;  // just under 100 hours
constexpr s32 SOURCE_ON = -9000;            // a timer source is on above -90 %
constexpr s32 IDLE_BAND = 999;

bool is_proportional(u8 type) {
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP;
}

// Whether the clock has reached t, safe across the 32-bit wrap.
bool reached(u32 now, u32 t) {
    // The unsigned difference read as signed: now = 5 and t = 0xFFFFFFFB give 10, so t is reached.
    // This holds while the two are less than 2^31 ms apart.
    return (s32)(now - t) >= 0;
}

// An unset or out-of-range source reads as 0, and the inverse flag flips the sign of the result.
s32 source_value(u8 src) {
    unsigned s = MIXER_SRC(src);
    s32 v;
    if (s == 0 || s > NUM_SOURCES)
        v = 0;
    else if (s <= NUM_TX_INPUTS || s > NUM_TX_INPUTS + NUM_CHANNELS)
        v = MIXER_GetInputs()[s];  // inputs and PPM inputs are read as they are
    else
        v = MIXER_GetChannel(s - (NUM_TX_INPUTS + 1), APPLY_SAFETY);
    return MIXER_SRC_IS_INV(src) ? -v : v;
}

// A source of 0 reads as 0, which is above the limit and so counts as on. Callers therefore test
// that a source is set before asking.
bool source_on(u8 src) {
    return source_value(src) > SOURCE_ON;
}

s32 abs32(s32 v) {
    return v < 0 ? -v : v;
}

// Whether the time t, counting down from v by elapsed, passes a multiple w.
bool passes(s64 v, s64 elapsed, s64 w) {
    return v > w && v - elapsed <= w;
}

void count_down(u8 i, s32 elapsed) {
    const CountDownTimerSettings &cfg = Transmitter.countdown_timer_settings;
    s64 v = timer_val[i];
    // The extra 1000 ms lets the mark at prealert_time itself sound, since v is still just above
    // it on the tick that crosses it. The lower bound leaves zero to the alarm below.
    if (cfg.prealert_time && cfg.prealert_interval && v > cfg.prealert_interval &&
        v < (s64)cfg.prealert_time + 1000) {
        // Rounds down to the next mark: with an interval of 10000, v = 20050 gives 20000, and an
        // elapsed time of 100 passes it. Landing exactly on 20000 does not sound twice, because
        // passes needs v above the mark.
        s64 w = v / cfg.prealert_interval * cfg.prealert_interval;
        if (passes(v, elapsed, w)) MUSIC_Play(MUSIC_TIMER_WARNING);
    }
    if (v < 0 && cfg.timeup_interval) {
        // Division truncates toward zero, so one interval is subtracted first to get the next mark
        // below v: with 10000, v = -5 gives -10000 and v = -10000 gives -20000.
        s64 w = (v - cfg.timeup_interval) / cfg.timeup_interval * cfg.timeup_interval;
        if (passes(v, elapsed, w)) MUSIC_Play((u16)(MUSIC_ALARM1 + i));
    }
    if (v >= 0 && v < elapsed) MUSIC_Play((u16)(MUSIC_ALARM1 + i));
    s64 next = v - elapsed;
    // The sum is done in 64 bits and held at the lowest s32, so a long overrun can't wrap to a
    // positive time.
    timer_val[i] = next < INT32_MIN ? INT32_MIN : (s32)next;
}

void update_timer(u8 i, u32 now) {
    Timer &t = Model.timer[i];
    unsigned speed = 100;
    if (is_proportional(t.type)) {
        // A proportional timer without a source stands still.
        speed = 0;
        if (t.src) {
            // Deflection either way from the centre sets the rate in percent, capped at 100: a
            // value of -5000 runs the timer at half speed.
            s32 v = abs32(source_value(t.src)) / 100;
            speed = v > 100 ? 100 : (unsigned)v;
        }
    } else if (t.src) {
        u8 want = source_on(t.src);
        // The source decides the state, so a manual TIMER_StartStop on a timer with a source is
        // undone at the next update.
        if (want != timer_state[i]) {
            timer_state[i] = want;
            if (want) last_time[i] = now;
        }
    }
    if (timer_state[i]) {
        u32 elapsed = now - last_time[i];
        // Widened to 64 bits because elapsed times speed can exceed 32 bits after a long gap.
        if (is_proportional(t.type)) elapsed = (u32)((u64)elapsed * speed / 100);
        switch (t.type) {
            case TIMER_STOPWATCH:
            case TIMER_STOPWATCH_PROP:
                timer_val[i] += (s32)elapsed;
                break;
            case TIMER_PERMANENT:
                timer_val[i] += (s32)elapsed;
                if (timer_val[i] > PERMANENT_LIMIT || timer_val[i] < 0) timer_val[i] = 0;
                // The total is kept in the model too, where TIMER_Reset picks it up again.
                t.val = (u32)timer_val[i];
                break;
            case TIMER_COUNTDOWN:
            case TIMER_COUNTDOWN_PROP:
                count_down(i, (s32)elapsed);
                break;
            default:
                break;
        }
        last_time[i] = now;
    }
    // Comes after the count, so the reset value is what remains, and it is applied again on each
    // update while the source stays on.
    if (t.resetsrc && source_on(t.resetsrc)) TIMER_Reset(i);
}

}  // namespace

// Model must already hold the timer settings, since TIMER_Reset reads them.
void TIMER_Init() {
    for (u8 i = 0; i < NUM_TIMERS; i++) TIMER_Reset(i);
    power_alarm_time = 0;
    power_throttle = 0;
}

void TIMER_Reset(u8 i) {
    if (i >= NUM_TIMERS) return;
    const Timer &t = Model.timer[i];
    if (is_proportional(t.type)) {
        // Proportional timers are always running; TIMER_StartStop refuses them and only the source
        // changes their rate.
        timer_state[i] = 1;
        last_time[i] = CLOCK_getms();
    } else {
        timer_state[i] = 0;
    }
    switch (t.type) {
        case TIMER_COUNTDOWN:
        case TIMER_COUNTDOWN_PROP:
            // The setting is in seconds: 90 becomes 90000.
            timer_val[i] = (s32)t.timer * 1000;
            break;
        case TIMER_PERMANENT:
            // A permanent timer returns to its saved total rather than to zero; a total beyond the
            // limit starts over.
            timer_val[i] = t.val > (u32)PERMANENT_LIMIT ? 0 : (s32)t.val;
            break;
        default:
            timer_val[i] = 0;
            break;
    }
}

void TIMER_StartStop(u8 i) {
    if (i >= NUM_TIMERS || is_proportional(Model.timer[i].type)) return;
    timer_state[i] = !timer_state[i];
    if (timer_state[i]) last_time[i] = CLOCK_getms();
}

s32 TIMER_GetValue(u8 i) {
    return i < NUM_TIMERS ? timer_val[i] : 0;
}

void TIMER_SetValue(u8 i, s32 value) {
    if (i < NUM_TIMERS && Model.timer[i].type == TIMER_PERMANENT) timer_val[i] = value;
}

void TIMER_Update() {
    u32 now = CLOCK_getms();
    if (PROTOCOL_WaitingForSafe()) return;
    if (Transmitter.power_alarm) TIMER_Power();
    for (u8 i = 0; i < NUM_TIMERS; i++) update_timer(i, now);
}

void TIMER_Power() {
    u32 now = CLOCK_getms();
    // The setting is in minutes: 10 gives 600000 ms.
    u32 wait = Transmitter.power_alarm * 60000u;
    // The stick mode decides which of inputs 2 and 3 is the throttle; the elevator is the other
    // one.
    bool throttle_on_2 = Transmitter.mode == MODE_2 || Transmitter.mode == MODE_4;
    s32 throttle = CHAN_ReadInput(throttle_on_2 ? 2 : 3);
    s32 elevator = CHAN_ReadInput(throttle_on_2 ? 3 : 2);
    if (power_alarm_time == 0) power_alarm_time = now + wait;
    // The throttle rests anywhere, so only its movement counts; comparing the
    // values (not their magnitudes) also sees a move through the centre.
    bool idle = abs32(elevator) <= IDLE_BAND && abs32(CHAN_ReadInput(1)) <= IDLE_BAND &&
                abs32(CHAN_ReadInput(4)) <= IDLE_BAND && abs32(throttle - power_throttle) <= IDLE_BAND &&
                ScanButtons() == 0 && !SPITouch_IRQ();
    if (idle && reached(now, power_alarm_time)) {
        // While nobody touches anything the reminder repeats every two seconds.
        power_alarm_time = now + 2000;
        MUSIC_Play(MUSIC_SHUTDOWN);
    } else if (!idle) {
        // Activity puts the reminder off by the full wait again.
        power_alarm_time = now + wait;
    }
    power_throttle = throttle;
}

const char *TIMER_SetString(char *str, s32 time) {
    const char *sign = "";
    u32 mag = (u32)time;
    if (time < 0) {
        sign = "-";
        // Negated as unsigned, because the lowest s32 has no positive counterpart.
        mag = 0u - (u32)time;
    }
    u32 hours = mag / 3600000;
    // 3725000 ms gives 1 hour and 125 seconds left, which become 2 minutes and 5 seconds:
    // 01:02:05.
    u32 seconds = mag / 1000 - hours * 3600;
    u32 minutes = seconds / 60;
    seconds %= 60;
    if (hours > 0)
        tfp_sprintf(str, "%s%02d:%02d:%02d", sign, (int)hours, (int)minutes, (int)seconds);
    else
        tfp_sprintf(str, "%s%02d:%02d", sign, (int)minutes, (int)seconds);
    return str;
}

const char *TIMER_Name(char *str, u8 timer) {
    tfp_sprintf(str, "%s%d", _tr("Timer"), timer + 1);
    return str;
}
