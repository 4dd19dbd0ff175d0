// The radio chips' bus: every byte sent is echoed back, the chips report
// present, and chip-select frames can be traced (to memory for tests, to a
// file for --trace-radio). Runs in tick context, so only write(2) and static
// buffers are used here.
//
// On the radio bench the bytes go to the chip models instead (chip_*.cpp),
// the resets are the drivers' own (so a model must answer its identity
// register), and the bus keeps the air: one queue of received packets per
// chip, filled by the script on the main thread and emptied by the chips in
// tick context. Each queue is a single-producer, single-consumer ring whose
// head is published only after the packet is written, so a tick that
// interrupts the script mid-way sees either the whole packet or none.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "target.h"
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"

namespace {
constexpr int CHIP_COUNT = 4;  // CYRF6936 .. NRF24L01
const ChipModel *const chip_models[CHIP_COUNT] = {&chip_cyrf6936, &chip_a7105, &chip_cc2500, &chip_nrf24l01};
// Longest packet each chip takes from the air: the CYRF6936 and the A7105
// receive up to their 64-byte FIFO here, the CC2500 keeps two of its 64 FIFO
// bytes for the appended status, the NRF24L01 carries at most 32.
constexpr unsigned air_packet_max[CHIP_COUNT] = {64, 64, 62, 32};
static_assert(AIR_PACKET_MAX >= 64, "a queue slot holds the longest packet");

int bench_mode;

struct AirQueue {
    AirPacket slot[AIR_QUEUE_CAP];
    std::atomic<unsigned> head, tail;  // head written by the producer, tail by the consumer
};
AirQueue air[CHIP_COUNT];
// The bench receiver's answer per chip: written and taken in tick context.
AirPacket rx_reply[CHIP_COUNT];
bool reply_waiting[CHIP_COUNT];

const ChipModel *bench_chip(int module) {
    return bench_mode && module >= 0 && module < CHIP_COUNT ? chip_models[module] : nullptr;
}

constexpr unsigned FRAME_MAX = 256;
constexpr const char *module_names_text[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24L01",
                                                           "MULTIMOD"};
const char *const *const module_names = module_names_text;

int selected_module = -1;
u8 frame_tx[FRAME_MAX], frame_rx[FRAME_MAX];
unsigned frame_len;
unsigned frame_bytes;  // all bytes of the frame, also those beyond FRAME_MAX
u32 frame_ms;
u64 frame_us;
bool frame_real, frame_virtual;  // the clock's modes when the frame began

struct EmuSpiFrame *mem_buf;
unsigned mem_max, mem_count;
int trace_fd = -1;
bool frame_sink;        // a trace is open or frames are recorded to memory
bool bus_plain = true;  // neither a frame sink nor a bench chip: the bus only echoes

void update_frame_sink() {
    frame_sink = mem_buf != nullptr || trace_fd >= 0;
    bus_plain = !frame_sink && !bench_mode;
}

// Text of one trace line: "<ms> <module> tx <hex...> rx <hex...>".
char line[32 + 2 * FRAME_MAX * 3 + 16];

unsigned put_u32(char *p, u32 v) {
    char tmp[10];
    unsigned n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    for (unsigned i = 0; i < n; i++) p[i] = tmp[n - 1 - i];
    return n;
}

// " XY" of every byte value, and a fourth byte to spare, so one 32-bit copy
// writes a byte's text (the spare byte is overwritten by what follows).
struct HexTable {
    char text[256][4];
    constexpr HexTable() : text() {
        const char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; b++) {
            text[b][0] = ' ';
            text[b][1] = hex[b >> 4];
            text[b][2] = hex[b & 15];
            text[b][3] = ' ';
        }
    }
};
constexpr HexTable hex_table;

unsigned put_bytes(char *p, const u8 *b, unsigned n) {
    for (unsigned i = 0; i < n; i++) memcpy(p + 3 * i, hex_table.text[b[i]], 4);
    return 3 * n;
}

