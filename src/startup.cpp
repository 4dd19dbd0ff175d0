// Start-up, the main loop, one event-loop pass, the touch handler and the
// console diagnostics.
#include "common.h"
#include "target.h"
#include "battery.h"
#include "buttons.h"
#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "datalog.h"
#include "inputs.h"
#include "music.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "telemetry.h"
#include "timer.h"
#include "gui/gui.h"
#include "mixer.h"
#include "screen/480x272x16/lcd.h"
#include "pages/480x272x16/pages.h"

namespace {
constexpr u32 ENTER_BUTTON_MASK = 0x10000;  // bit of button 17, Enter
constexpr u32 LONG_TOUCH_FIRST_MS = 500;
constexpr u32 LONG_TOUCH_REPEAT_MS = 100;
constexpr u32 SHUTDOWN_TUNE_MS = 700;

// The pen state seen by the previous TOUCH_Handler call; comparing it with the current one tells a
// press, a hold and a release apart.
u32 pen_down_last;
// Clock time after which the next long press is sent. It is set anew at every press and means
// nothing while the pen is up.
u32 pen_down_long_at;

void shutdown_orderly();

void retry_shutdown(void *data) {
    (void)data;
    shutdown_orderly();
}

void end_without_saving(void *data) {
    (void)data;
    PWR_Shutdown();
}

void shutdown_orderly() {
    if (!(BATTERY_Check() & 1)) {
        PAGE_Test();
        if (!MAIN_SaveBeforeEnd(retry_shutdown)) return;
    }
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        // A busy wait on the clock, not a sleep: the tick keeps running the
        // tune player while the main thread waits.
        u32 start = CLOCK_getms();
        while ((s32)(CLOCK_getms() - (start + SHUTDOWN_TUNE_MS)) < 0) EMU_Idle();
    }
    PWR_Shutdown();
}

// Prints "name=value  " for every input of first..last whose value changed.
int print_changed_inputs(s32 *last, int first, int last_input) {
    int printed = 0;
    char name[32];
    // `last` is indexed by input number, not from `first`, so it needs last_input + 1 entries.
    for (int i = first; i <= last_input; i++) {
        s32 v = CHAN_ReadRawInput(i);
        if (v == last[i]) continue;
        last[i] = v;
        tfp_printf("%s=%d  ", INPUT_SourceName(name, (unsigned)i), (int)v);
        printed = 1;
    }
    return printed;
}
}  // namespace

int MAIN_SaveBeforeEnd(void (*retry)(void *)) {
    int saved = CONFIG_SaveModelIfNeeded();
    saved = CONFIG_SaveTxIfNeeded() && saved;
    if (saved) return 1;
    // The run goes on with everything still in memory: the pilot frees space
    // and tries again, or ends knowing that the changes are lost.
    PWR_ClearPowerSwitch();
    PAGE_ShowSaveFailedDialog(_tr("end without saving"), retry, end_without_saving, nullptr);
    return 0;
}

struct TouchSink touch_sink = {GUI_CheckTouch, GUI_TouchRelease, AUTODIMMER_Check};
const struct InputSink input_sink = {GUI_HandleInput};

namespace {
void battery_save_model() {
    CONFIG_SaveModelIfNeeded();
}
void battery_save_tx() {
    CONFIG_SaveTxIfNeeded();
}
}  // namespace
const struct BatteryCriticalActions battery_critical_defaults = {PAGE_Test, battery_save_model,
                                                                 battery_save_tx, PAGE_ShowLowBattDialog};

void medium_priority_cb() {
    MIXER_CalcChannels();
}

void Init() {
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    tfp_printf("Start\n");
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    // A provisional level; MAIN_Start sets the user's own once the settings are loaded.
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
    RTC_Init();
}

void MAIN_Run() {
    MAIN_Start();
    for (;;) {
        if (priority_ready) EventLoop();
        PWR_Sleep();
    }
}

void MAIN_Start() {
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);
    // Enter is tested first so that holding it never touches the data directory.
    if ((ScanButtons() & ENTER_BUTTON_MASK) || !FS_Mount()) {
        LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
        USB_Connect();
    }
    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.backlight);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.font[0].font);
    LCD_SetFontColor(Display.font[0].font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();

    priority_ready = 0;
    CLOCK_SetMsecCallback(LOW_PRIORITY, 100);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, 5);
    // The protocol starts only after the first 100 ms tick, by which time
    // the mixer has already computed the channels about twenty times.
    while (!(priority_ready & (1 << LOW_PRIORITY))) EMU_Idle();
    PROTOCOL_InitModules();
    CONFIG_AcceptLoadedModel();
    CONFIG_AcceptLoadedTx();
    GUI_DrawScreen();
}

