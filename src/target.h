// The hardware the firmware talks to. On the desktop every operation here is
// provided by the host layer (src/target/); the firmware never knows which
// back-end (window or headless) runs it.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "common.h"

// ---------------------------------------------------------------- clock and scheduling
void CLOCK_Init();
u32 CLOCK_getms();
void CLOCK_SetMsecCallback(int cb, u32 msec);
void CLOCK_ClearMsecCallback(int cb);
void CLOCK_StartTimer(unsigned us, u16 (*cb)());
void CLOCK_StopTimer();
void CLOCK_StartWatchdog();
void CLOCK_ResetWatchdog();
void RTC_Init();
void RTC_SetValue(u32 value);
u32 RTC_GetValue();
void medium_priority_cb();  // the 5 ms slot's work (start-up module)

// Virtual time (headless runs and tests): while virtual, time moves only through
// EMU_ClockAdvance, which runs the 1 ms tick once per millisecond.
void EMU_ClockSetVirtual(int on);
int EMU_ClockIsVirtual();
// With the virtual clock the time of day starts at the firmware's epoch and
// moves with the virtual milliseconds; a back-end that knows the real time
// of day (the browser page) hands its seconds over here instead (null: the
// virtual time of day again).
void EMU_ClockSetWallClock(u32 (*seconds)());
void EMU_ClockAdvance(u32 ms);
void EMU_ClockSetMs(u32 ms);  // virtual clock only: jump to a time (wrap tests)
// Tests: forget armed slots and the protocol timer.
void EMU_ClockReset();
// Tests: runs of a slot (MEDIUM_PRIORITY, LOW_PRIORITY, or LAST_PRIORITY
// for the protocol timer) since it was last armed.
u32 EMU_ClockRuns(int slot);
// Tests: the millisecond a slot is next due (the protocol timer's with the
// millisecond unit).
u32 EMU_ClockDue(int slot);
// Real radio time (--radio-time real): the protocol timer counts the
// microseconds its callback returns as microseconds.
void EMU_ClockSetRadioReal(int on);
int EMU_ClockRadioReal();
// The host layer's microsecond clock: on the virtual clock the same instant as
// CLOCK_getms (the microseconds within the millisecond move only with real
// radio time); in the window the time of day, and with real radio time, while
// a protocol callback runs, that callback's due time (never going back).
u64 EMU_ClockMicros();
// Window: how many times the host timer has woken the tick (tests).
u32 EMU_ClockWakeups();

// ---------------------------------------------------------------- screen surface
enum DrawDirection { DRAW_NWSE = 0, DRAW_SWNE = 1 };
enum { LCD_WIDTH = 480, LCD_HEIGHT = 272 };

void LCD_Init();
void LCD_DrawStart(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1,
                   enum DrawDirection dir);
void LCD_DrawPixel(unsigned int color);
// `n` pixels in a row, exactly as `n` calls of LCD_DrawPixel would put them.
void LCD_DrawPixels(const u16 *colors, unsigned n);
void LCD_DrawPixelXY(unsigned int x, unsigned int y, unsigned int color);
void LCD_DrawStop();
void LCD_ForceUpdate();

// The host record shared by the screen surface and the emulated controls.
struct Gui {
    u16 xstart, xend, ystart, yend;
    u16 x, y;
    s8 dir;
    // controls
    u32 buttons;
    int throttle, rudder, elevator, aileron;
    int aux2, aux3, aux4, aux5, aux6, aux7;
    int rud_dr, ail_dr, ele_dr, dr, gear, mix, fmod, hold, trn;
    u8 powerdown;
    u8 mouse;
    u16 mousex, mousey;
    // window (opaque to the firmware)
    void *raw[NUM_TX_INPUTS];
    void *final[NUM_OUT_CHANNELS];
    u32 last_redraw;
    u8 image[LCD_WIDTH * LCD_HEIGHT * 3];
    u8 init;
};
extern struct Gui gui;

// ---------------------------------------------------------------- controls
struct touch {
    u16 x, y, z1, z2;
};

s32 CHAN_ReadInput(int channel);
s32 CHAN_ReadRawInput(int channel);
void CHAN_Init();
u32 ScanButtons();
int SPITouch_IRQ();
struct touch SPITouch_GetCoords();
void SPITouch_Calibrate(s32 xscale, s32 yscale, s32 xoffset, s32 yoffset);
void SPITouch_Init();
void set_stick_positions();