// The text of the last time written: its whole milliseconds and where they
// end, so a line in the same millisecond as the one before (most lines)
// only writes the three digits of the microseconds, and a later millisecond
// is found by counting on instead of dividing.
struct TimeText {
    u64 ms_start_us = ~0ull;  // first microsecond of the millisecond in `digits`
    u32 ms;
    char digits[10];
    unsigned len = 0;
    // The whole text of the last line's time: the frames of one protocol
    // run all share their microsecond.
    u64 line_us = ~0ull;
    char line_text[16];
    unsigned line_len = 0;
} last_time;
static_assert(sizeof(last_time.line_text) >= sizeof(last_time.digits) + 4, "ms, a point and 3 digits");

void set_time_ms(u32 ms) {
    last_time.ms = ms;
    last_time.len = put_u32(last_time.digits, ms);
}

unsigned put_micros(char *p, unsigned k, unsigned frac) {
    const unsigned hundreds = frac / 100, rest = frac - hundreds * 100, tens = rest / 10;
    p[k++] = '.';
    p[k++] = (char)('0' + hundreds);
    p[k++] = (char)('0' + tens);
    p[k++] = (char)('0' + rest - tens * 10);
    return k;
}

// "<ms>" as today, or "<ms>.<3 digits>" with real radio time.
unsigned put_time(char *p, u32 ms, u64 us) {
    if (!EMU_ClockRadioReal()) return put_u32(p, ms);
    return put_micros(p, put_u32(p, (u32)(us / 1000)), (unsigned)(us % 1000));
}

// The same text for the chip frames and receptions of a headless run, where
// nothing interrupts a line half written; the window's tick is a signal that
// may, so there every line works its time out afresh (and writes it at once,
// which costs far more anyway).
unsigned put_frame_time(char *p, u32 ms, u64 us, bool real, bool virtual_clock) {
    if (!real) return put_u32(p, ms);
    if (!virtual_clock) return put_time(p, ms, us);
    TimeText &t = last_time;
    if (us == t.line_us) {
        memcpy(p, t.line_text, sizeof(t.line_text));
        return t.line_len;
    }
    u64 into = us - t.ms_start_us;
    if (into >= 1000) {
        if (us >= t.ms_start_us && into < 4000) {
            // A few milliseconds on: count them (the 32-bit count wraps as us / 1000 does).
            u32 ms_now = t.ms;
            do {
                t.ms_start_us += 1000;
                into -= 1000;
                ms_now++;
            } while (into >= 1000);
            set_time_ms(ms_now);
        } else {
            t.ms_start_us = us - us % 1000;
            into = us - t.ms_start_us;
            set_time_ms((u32)(us / 1000));
        }
    }
    memcpy(p, t.digits, sizeof(t.digits));
    t.line_len = put_micros(p, t.len, (unsigned)into);
    t.line_us = us;
    memcpy(t.line_text, p, sizeof(t.line_text));
    return t.line_len;
}

// Set when a write of the trace failed (a full disk): the rest is dropped,
// the console says so once and the run ends with the output-failed status.
volatile sig_atomic_t trace_failed;

void write_fd(const char *p, unsigned n) {
    while (n && !trace_failed) {
        ssize_t w = write(trace_fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            trace_failed = 1;
            tfp_printf("Radio trace write failed; trace stopped\n");
            return;
        }
        p += w;
        n -= (unsigned)w;
    }
}

// A headless run writes the trace in large pieces (a run with real radio time
// writes millions of lines); the window writes each line at once, so the file
// can be watched while it grows. Same bytes either way.
char out_buf[1 << 16];
static_assert(sizeof(out_buf) >= 2 * sizeof(line), "a whole line always fits after a flush");
unsigned out_len;

void flush_out() {
    if (out_len && trace_fd >= 0) write_fd(out_buf, out_len);
    out_len = 0;
}

// Where the next trace line is formatted: straight into the headless buffer
// when a whole line fits, else into `line`. line_end writes it.
char *line_begin(bool virtual_clock) {
    if (!virtual_clock) return line;
    if (out_len + sizeof(line) > sizeof(out_buf)) flush_out();
    return out_buf + out_len;
}

void write_all(const char *p, unsigned n);

void line_end(char *at, unsigned n) {
    if (at == line)
        write_all(line, n);
    else
        out_len += n;
}

