// datalog.bin is prepared outside the program with its final size and zero
// content; the logger writes blocks from the front and never grows the file.
#include "datalog.h"

#include <cstring>

#include "rtc_text.h"
#include "target.h"
#include "telemetry.h"
#include "timer.h"
#include "config/language.h"
#include "inputs.h"
#include "mixer.h"

namespace {

// Appends sampled items to a log built from two kinds of block, where a zero byte in place of a
// block's first byte marks the end. A header carries the rate index and the item mask; a record is
// a mark byte plus the set items in ascending order, so its length follows only from the header
// before it. DATALOG_Init opens the file and finds that end; DATALOG_Update then writes a header
// when one is due, followed by a record. A null fh means logging is off.
constexpr u32 sample_rate[DLOG_RATE_LAST] = {1000, 5000, 10000, 30000, 60000};
constexpr const char *rate_names[DLOG_RATE_LAST] = {_tr_noop("1 sec"), _tr_noop("5 sec"), _tr_noop("10 sec"),
                                                    _tr_noop("30 sec"), _tr_noop("60 sec")};
constexpr const char *DATALOG_FILE = "datalog.bin";
enum { MAX_RECORD = 1 + 209 };

FILE *fh;
u32 next_update;
u32 dlog_size;
u32 dlog_pos;
u16 data_size;
u8 need_header_update;
// The item set and rate of the header in force, so that a change that no
// page announced (another model loaded) still gets its own header.
u8 header_mask[NUM_DATALOG_SOURCE_BYTES];
u8 header_rate;

// Must agree byte for byte with what put_item writes, because find_end skips records by these
// sizes. All 128 items give 62 * 2 + 61 * 1 + 8 + 4 * 4 = 209, the figure in MAX_RECORD.
unsigned item_size(unsigned item) {
    if (item < DLOG_TELEMETRY + 58) return 2;  // timers and telemetry
    if (item < DLOG_GPSLOC) return 1;          // sources
    if (item == DLOG_GPSLOC) return 8;
    return 4;
}

bool item_set(const u8 *mask, unsigned item) {
    return (mask[item / 8] >> (item % 8)) & 1;
}

u8 *put16(u8 *p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    return p + 2;
}

u8 *put32(u8 *p, u32 v) {
    p = put16(p, v);
    return put16(p, v >> 16);
}

u8 *put_item(u8 *p, unsigned item) {
    if (item < DLOG_TELEMETRY) return put16(p, (u32)(s16)(TIMER_GetValue((u8)item) / 1000));
    if (item < DLOG_INPUTS) return put16(p, (u32)TELEMETRY_GetValue((int)(item - 3)));
    if (item < DLOG_GPSLOC) {
        // Item 62 reads source 1 and item 122 source 61. Dividing by 100 turns 10000 into 100;
        // 15000 would give 150 and is held at 127, so that it does not wrap to a negative byte.
        s32 v = MIXER_GetSourceVal((int)(item - 61), APPLY_SAFETY | APPLY_SCALAR) / 100;
        *p = (u8)(s8)(v > 127 ? 127 : v < -128 ? -128 : v);
        return p + 1;
    }
    switch (item) {
        case DLOG_GPSLOC:
            return put32(put32(p, (u32)Telemetry.gps.latitude), (u32)Telemetry.gps.longitude);
        case DLOG_GPSALT:
            return put32(p, (u32)Telemetry.gps.altitude);
        case DLOG_GPSSPEED:
            return put32(p, Telemetry.gps.velocity);
        case DLOG_GPSTIME:
            return put32(p, Telemetry.gps.time);
        default:
            return put32(p, RTC_GetValue());
    }
}

// A rate outside the table falls back to the first entry, so the result can index sample_rate
// directly; the header stores this index, not the milliseconds.
u8 rate_index() {
    return Model.datalog.rate < DLOG_RATE_LAST ? Model.datalog.rate : (u8)DLOG_RATE_1SEC;
}

bool write_at_end(const u8 *buf, u32 len) {
    if (fseek(fh, (long)dlog_pos, SEEK_SET) != 0 || fwrite(buf, 1, len, fh) != len) {
        // A failing medium: stop logging rather than leave a half block
        // that a reader would take for data.
        tfp_printf("DEBUG: datalog write failed\n");
        fclose(fh);
        fh = nullptr;
        return false;
    }
    fflush(fh);
    dlog_pos += len;
    return true;
}

bool write_header() {
    u8 buf[DLOG_HEADER_SIZE];
    buf[0] = DLOG_VERSION;
    buf[1] = 12;
    buf[2] = rate_index();
    memcpy(buf + 3, Model.datalog.source, NUM_DATALOG_SOURCE_BYTES);
    if (!write_at_end(buf, sizeof(buf))) return false;
    // Remembered only once the write has succeeded, so that they describe the header the following
    // records belong to.
    memcpy(header_mask, Model.datalog.source, NUM_DATALOG_SOURCE_BYTES);
    header_rate = buf[2];
    need_header_update = 0;
    return true;
}

void write_record() {
    u8 buf[MAX_RECORD];
    u8 *p = buf;
    *p++ = DLOG_RECORD_MARK;
    for (unsigned item = 0; item < DLOG_LAST; item++)
        if (item_set(Model.datalog.source, item)) p = put_item(p, item);
    write_at_end(buf, (u32)(p - buf));
}

// Walk the blocks from the front to the first zero byte.
u32 find_end() {
    u32 pos = 0;
    u32 record = 1;
    u8 block[DLOG_HEADER_SIZE];
    while (pos < dlog_size) {
        // An unreadable position counts as a full log, so that nothing already stored gets
        // overwritten.
        if (fseek(fh, (long)pos, SEEK_SET) != 0) return dlog_size;
        size_t got = fread(block, 1, sizeof(block), fh);
        if (got == 0 || block[0] == 0) return pos;
        if (block[0] == DLOG_RECORD_MARK) {
            pos += record;
        } else {
            if (got < DLOG_HEADER_SIZE) return dlog_size;  // a cut header: treat the log as full
            // The mask starts at byte 3 of the header. With only one timer and one source set,
            // each record takes 1 + 2 + 1 = 4 bytes.
            record = 1 + DATALOG_GetSize(block + 3);
            pos += DLOG_HEADER_SIZE;
        }
    }
    return dlog_size;
}

}  // namespace