void EventLoop() {
    CLOCK_ResetWatchdog();
    // Cleared before the work, so a tick that arrives during the pass triggers another one.
    // Several ticks within one pass merge into a single bit.
    PRIORITY_CLEAR(MEDIUM_PRIORITY);
    if (PWR_CheckPowerSwitch()) shutdown_orderly();

    BUTTON_Handler();
    TOUCH_Handler();
    INPUT_CheckChanges();

    // Buttons, touch and inputs are polled on every pass; what follows runs only when the 100 ms
    // slot is due.
    if (priority_ready & (1 << LOW_PRIORITY)) {
        PRIORITY_CLEAR(LOW_PRIORITY);
        PAGE_Event();
        PROTOCOL_CheckDialogs();
        TIMER_Update();
        TELEMETRY_Alarm();
        BATTERY_Check();
        AUTODIMMER_Update();
        DATALOG_Update();
        GUI_RefreshScreen();
    }
}

// Pressed at 1000 ms, the pen sends a touch at once, then long presses on the first passes after
// 1500, 1600, 1700 and so on until it is lifted.
void TOUCH_Handler() {
    u32 pen_down = SPITouch_IRQ() ? 1 : 0;
    struct touch t = {};
    if (pen_down) {
        t = SPITouch_GetCoords();
        if (!pen_down_last) pen_down_long_at = CLOCK_getms() + LONG_TOUCH_FIRST_MS;
    }
    if (pen_down && !pen_down_last) {
        touch_sink.wake();
        touch_sink.touch(&t, 0);
    } else if (!pen_down && pen_down_last) {
        touch_sink.release();
    } else if (pen_down && pen_down_last) {
        if ((s32)(CLOCK_getms() - pen_down_long_at) > 0) {
            touch_sink.touch(&t, 1);
            // Counted from the old deadline, not from now, so a late pass does not shift the
            // rhythm; missed repeats are made up one per pass.
            pen_down_long_at += LONG_TOUCH_REPEAT_MS;
        }
    }
    pen_down_last = pen_down;
}

void Banner() {
    u8 name[12];
    u8 mfg[6];
    CYRF_Reset();
    TxName(name, sizeof(name));
    CYRF_GetMfgData(mfg);
    tfp_printf("\nTarvix\n");
    tfp_printf("BootLoader    : '%s'\n", (const char *)name);
    tfp_printf("Power         : '%s'\n", CYRF_MaxPower() == TXPOWER_10mW ? "10mW" : "100mW");
    tfp_printf("SPI Flash     : '%X'\n", (unsigned)SPIFlash_ReadID());
    tfp_printf("CYRF Mfg Data : '%02X %02X %02X %02X %02X %02X'\n", mfg[0], mfg[1], mfg[2], mfg[3], mfg[4],
               mfg[5]);
}

void debug_switches() {
    // Sized for indexing by input number; entries 0 to 10 stay unset and are never read.
    s32 last[NUM_TX_INPUTS + 1];
    // Taking the starting values first means that only later changes are printed.
    for (int i = 11; i <= NUM_TX_INPUTS; i++) last[i] = CHAN_ReadRawInput(i);
    while (!PWR_CheckPowerSwitch()) {
        if (print_changed_inputs(last, 11, NUM_TX_INPUTS)) tfp_printf("\n");
        EMU_Idle();
    }
    PWR_Shutdown();
}

void debug_buttons() {
    u32 last = ScanButtons();
    while (!PWR_CheckPowerSwitch()) {
        u32 now = ScanButtons();
        // XOR leaves the bits that differ: Enter going down turns 0 into 0x10000, so only b = 17
        // prints, as "Down".
        u32 changed = now ^ last;
        for (unsigned b = 1; b <= 18; b++) {
            u32 bit = 1u << (b - 1);
            if (changed & bit) tfp_printf("%s(%s)  ", INPUT_ButtonName(b), (now & bit) ? "Down" : "Up");
        }
        if (changed) tfp_printf("\n");
        last = now;
        EMU_Idle();
    }
    PWR_Shutdown();
}