void write_all(const char *p, unsigned n) {
    if (!EMU_ClockIsVirtual()) {
        flush_out();
        write_fd(p, n);
        return;
    }
    if (out_len + n > sizeof(out_buf)) flush_out();
    if (n > sizeof(out_buf)) {
        write_fd(p, n);
        return;
    }
    for (unsigned i = 0; i < n; i++) out_buf[out_len + i] = p[i];
    out_len += n;
}

// " <module> tx" of each module, written with one copy.
struct FrameWords {
    char text[16] = {};
    unsigned len = 0;
};
struct FrameWordTable {
    FrameWords words[TX_MODULE_LAST];
    constexpr FrameWordTable() : words() {
        for (int m = 0; m < TX_MODULE_LAST; m++) {
            unsigned k = 0;
            words[m].text[k++] = ' ';
            for (const char *s = module_names_text[m]; *s; s++) words[m].text[k++] = *s;
            words[m].text[k++] = ' ';
            words[m].text[k++] = 't';
            words[m].text[k++] = 'x';
            words[m].len = k;
        }
    }
};
constexpr FrameWordTable frame_word_table;
constexpr const FrameWords *frame_words = frame_word_table.words;

void emit_frame() {
    if (frame_bytes == 0) return;
    if (mem_buf && mem_count < mem_max) {
        struct EmuSpiFrame &f = mem_buf[mem_count++];
        f.ms = frame_ms;
        f.module = (u8)selected_module;
        f.len = (u8)(frame_len < sizeof(f.tx) ? frame_len : sizeof(f.tx));
        for (unsigned i = 0; i < f.len; i++) {
            f.tx[i] = frame_tx[i];
            f.rx[i] = frame_rx[i];
        }
    }
    if (trace_fd >= 0) {
        char *o = line_begin(frame_virtual);
        unsigned k = put_frame_time(o, frame_ms, frame_us, frame_real, frame_virtual);
        const FrameWords &w = frame_words[selected_module];
        memcpy(o + k, w.text, sizeof(w.text));
        k += w.len;
        const unsigned tx_text = k;
        k += put_bytes(o + k, frame_tx, frame_len);
        memcpy(o + k, " rx", 3);
        k += 3;
        // The echo bus answers each byte with itself: a long frame's answer
        // is the same text again.
        if (frame_len >= 8 && memcmp(frame_tx, frame_rx, frame_len) == 0)
            memcpy(o + k, o + tx_text, 3 * frame_len);
        else
            put_bytes(o + k, frame_rx, frame_len);
        k += 3 * frame_len;
        if (frame_bytes > frame_len) {
            // A frame longer than the buffer is marked, not silently cut.
            o[k++] = ' ';
            o[k++] = '+';
            k += put_u32(o + k, frame_bytes - frame_len);
        }
        o[k++] = '\n';
        line_end(o, k);
    }
}

// Chip select with a frame sink or a bench chip; kept out of line as below.
__attribute__((noinline)) void select_recorded(int module, int selected) {
    const ChipModel *chip = bench_chip(module);
    if (selected) {
        selected_module = module;
        frame_len = frame_bytes = 0;
        if (frame_sink) {
            // The clock's modes are read once a frame, here.
            frame_real = EMU_ClockRadioReal();
            frame_virtual = EMU_ClockIsVirtual();
            if (mem_buf || !frame_real) frame_ms = CLOCK_getms();
            frame_us = EMU_ClockMicros();
            if (chip) chip->select(frame_us);
        } else if (chip) {
            chip->select(EMU_ClockMicros());
        }
    } else if (selected_module == module) {
        if (chip) chip->release();
        emit_frame();
        selected_module = -1;
    }
}
}  // namespace

// The bus at its plainest (echo chips, no trace, nothing recording) only
// keeps track of the selected chip: nothing would read a frame's bytes or
// its time. Tracing and recording are switched between frames (at start-up
// or by a test), never inside one.
void EMU_SpiSelect(int module, int selected) {
    if (module < 0 || module >= TX_MODULE_LAST) return;
    if (!bus_plain) {
        select_recorded(module, selected);
    } else if (selected) {
        selected_module = module;
        frame_len = frame_bytes = 0;  // nothing half-recorded if a trace opens mid-frame
    } else if (selected_module == module) {
        selected_module = -1;
    }
}

