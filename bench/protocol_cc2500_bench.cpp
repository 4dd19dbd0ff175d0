// Cost of the CC2500 modules' radio work: one timer callback per module (in
// the turn of its data cycle) and the decoding of one telemetry packet.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>

#include "common.h"
#include "protocol/frsky.h"
#include "protocol/frsky_telem.h"
#include "protocol/protocol.h"
#include "target.h"
#include "telemetry.h"

namespace {
void start(int protocol) {
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    memset(&Model, 0, sizeof(Model));
    Transmitter.module_enable[CC2500].port = 0xCCCCCCCCu;
    Model.protocol = (u8)protocol;
    Model.num_channels = 8;
    Model.fixed_id = 123456;
    Model.proto_opts[1] = 100;
    Model.proto_opts[3] = 40;
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1500 - 9000;
    PROTOCOL_Load(0);
    PROTOCOL_Init(1);
}

void stop() {
    PROTOCOL_DeInit();
    EMU_ClockSetVirtual(0);
}

// One run of the module's timer callback per iteration: the clock jumps by
// the module's longest delay, so the next callback is due at the one tick
// that follows, whichever state it is in. range(0): protocol, range(1): the
// longest delay of its data cycle.
void BM_Cc2500Callback(benchmark::State &state) {
    start((int)state.range(0));
    EMU_ClockAdvance(200000);  // past binding and calibration
    const u32 jump = (u32)state.range(1);
    for (auto _ : state) {
        EMU_ClockSetMs(CLOCK_getms() + jump);
        EMU_ClockAdvance(1);
    }
    stop();
}
BENCHMARK(BM_Cc2500Callback)
    ->ArgNames({"proto", "jump"})
    ->Args({PROTOCOL_FRSKY2WAY, 92})
    ->Args({PROTOCOL_FRSKY1WAY, 9006})
    ->Args({PROTOCOL_FRSKYX, 55})
    ->Args({PROTOCOL_SFHSS, 3150})
    ->Args({PROTOCOL_SKYARTEC, 3000});

// The same jump and tick with no protocol timer armed.
void BM_IdleTick(benchmark::State &state) {
    EMU_ClockReset();
    EMU_ClockSetVirtual(1);
    for (auto _ : state) {
        EMU_ClockSetMs(CLOCK_getms() + 90);
        EMU_ClockAdvance(1);
    }
    EMU_ClockSetVirtual(0);
}
BENCHMARK(BM_IdleTick);

// One received two-way packet with ten hub stream bytes.
void BM_Frsky2WayTelemetryPacket(benchmark::State &state) {
    start(PROTOCOL_FRSKY2WAY);
    u8 p[20] = {0x11, 0,    0,    0x45, 0x32, 0x4B, 0x0A, 0,    0x5E, 0x04,
                0x64, 0x00, 0x5E, 0x06, 0x08, 0x0C, 0x5E, 0x02, 0x40, 0xAD};
    // The module's id, as its own packets carry it.
    PROTOCOL_DeInit();
    u32 lfsr;
    u32 id = FRSKY_StartId(&lfsr);
    p[1] = (u8)id;
    p[2] = (u8)(id >> 8);
    u8 seq = 0;
    for (auto _ : state) {
        p[7] = seq;
        seq = (u8)((seq + 1) % 32);
        FRSKY2WAY_ParseTelemetry(p, 20);
        benchmark::DoNotOptimize(Telemetry.value[TELEM_FRSKY_FUEL]);
    }
    stop();
}
BENCHMARK(BM_Frsky2WayTelemetryPacket);

// One S.Port stream byte run of a frame, as an X telemetry packet brings it
// (the frame check itself is measured through the module's cycle above).
void BM_FrskyXSportFrame(benchmark::State &state) {
    static FrskyTelem t;
    FRSKY_TelemInit(&t);
    const u8 frame[9] = {0x7E, 0x1A, 0x10, 0x00, 0x03, 0x30, 0x0C, 0x28, 0x80};
    for (auto _ : state) {
        for (u8 b : frame) FRSKY_SportByte(&t, b, 100);
        benchmark::DoNotOptimize(Telemetry.value[TELEM_FRSKY_MIN_CELL]);
    }
}
BENCHMARK(BM_FrskyXSportFrame);

u16 crc16(const u8 *p, int n) {
    u16 c = 0;
    for (int i = 0; i < n; i++) {
        u8 x = (u8)((c >> 8) ^ p[i]);
        u16 e = x;
        for (int b = 0; b < 8; b++) e = (u16)(e & 1 ? (e >> 1) ^ 0x8408 : e >> 1);
        c = (u16)((c << 8) ^ e);
    }
    return c;
}

// One whole X telemetry frame: check, link values, six S.Port stream bytes.
void BM_FrskyXTelemetryFrame(benchmark::State &state) {
    start(PROTOCOL_FRSKYX);
    PROTOCOL_DeInit();
    u32 lfsr;
    u32 id = FRSKY_StartId(&lfsr);
    u8 f[17] = {0x0E, (u8)id, (u8)(id >> 8), 0x02, 0x2D, 0x80, 0x06, 0x7E, 0x1A,
                0x10, 0x00,   0x03,          0x30, 0,    0,    0xC4, 0x48};
    u8 g[17];
    memcpy(g, f, sizeof(g));
    g[5] = 0x10;
    const u8 rest[6] = {0x0C, 0x28, 0x80, 0x00, 0x00, 0x00};
    memcpy(g + 7, rest, 6);
    for (u8 *x : {f, g}) {
        u16 c = crc16(x + 3, 10);
        x[13] = (u8)(c >> 8);
        x[14] = (u8)c;
    }
    int k = 0;
    for (auto _ : state) {
        FRSKYX_CheckTelemetry(k++ % 2 ? g : f, 17);
        benchmark::DoNotOptimize(Telemetry.value[TELEM_FRSKY_CELL1]);
    }
    stop();
}
BENCHMARK(BM_FrskyXTelemetryFrame);
}  // namespace
