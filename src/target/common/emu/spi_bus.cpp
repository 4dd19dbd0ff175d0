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
const char *const module_names[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24L01", "MULTIMOD"};

int selected_module = -1;
u8 frame_tx[FRAME_MAX], frame_rx[FRAME_MAX];
unsigned frame_len;
unsigned frame_bytes;  // all bytes of the frame, also those beyond FRAME_MAX
u32 frame_ms;
u64 frame_us;

struct EmuSpiFrame *mem_buf;
unsigned mem_max, mem_count;
int trace_fd = -1;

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

unsigned put_bytes(char *p, const u8 *b, unsigned n) {
    static const char hex[] = "0123456789ABCDEF";
    unsigned k = 0;
    for (unsigned i = 0; i < n; i++) {
        p[k++] = ' ';
        p[k++] = hex[b[i] >> 4];
        p[k++] = hex[b[i] & 15];
    }
    return k;
}

// "<ms>" as today, or "<ms>.<3 digits>" with real radio time.
unsigned put_time(char *p, u32 ms, u64 us) {
    if (!EMU_ClockRadioReal()) return put_u32(p, ms);
    unsigned k = put_u32(p, (u32)(us / 1000));
    unsigned frac = (unsigned)(us % 1000);
    p[k++] = '.';
    p[k++] = (char)('0' + frac / 100);
    p[k++] = (char)('0' + frac / 10 % 10);
    p[k++] = (char)('0' + frac % 10);
    return k;
}

void write_fd(const char *p, unsigned n) {
    while (n) {
        ssize_t w = write(trace_fd, p, n);
        if (w <= 0) return;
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
char *line_begin() {
    if (!EMU_ClockIsVirtual()) return line;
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
        char *o = line_begin();
        unsigned k = put_time(o, frame_ms, frame_us);
        o[k++] = ' ';
        for (const char *s = module_names[selected_module]; *s; s++) o[k++] = *s;
        o[k++] = ' ';
        o[k++] = 't';
        o[k++] = 'x';
        k += put_bytes(o + k, frame_tx, frame_len);
        o[k++] = ' ';
        o[k++] = 'r';
        o[k++] = 'x';
        k += put_bytes(o + k, frame_rx, frame_len);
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
}  // namespace

void EMU_SpiSelect(int module, int selected) {
    if (module < 0 || module >= TX_MODULE_LAST) return;
    const ChipModel *chip = bench_chip(module);
    if (selected) {
        selected_module = module;
        frame_len = frame_bytes = 0;
        frame_ms = CLOCK_getms();
        frame_us = EMU_ClockMicros();
        if (chip) chip->select(frame_us);
    } else if (selected_module == module) {
        if (chip) chip->release();
        emit_frame();
        selected_module = -1;
    }
}

u8 PROTOSPI_xfer(u8 byte) {
    const ChipModel *chip = bench_chip(selected_module);
    u8 reply = chip ? chip->xfer(byte) : byte;  // by default the stand-in chips echo what they receive
    if (selected_module >= 0) {
        if (frame_len < FRAME_MAX) {
            frame_tx[frame_len] = byte;
            frame_rx[frame_len] = reply;
            frame_len++;
        }
        frame_bytes++;
    }
    return reply;
}

u8 PROTOSPI_read3wire() {
    const ChipModel *chip = bench_chip(selected_module);
    u8 reply = chip ? chip->read3wire() : 0;
    if (selected_module >= 0) {
        if (frame_len < FRAME_MAX) {
            frame_tx[frame_len] = 0;
            frame_rx[frame_len] = reply;
            frame_len++;
        }
        frame_bytes++;
    }
    return reply;
}

void EMU_RadioBench(int mode) {
    bench_mode = mode == RADIO_BENCH_ACK || mode == RADIO_BENCH_NOACK ? mode : RADIO_BENCH_OFF;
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
    char *o = line_begin();
    unsigned k = put_time(o, CLOCK_getms(), EMU_ClockMicros());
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
}
unsigned EMU_SpiTraceGet() {
    return mem_count;
}
void EMU_SpiTraceEnd() {
    mem_buf = nullptr;
    mem_max = 0;
}

int EMU_TraceRadioOpen(const char *path) {
    EMU_TraceRadioClose();
    trace_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    flush_out();
    if (trace_fd >= 0) close(trace_fd);
    trace_fd = -1;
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