namespace {
inline void record_byte(u8 tx, u8 rx) {
    if (frame_len < FRAME_MAX) {
        frame_tx[frame_len] = tx;
        frame_rx[frame_len] = rx;
        frame_len++;
    }
    frame_bytes++;
}

// Kept out of line, so the plain bus's path through the callers below is a
// test and a return.
__attribute__((noinline)) u8 xfer_recorded(u8 byte) {
    const ChipModel *chip = bench_chip(selected_module);
    u8 reply = chip ? chip->xfer(byte) : byte;
    if (selected_module >= 0) record_byte(byte, reply);
    return reply;
}

__attribute__((noinline)) u8 read3wire_recorded() {
    const ChipModel *chip = bench_chip(selected_module);
    u8 reply = chip ? chip->read3wire() : 0;
    if (selected_module >= 0) record_byte(0, reply);
    return reply;
}
}  // namespace

u8 PROTOSPI_xfer(u8 byte) {
    if (bus_plain) return byte;  // by default the stand-in chips echo what they receive
    return xfer_recorded(byte);
}

u8 PROTOSPI_read3wire() {
    if (bus_plain) return 0;
    return read3wire_recorded();
}

void EMU_RadioBench(int mode) {
    bench_mode = mode == RADIO_BENCH_ACK || mode == RADIO_BENCH_NOACK ? mode : RADIO_BENCH_OFF;
    update_frame_sink();
    for (int m = 0; m < CHIP_COUNT; m++) {
        air[m].head.store(0);
        air[m].tail.store(0);
        reply_waiting[m] = false;
        chip_models[m]->power_on();
    }
}

int EMU_RadioBenchMode() {
    return bench_mode;
}

int SPI_AirPresent() {
    return bench_mode != RADIO_BENCH_OFF;
}

unsigned EMU_AirPacketMax(int module) {
    return module >= 0 && module < CHIP_COUNT ? air_packet_max[module] : 0;
}

int EMU_AirQueue(int module, const u8 *data, unsigned len, int framing) {
    if (module < 0 || module >= CHIP_COUNT || len > air_packet_max[module]) return 0;
    if (framing != AIR_XN297 && framing != AIR_XN297_SCRAMBLED) framing = AIR_PLAIN;
    AirQueue &q = air[module];
    unsigned head = q.head.load(std::memory_order_relaxed);
    if (head - q.tail.load(std::memory_order_acquire) >= AIR_QUEUE_CAP) return 0;
    AirPacket &p = q.slot[head % AIR_QUEUE_CAP];
    p.len = (u8)len;
    p.framing = (u8)framing;
    for (unsigned i = 0; i < len; i++) p.data[i] = data[i];
    q.head.store(head + 1, std::memory_order_release);
    return 1;
}

unsigned EMU_AirPending(int module) {
    if (module < 0 || module >= CHIP_COUNT) return 0;
    return air[module].head.load(std::memory_order_acquire) -
           air[module].tail.load(std::memory_order_relaxed);
}

int AIR_Take(int module, struct AirPacket *p) {
    if (module < 0 || module >= CHIP_COUNT) return 0;
    if (!reply_waiting[module]) RX_Listening(module);
    if (reply_waiting[module]) {
        *p = rx_reply[module];
        reply_waiting[module] = false;
        return 1;
    }
    AirQueue &q = air[module];
    unsigned tail = q.tail.load(std::memory_order_relaxed);
    if (tail == q.head.load(std::memory_order_acquire)) return 0;
    *p = q.slot[tail % AIR_QUEUE_CAP];
    q.tail.store(tail + 1, std::memory_order_release);
    return 1;
}

int AIR_Pending(int module) {
    if (module >= 0 && module < CHIP_COUNT && !reply_waiting[module]) RX_Listening(module);
    return (module >= 0 && module < CHIP_COUNT && reply_waiting[module]) || EMU_AirPending(module) != 0;
}