// Host key codes (X11 keysym values, as the toolkit reports them).
enum {
    EMU_KEY_RETURN = 0xff0d,
    EMU_KEY_ESCAPE = 0xff1b,
    EMU_KEY_LEFT = 0xff51,
    EMU_KEY_UP = 0xff52,
    EMU_KEY_RIGHT = 0xff53,
    EMU_KEY_DOWN = 0xff54,
};
// Key and mouse events from a back-end. `code` is the key code of the unshifted
// key, `text` what the key types (upper case with Shift or Caps Lock).
void emu_key_down(int code, const char *text, int shift);
void emu_key_up(int code, const char *text, int shift);
// Window coordinates (the screen image starts at y = 77).
void emu_mouse_press(int wx, int wy);
void emu_mouse_drag(int wx, int wy);
void emu_mouse_release();
// Called by the host layer before it handles the next host events: a release
// held back for a press no poll had read yet takes effect now.
void emu_touch_settle();
extern const char *const emu_shortcuts[NUM_TX_INPUTS];

// ---------------------------------------------------------------- power
void PWR_Init();
void PWR_Sleep();
int PWR_CheckPowerSwitch();
// The power key's request was not carried out (a save failed): the key reads
// up again and can be pressed again.
void PWR_ClearPowerSwitch();
// Exit statuses of the program: 0 the run ended as asked; 2 bad use (an
// option, a script line, a file that cannot be read or written); 3 a save
// that failed and that file has not been saved since (CONFIG_SaveFailures).
// 4 an output of the run (the radio trace, the WAV capture) that could not
// be written in full, a full disk say.
enum EmuExit {
    EMU_EXIT_DONE = 0,
    EMU_EXIT_BAD_USE = 2,
    EMU_EXIT_SAVE_FAILED = 3,
    EMU_EXIT_OUTPUT_FAILED = 4
};
// Writes out and closes the run's outputs, then gives the status the process
// ends with: EMU_EXIT_SAVE_FAILED, EMU_EXIT_OUTPUT_FAILED or EMU_EXIT_DONE.
int EMU_ExitStatus();
// The back-end's own output (the headless WAV capture): writes it out and
// closes it; nonzero when it could not be written in full. nullptr: none.
extern int (*emu_capture_finish)();
[[noreturn]] void PWR_Shutdown();
void PWR_JumpToProgrammer();
unsigned PWR_ReadVoltage();
void EMU_SetVoltage(unsigned mv);  // tests: the supply voltage read (5000 mV at start)

// ---------------------------------------------------------------- sound
void SOUND_Init();
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_Start(unsigned msec, u16 (*next_note_cb)());
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)());
void SOUND_Stop();
void VIBRATINGMOTOR_Init();
void VIBRATINGMOTOR_Start();
void VIBRATINGMOTOR_Stop();

// ---------------------------------------------------------------- radio bus and pins
void MCU_InitModules();
int MCU_SetPin(struct mcu_pin *pin, const char *name);
const char *MCU_GetPinName(char *str, const struct mcu_pin *pin);
void MCU_SerialNumber(u8 *var, int len);
void SPI_ProtoInit();
void SPI_AVRProgramInit();
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low);
int SPI_ProtoGetPinConfig(int module, int state);
void PWM_Initialize();
void PWM_Stop();
u8 PROTOSPI_xfer(u8 byte);
u8 PROTOSPI_read3wire();
int A7105_Reset();
int CC2500_Reset();
int CYRF_Reset();
void PPM_Enable(unsigned low_time, volatile u16 *pulses);
extern volatile u16 ppmChannels[NUM_PPM_INPUTS];
extern volatile u8 ppmSync;
extern volatile u8 ppmin_num_channels;

