// The radio chips' bus: every byte sent is echoed back, the chips report
// present, and chip-select frames can be traced (to memory for tests, to a
// file for --trace-radio). Runs in tick context, so only write(2) and static
// buffers are used here.
#include <fcntl.h>
#include <unistd.h>

#include "target.h"

namespace {
constexpr unsigned FRAME_MAX = 256;
const char *const module_names[TX_MODULE_LAST] = {"CYRF6936", "A7105", "CC2500", "NRF24L01", "MULTIMOD"};

int selected_module = -1;
u8 frame_tx[FRAME_MAX], frame_rx[FRAME_MAX];
unsigned frame_len;
unsigned frame_bytes;  // all bytes of the frame, also those beyond FRAME_MAX
u32 frame_ms;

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

void write_all(const char *p, unsigned n) {
    while (n) {
        ssize_t w = write(trace_fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= (unsigned)w;
    }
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
        unsigned k = put_u32(line, frame_ms);
        line[k++] = ' ';
        for (const char *s = module_names[selected_module]; *s; s++) line[k++] = *s;
        line[k++] = ' ';
        line[k++] = 't';
        line[k++] = 'x';
        k += put_bytes(line + k, frame_tx, frame_len);
        line[k++] = ' ';
        line[k++] = 'r';
        line[k++] = 'x';
        k += put_bytes(line + k, frame_rx, frame_len);
        if (frame_bytes > frame_len) {
            // A frame longer than the buffer is marked, not silently cut.
            line[k++] = ' ';
            line[k++] = '+';
            k += put_u32(line + k, frame_bytes - frame_len);
        }
        line[k++] = '\n';
        write_all(line, k);
    }
}
}  // namespace

void EMU_SpiSelect(int module, int selected) {
    if (module < 0 || module >= TX_MODULE_LAST) return;
    if (selected) {
        selected_module = module;
        frame_len = frame_bytes = 0;
        frame_ms = CLOCK_getms();
    } else if (selected_module == module) {
        emit_frame();
        selected_module = -1;
    }
}

u8 PROTOSPI_xfer(u8 byte) {
    u8 reply = byte;  // the stand-in chips echo what they receive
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
    if (selected_module >= 0) {
        if (frame_len < FRAME_MAX) {
            frame_tx[frame_len] = 0;
            frame_rx[frame_len] = 0;
            frame_len++;
        }
        frame_bytes++;
    }
    return 0;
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
    unsigned k = put_u32(text_line, CLOCK_getms());
    text_line[k++] = ' ';
    for (const char *s = module; *s && k < room; s++) text_line[k++] = *s;
    if (k < room) text_line[k++] = ' ';
    for (const char *s = text; *s && k < room; s++) text_line[k++] = *s;
    text_line[k++] = '\n';
    write_all(text_line, k);
}

void EMU_TraceRadioClose() {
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
int A7105_Reset() {
    return 1;
}
int CC2500_Reset() {
    return 1;
}
int CYRF_Reset() {
    return 1;
}
