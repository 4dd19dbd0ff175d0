// The bench receiver's two speed targets.
//
// BM_Decode<protocol>: one data packet through the receiver (hop check,
// layout checks, servo values, the telemetry answer where the protocol has
// one), after a bind packet written here from the layout. Aim: under 2 us.
//
// BM_ReceiverRealTime/<protocol>: the headless emulator (beside this
// program) with --radio-time real and --radio-bench receiver running 10
// minutes of firmware time on a model of that protocol, bound first from
// the model page; the counter is firmware time per wall time (aim: 1000x).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "target.h"
#include "target/common/emu/chip_model.h"
#include "target/common/emu/rx_model.h"
#include "telemetry.h"

namespace fs = std::filesystem;

namespace {
// DEVO with a zero manufacturing id: no scrambling, SOP code 0, CRC seed
// 0x0101 once bound; hop channels 4, 8, 12.
void devo_frames(AirFrame *bind, AirFrame *data, u8 *bind_bytes, u8 *data_bytes) {
    const u8 b[16] = {0xCA, 4, 0, 4, 8, 12, 0, 0, 0, 0, 0x03, 8, 12, 0x45, 0x23, 0x01};
    for (int i = 0; i < 16; i++) bind_bytes[i] = b[i];
    const u8 d[16] = {0xCB, 0x40, 0x06, 0x00, 0x03, 0x20, 0x01, 0, 0, 0x8B, 0x83, 8, 12, 0x45, 0x23, 0x01};
    for (int i = 0; i < 16; i++) data_bytes[i] = d[i];
    constexpr u8 sop0[8] = {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91};
    *bind = AirFrame{CYRF6936, 4, 16, 8, bind_bytes, {}, 0, 0};
    *data = AirFrame{CYRF6936, 4, 16, 8, data_bytes, {}, 0x0101, 0};
    for (int i = 0; i < 8; i++) bind->id[i] = data->id[i] = sop0[i];
}

void BM_DecodeDevo(benchmark::State &state) {
    const RxFamily *family = RX_FamilyFor(PROTOCOL_DEVO);
    u8 bind_bytes[16], data_bytes[16];
    AirFrame bind, data;
    devo_frames(&bind, &data, bind_bytes, data_bytes);
    EMU_RadioReceiver(1);
    family->start(PROTOCOL_DEVO);
    family->heard(&bind);
    constexpr u8 hops[3] = {4, 8, 12};
    unsigned n = 1;  // the bind packet was the first on channel 4
    for (auto _ : state) {
        // Four packets a channel, the count in byte 10 going down.
        data.channel = hops[n / 4 % 3];
        data_bytes[10] = (u8)(0x80 | (3 - n % 4));
        family->heard(&data);
        n++;
    }
    bench::expect_link_kept(state);
}

// AFHDS-2A: a bind packet with the hop set listed here, then sticks packets
// on those channels in turn, each answered with the receiver's voltage.
void BM_DecodeAfhds2a(benchmark::State &state) {
    const RxFamily *family = RX_FamilyFor(PROTOCOL_AFHDS2A);
    constexpr u8 radio_id[4] = {0x47, 0x31, 0xD0, 0x3C};
    u8 bind_bytes[38] = {0xBB, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00};
    for (int i = 0; i < 16; i++) bind_bytes[11 + i] = (u8)(10 + 9 * i);
    for (int i = 27; i < 37; i++) bind_bytes[i] = 0xFF;
    AirFrame bind = {A7105, 13, 38, 4, bind_bytes, {}, 0, 0};
    for (int i = 0; i < 4; i++) bind.id[i] = radio_id[i];
    EMU_RadioReceiver(1);
    family->start(PROTOCOL_AFHDS2A);
    family->heard(&bind);
    u8 data_bytes[38] = {0x58, 1, 2, 3, 4};
    AirFrame data = bind;
    data.data = data_bytes;
    // The receiver's own id comes back in its bind answer: take it from there.
    AirPacket reply;
    if (!AIR_Take(A7105, &reply)) {
        state.SkipWithError("no bind answer");
        return;
    }
    for (int i = 0; i < 4; i++) data_bytes[5 + i] = reply.data[5 + i];
    for (int i = 0; i < 14; i++) {
        data_bytes[9 + 2 * i] = (u8)((1497 + 40 * i) & 0xFF);
        data_bytes[10 + 2 * i] = (u8)((1497 + 40 * i) >> 8);
    }
    Model.protocol = PROTOCOL_AFHDS2A;
    EMU_RxSetTelemetry(TELEM_FRSKY_VOLT1, 1110);
    unsigned n = 0;
    for (auto _ : state) {
        data.channel = bind_bytes[11 + n % 16];
        family->heard(&data);
        n++;
    }
    bench::expect_link_kept(state);
    AIR_ReplyClear();
}

const char *const real_time_protocols[] = {"DEVO", "DSMX", "FrskyX", "AFHDS-2A", "Bayang"};

void BM_ReceiverRealTime(benchmark::State &state) {
    const fs::path emu = bench::emulator();
    if (!fs::exists(emu)) {
        state.SkipWithError("tarvix-emu is not built beside this program");
        return;
    }
    const char *protocol = real_time_protocols[state.range(0)];
    state.SetLabel(protocol);
    const fs::path dir = fs::temp_directory_path() / ("tarvix-receiver-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12", dir / "data",
             fs::copy_options::recursive);
    std::ofstream(dir / "data" / "models" / "model1.ini")
        << "name=Bench\n[radio]\nprotocol=" << protocol << "\nnum_channels=8\nfixed_id=0\n";
    constexpr u32 firmware_ms = 600000;
    std::ofstream(dir / "script.txt") << "wait 1000\nkey enter\nwait 200\nkey enter\nwait 300\nkey enter\n"
                                         "wait 300\nkey enter\nwait 300\ntouch 348 236\nwait "
                                      << firmware_ms - 2100 << "\nprint link\n";
    const std::string cmd = "cd '" + dir.string() + "' && '" + emu.string() +
                            "' --headless --mute --radio-time real --radio-bench receiver --data data"
                            " --script script.txt >out.txt 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the emulator run failed");
    }
    std::ifstream out(dir / "out.txt");
    for (std::string line; std::getline(out, line);) {
        unsigned bound, received, missed, bad;
        if (sscanf(line.c_str(), "link: bound %u received %u missed %u bad %u", &bound, &received, &missed,
                   &bad) == 4) {
            state.counters["bound"] = bound;
            state.counters["received"] = received;
            state.counters["missed"] = missed;
        }
    }
    state.counters["firmware_x_realtime"] =
        benchmark::Counter(firmware_ms / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove_all(dir);
}
}  // namespace

BENCHMARK(BM_DecodeDevo);
BENCHMARK(BM_DecodeAfhds2a);
BENCHMARK(BM_ReceiverRealTime)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