// Chip-select framing for the radio trace: drivers call this when they pull a
// module's select low (selected = 1) and release it (selected = 0). Bytes moved
// through PROTOSPI_xfer in between form one frame.
void EMU_SpiSelect(int module, int selected);
struct EmuSpiFrame {
    u32 ms;
    u8 module;
    u8 len;
    u8 tx[64];
    u8 rx[64];
};
// A radio trace line of a device that is not a chip on the bus (PPM output,
// USB joystick): "<ms> <module> <text>", written only while a trace is open.
void EMU_TraceRadioText(const char *module, const char *text);
// Tests: record frames in memory (up to `max`), read them back.
// The radio bench (--radio-bench): the four stand-in chips answer like chips
// with nothing else on the air, and packets queued with EMU_AirQueue reach a
// chip the next time it listens. mode: 0 off (the echo bus), 1 with an
// acknowledging receiver, 2 without (nothing acknowledges).
enum { RADIO_BENCH_OFF = 0, RADIO_BENCH_ACK = 1, RADIO_BENCH_NOACK = 2 };
void EMU_RadioBench(int mode);
int EMU_RadioBenchMode();
// Framing of a queued NRF24L01 packet: as it is, or as XN297 payload (plain or
// scrambled), which the chip turns into what its radio would receive.
enum { AIR_PLAIN = 0, AIR_XN297 = 1, AIR_XN297_SCRAMBLED = 2 };
enum { AIR_QUEUE_CAP = 64, AIR_PACKET_MAX = 64 };
// Queues one packet for a chip (CYRF6936 .. NRF24L01). 1 when queued, 0 when
// that chip's queue is full (AIR_QUEUE_CAP packets wait already).
int EMU_AirQueue(int module, const u8 *data, unsigned len, int framing);
unsigned EMU_AirPending(int module);
// Longest packet a chip can take from the air.
unsigned EMU_AirPacketMax(int module);
// 1 when a receiver could answer on the air (the radio bench, or a real
// radio); 0 on the echo bus, where nothing is ever received.
int SPI_AirPresent();
void EMU_SpiTraceBegin(struct EmuSpiFrame *buf, unsigned max);
unsigned EMU_SpiTraceGet();  // number of frames recorded so far
void EMU_SpiTraceEnd();

// ---------------------------------------------------------------- file system
int FS_Mount();
// The name of the data directory as the user gave it (what the USB page
// hands to the host computer).
const char *FS_DataDirName();
int FS_OpenDir(const char *path);
int FS_ReadDir(char *path);
void FS_CloseDir();
void fempty(FILE *fh);
// Every data file is read through these: a regular file only (a FIFO, a
// device, a directory or a link to one is refused with a console line and
// never waited on), and for FS_OpenRead at most FS_READ_LIMIT bytes, a size
// no real settings file, font or picture reaches. nullptr with errno when
// refused (EINVAL not a regular file, EFBIG too large) or not opened.
enum { FS_READ_LIMIT = 1 << 20 };
FILE *FS_OpenRead(const char *path, const char *mode);
FILE *FS_OpenUpdate(const char *path);  // "r+b", no size limit (the data log)
// 1 when FS_OpenRead would take path: a regular file (links followed) that
// can be read and is not over FS_READ_LIMIT bytes. Says nothing on the console.
int FS_IsFile(const char *path);
// A file is saved by writing a new one beside it and renaming that over it
// when complete. FS_CreateTemp makes the new file (nullptr with errno);
// FS_Commit closes it and puts it in place of path, first keeping the old
// file's bytes as `keep` when that is given. 0 when done, otherwise the
// errno value, with path untouched and the temporary file removed.
FILE *FS_CreateTemp(const char *tmp);
int FS_Commit(FILE *fh, const char *tmp, const char *path, const char *keep);
// Tests: every later save fails with err (0 ends that). A headless run gets
// the same with TARVIX_FS_FAIL=ENOSPC (or EDQUOT, EIO, EROFS, EACCES, EPERM)
// in its environment.
void EMU_FsFailWrites(int err);

// ---------------------------------------------------------------- other devices
void BACKLIGHT_Init();
void BACKLIGHT_Brightness(unsigned level);
void LCD_Contrast(unsigned level);
void VIDEO_SetChannel(int ch);
void VIDEO_Enable(int on);
void VIDEO_Brightness(int level);
void VIDEO_Contrast(int level);
void Initialize_ButtonMatrix();
void SPIFlash_Init();
void SPI_FlashBlockWriteEnable(unsigned enable);
void UART_Initialize();
void UART_SetDataRate(u32 rate);
u8 UART_Send(u8 *data, u16 len);
void init_err_handler();
void USB_Enable(unsigned type, unsigned use_interrupt);
void USB_Disable();
void HID_Enable();
void HID_Disable();
int HID_Write(s8 *packet, u8 size);
void PPMin_Start();
void PPMin_Stop();
void PPMin_TIM_Init();
u32 SPIFlash_ReadID();
u32 ReadFlashID();
const char *BOOTLOADER_Read(int slot);
void TxName(u8 *var, int len);
void _usleep(u32 usec);