void DATALOG_Init() {
    next_update = 0;
    need_header_update = 1;
    DATALOG_Close();
    fh = FS_OpenUpdate(DATALOG_FILE);
    if (!fh) return;
    setvbuf(fh, nullptr, _IONBF, 0);
    fseek(fh, 0, SEEK_END);
    long size = ftell(fh);
    dlog_size = size > 0 ? (u32)size : 0;
    dlog_pos = find_end();
    fseek(fh, (long)dlog_pos, SEEK_SET);
    data_size = (u16)DATALOG_GetSize(Model.datalog.source);
    memcpy(header_mask, Model.datalog.source, NUM_DATALOG_SOURCE_BYTES);
    header_rate = rate_index();
    tfp_printf("num data: %d data size: %d\n", DLOG_LAST, DATALOG_GetSize(nullptr));
    next_update = CLOCK_getms();
}

void DATALOG_Close() {
    if (fh) fclose(fh);
    fh = nullptr;
    dlog_size = dlog_pos = 0;
}

void DATALOG_Update() {
    if (!fh) return;
    if (!MIXER_SourceAsBoolean(Model.datalog.enable)) return;
    if (memcmp(header_mask, Model.datalog.source, NUM_DATALOG_SOURCE_BYTES) != 0 ||
        header_rate != rate_index()) {
        data_size = (u16)DATALOG_GetSize(Model.datalog.source);
        need_header_update = 1;
    }
    // Room for the whole block: marker, data and a pending header.
    u32 need = 1u + data_size + (need_header_update ? DLOG_HEADER_SIZE : 0);
    if (dlog_size - dlog_pos < need) return;
    u32 now = CLOCK_getms();
    // The signed difference survives the wrap of the millisecond counter: with now at 0xFFFFFFF0
    // and next_update at 5 it is -21, so the sample still waits.
    if ((s32)(now - next_update) < 0) return;
    if (need_header_update && !write_header()) return;
    // Counted from now rather than from the time that was due, so a late call does not cause a
    // burst of catch-up records.
    next_update = now + sample_rate[rate_index()];
    write_record();
}

void DATALOG_UpdateState() {
    // Each call restarts this wait, so a run of changes less than 4 seconds apart ends in one
    // header instead of several.
    next_update = CLOCK_getms() + 4000;
    data_size = (u16)DATALOG_GetSize(Model.datalog.source);
    need_header_update = 1;
}

void DATALOG_Reset() {
    if (fh) {
        fempty(fh);
        fseek(fh, 0, SEEK_SET);
        dlog_pos = 0;
    }
    DATALOG_UpdateState();
}

int DATALOG_Remaining() {
    return fh ? (int)(dlog_size - dlog_pos) : 0;
}

unsigned DATALOG_GetSize(const u8 *mask) {
    unsigned size = 0;
    for (unsigned item = 0; item < DLOG_LAST; item++)
        if (!mask || item_set(mask, item)) size += item_size(item);
    return size;
}

// Item 10 is bit 2 of byte 1. The logger needs no separate notice: DATALOG_Update sees that the
// mask differs from header_mask and queues a header.
void DATALOG_ApplyMask(unsigned item, int set) {
    if (item >= DLOG_LAST) return;
    u8 bit = (u8)(1u << (item % 8));
    if (set)
        Model.datalog.source[item / 8] |= bit;
    else
        Model.datalog.source[item / 8] &= (u8)~bit;
}

const char *DATALOG_Source(char *str, unsigned item) {
    if (item < DLOG_TELEMETRY) return TIMER_Name(str, (u8)item);
    if (item < DLOG_INPUTS) return TELEMETRY_Name(str, item - 3);
    if (item < DLOG_GPSLOC) return INPUT_SourceName(str, item - 61);
    static constexpr const char *fixed[] = {_tr_noop("GPS Coords"), _tr_noop("GPS Alt."),
                                            _tr_noop("GPS Speed"), _tr_noop("GPS Time"),
                                            _tr_noop("RTC Time")};
    tfp_sprintf(str, "%s", item < DLOG_LAST ? _tr(fixed[item - DLOG_GPSLOC]) : "");
    return str;
}

const char *DATALOG_RateString(int index) {
    return index >= 0 && index < DLOG_RATE_LAST ? _tr(rate_names[index]) : "";
}