void AIR_Reply(int module, const u8 *data, unsigned len, int framing) {
    if (module < 0 || module >= CHIP_COUNT || len == 0 || len > air_packet_max[module]) return;
    AirPacket &p = rx_reply[module];
    p.len = (u8)len;
    p.framing = (u8)(framing == AIR_XN297 || framing == AIR_XN297_SCRAMBLED ? framing : AIR_PLAIN);
    for (unsigned i = 0; i < len; i++) p.data[i] = data[i];
    reply_waiting[module] = true;
}

void AIR_ReplyClear() {
    for (bool &w : reply_waiting) w = false;
}

int AIR_Acknowledged() {
    return bench_mode == RADIO_BENCH_ACK && RX_Acknowledges();
}

void AIR_Delivered(int module, const u8 *data, unsigned len) {
    if (trace_fd < 0 || module < 0 || module >= CHIP_COUNT) return;
    const bool virtual_clock = EMU_ClockIsVirtual();
    char *o = line_begin(virtual_clock);
    unsigned k = put_frame_time(o, CLOCK_getms(), EMU_ClockMicros(), EMU_ClockRadioReal(), virtual_clock);
    o[k++] = ' ';
    for (const char *s = module_names[module]; *s; s++) o[k++] = *s;
    for (const char *s = " receive"; *s; s++) o[k++] = *s;
    k += put_bytes(o + k, data, len < FRAME_MAX ? len : FRAME_MAX);
    o[k++] = '\n';
    line_end(o, k);
}

void EMU_SpiTraceBegin(struct EmuSpiFrame *buf, unsigned max) {
    mem_buf = buf;
    mem_max = max;
    mem_count = 0;
    update_frame_sink();
}
unsigned EMU_SpiTraceGet() {
    return mem_count;
}
void EMU_SpiTraceEnd() {
    mem_buf = nullptr;
    mem_max = 0;
    update_frame_sink();
}

int EMU_TraceRadioOpen(const char *path) {
    EMU_TraceRadioClose();
    trace_failed = 0;
    trace_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    update_frame_sink();
    if (trace_fd < 0) {
        tfp_printf("Couldn't open radio trace: %s\n", path);
        return 0;
    }
    return 1;
}

void EMU_TraceRadioText(const char *module, const char *text) {
    if (trace_fd < 0) return;
    // Its own buffer: the caller may run inside a chip frame that is still open.
    static char text_line[32 + 2 * FRAME_MAX * 3 + 16];
    constexpr unsigned room = sizeof(text_line) - 1;
    unsigned k = put_time(text_line, CLOCK_getms(), EMU_ClockMicros());
    text_line[k++] = ' ';
    for (const char *s = module; *s && k < room; s++) text_line[k++] = *s;
    if (k < room) text_line[k++] = ' ';
    for (const char *s = text; *s && k < room; s++) text_line[k++] = *s;
    text_line[k++] = '\n';
    write_all(text_line, k);
}

void EMU_TraceRadioFlush() {
    flush_out();
}

void EMU_TraceRadioClose() {
    EMU_TraceRadioFinish();
}

int EMU_TraceRadioFinish() {
    flush_out();
    if (trace_fd >= 0 && close(trace_fd) != 0 && !trace_failed) {
        trace_failed = 1;
        tfp_printf("Radio trace write failed; trace stopped\n");
    }
    trace_fd = -1;
    update_frame_sink();
    return trace_failed;
}

void SPI_ProtoInit() {}
void SPI_AVRProgramInit() {}
int SPI_ConfigSwitch(unsigned, unsigned) {
    return 1;
}
int SPI_ProtoGetPinConfig(int, int) {
    return 0;
}
void PWM_Initialize() {}
void PWM_Stop() {}
// The echo bus only reports the chips present; on the bench the drivers'
// own resets run, so the identity checks meet the models' registers.
int A7105_Reset() {
    return bench_mode ? A7105_DriverReset() : 1;
}
int CC2500_Reset() {
    return bench_mode ? CC2500_DriverReset() : 1;
}
int CYRF_Reset() {
    return bench_mode ? CYRF_DriverReset() : 1;
}