// ---------------------------------------------------------------- console and formatted print
void printstr(const char *text, int len);
void tfp_format(void *putp, void (*putf)(void *, char), const char *fmt, va_list va);
void tfp_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void tfp_sprintf(char *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void tfp_snprintf(char *s, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void tfp_fprintf(FILE *fh, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void DEBUGLOG_Putc(char c);  // debug log ring (pages)

// Tests: capture everything written to the console.
void CONSOLE_CaptureBegin();
const char *CONSOLE_Captured();
void CONSOLE_CaptureEnd();
// Silence the console's own output (capture still works); used by headless runs that want it.
void CONSOLE_SetQuiet(int quiet);
// One error line on standard error (printf format), escaped as the console
// escapes: bad options and script lines of the host program.
void CONSOLE_Error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// The console's form of the character at s (left bytes from there): itself,
// or \xHH for each byte of a control character. Writes at most 8 bytes to
// out, returns how many.
size_t CONSOLE_Escape(const char *s, size_t left, char *out);

// [area: core] additions
// Start-up and the event loop.
void Init();
[[noreturn]] void MAIN_Run();  // start-up, then the main loop for ever
void MAIN_Start();             // start-up up to the first drawn screen (benchmarks)
void EventLoop();
// Saves the model and the settings before the run ends. 1 when both reached
// the disk (or nothing changed); otherwise the power key's request is taken
// back and the save-failed dialog offers `retry` (Ok) or ending without
// saving (Cancel), and 0 is returned: the run goes on.
int MAIN_SaveBeforeEnd(void (*retry)(void *));
void TOUCH_Handler();
void Banner();
[[noreturn]] void debug_switches();
[[noreturn]] void debug_buttons();
// Where the touch handler sends its events (the GUI by default).
struct TouchSink {
    u8 (*touch)(struct touch *coords, u8 long_press);
    void (*release)();
    void (*wake)();
};
extern struct TouchSink touch_sink;

// Clock: tick context and shutdown.
int CLOCK_InTick();      // 1 while the 1 ms tick work runs
void CLOCK_BlockTick();  // no more ticks on this thread (shutdown)
// Lets the host move on inside a firmware busy wait (headless: 1 ms of
// virtual time passes; window: pending events are handled).
void EMU_Idle();

// Process options (set by the process entry before MAIN_Run).
struct EmuOptions {
    int headless;
    const char *script;       // automation script, "-" for standard input
    const char *data_dir;     // data directory instead of filesystem/zadu12
    const char *trace_radio;  // radio trace file
    const char *audio_wav;    // buzzer capture (headless)
    int mute;
    int radio_time_real;     // --radio-time real
    int radio_bench;         // --radio-bench [noack]: RADIO_BENCH_ACK or RADIO_BENCH_NOACK
    int scale = 0;           // --scale N: the window drawn N times larger (0: not given, 1)
    int radio_receiver = 0;  // --radio-bench receiver: the bench receiver of the model's protocol
};
extern struct EmuOptions emu_options;
// The window's close dialog, answered: save (1) or not (0), then exit 0.
// The window's close dialog, answered: with save, what changed is saved
// first; when that fails, the save-failed dialog is shown and the run goes on.
void EMU_CloseAndExit(int save);
// Screen image as PNG; 1 on success.
int EMU_WritePng(const char *path, const u8 *rgb, int width, int height);
// Radio trace to a file (--trace-radio): one line per chip-select frame.
int EMU_TraceRadioOpen(const char *path);
void EMU_TraceRadioClose();
// Closes the trace; nonzero when some of it could not be written.
int EMU_TraceRadioFinish();
// Writes out what a headless run keeps buffered of the trace (tests read the
// file while it is open).
void EMU_TraceRadioFlush();
// Sound device state for the back-ends: render the current tune into
// interleaved stereo frames; returns 0 once the tune is complete.
int SOUND_Render(float *out, unsigned frames);
int SOUND_Playing();
void SOUND_RunPending();  // main thread: start a tune requested from the tick

// [area: controls] additions
enum {
    NUM_TX_BUTTONS = 18,
    EMU_IMAGE_YPOS = 77,  // top of the screen image in the host window
};
// Host key code of each button 1..18, ended by 0. Letters are upper case: a
// trim button is the letter typed with Shift (or with Caps Lock on).
extern const u16 keymap[NUM_TX_BUTTONS + 1];

// [end of areas]
