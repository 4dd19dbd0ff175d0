// The radio bench's two speed targets.
//
// BM_HeadlessDevoRealTime: the headless emulator (release build beside this
// program) with --radio-time real and the radio trace on, running the
// shipped DEVO model for 10 minutes of firmware time; the counter is
// firmware time per wall time (aim: 1000x or better).
//
// BM_HeadlessRealTime/P/T: the same for the shipped model switched to
// protocol P (a PROTOCOL_* number; Bayang and FrSky X, the two busiest),
// without (T=0) and with the trace (T=1, written to /dev/null, so the
// figure is the emulator's work, not the disk's). Besides the speed it
// reports the chip frames per firmware second (from a 10 s traced run) and
// the wall time per frame (aim: at most 8 ns untraced, 20 ns traced, where
// a protocol clocks more than 100,000 frames a second).
//
// BM_HostTimer150us: the host timer the window uses, with real radio time,
// driving a protocol callback every 150 us that sends a 16-byte NRF24L01
// packet to the bench chip and reads its status, as an NRF protocol would.
// Counters: CPU of the process per wall time (aim: under 5 % of one core);
// the lateness of the callbacks against their due times as the firmware
// sees it (fw_late_*: its clock at the callback's start, the time its radio
// trace and the chip models use) and as the host does (late_*: the host's
// time of day at the callback's start), 50th and 99th percentile and the
// worst, in microseconds (aim for the 99th: under 200); host wake-ups and
// callback runs per second. The window wakes for the protocol at most once
// a millisecond and runs what has come due since at its own microsecond, so
// the host's lateness is up to a millisecond by design.
// The second case measures the timer alone (a callback that only returns).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "protocol/spi/nrf24l01.h"
#include "bench_support.h"
#include "target.h"

namespace fs = std::filesystem;

namespace {
u64 now_us() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (u64)ts.tv_sec * 1000000 + (u64)ts.tv_nsec / 1000;
}

// A scratch directory with a copy of the shipped data; `protocol` (a name
// of ProtocolNames) replaces the shipped model's, when given.
fs::path prepare_data(const char *protocol) {
    const fs::path dir = fs::temp_directory_path() / ("tarvix-radio-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12", dir / "data",
             fs::copy_options::recursive);
    if (!protocol) return dir;
    const fs::path model = dir / "data" / "models" / "model1.ini";
    std::ifstream in(model);
    std::string text, line;
    while (std::getline(in, line))
        text += (line.rfind("protocol=", 0) == 0 ? "protocol=" + std::string(protocol) : line) + "\n";
    in.close();
    std::ofstream(model) << text;
    return dir;
}

std::string run_command(const fs::path &emu, const fs::path &dir, const char *script, const char *trace) {
    return "cd '" + dir.string() + "' && '" + emu.string() +
           "' --headless --mute --radio-time real --data data --script " + script +
           (trace ? std::string(" --trace-radio ") + trace : std::string()) + " >/dev/null 2>&1";
}

void BM_HeadlessDevoRealTime(benchmark::State &state) {
    const fs::path emu = bench::emulator();
    if (!fs::exists(emu)) {
        state.SkipWithError("tarvix-emu is not built beside this program");
        return;
    }
    const fs::path dir = prepare_data(nullptr);
    const u32 firmware_ms = (u32)state.range(0);
    std::ofstream(dir / "script.txt") << "wait " << firmware_ms << "\n";
    const std::string cmd = "cd '" + dir.string() + "' && '" + emu.string() +
                            "' --headless --mute --radio-time real --data data --script script.txt"
                            " --trace-radio trace >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the emulator run failed");
    }
    std::error_code ec;
    state.counters["trace_MB"] = (double)fs::file_size(dir / "trace", ec) / 1e6;
    state.counters["firmware_x_realtime"] =
        benchmark::Counter(firmware_ms / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
    fs::remove_all(dir);
}

void BM_HeadlessRealTime(benchmark::State &state) {
    const fs::path emu = bench::emulator();
    if (!fs::exists(emu)) {
        state.SkipWithError("tarvix-emu is not built beside this program");
        return;
    }
    const int protocol = (int)state.range(0);
    const bool traced = state.range(1) != 0;
    state.SetLabel(ProtocolNames[protocol]);
    const fs::path dir = prepare_data(ProtocolNames[protocol]);
    // The frame rate, from the lines of a short traced run (chip frames only).
    constexpr u32 sample_ms = 10000;
    std::ofstream(dir / "sample.txt") << "wait " << sample_ms << "\n";
    if (std::system(run_command(emu, dir, "sample.txt", "sample.trace").c_str()) != 0) {
        state.SkipWithError("the emulator run failed");
        return;
    }
    double frames = 0;
    {
        std::ifstream in(dir / "sample.trace");
        for (std::string line; std::getline(in, line);)
            if (line.find(" tx") != std::string::npos) frames++;
    }
    const double frames_per_s = frames * 1000.0 / sample_ms;
    const u32 firmware_ms = 600000;
    std::ofstream(dir / "script.txt") << "wait " << firmware_ms << "\n";
    const std::string cmd = run_command(emu, dir, "script.txt", traced ? "/dev/null" : nullptr);
    double wall = 0;
    for (auto _ : state) {
        const u64 t0 = now_us();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("the emulator run failed");
        wall += (double)(now_us() - t0) / 1e6;
    }
    wall /= (double)state.iterations();
    state.counters["frames_per_fw_s"] = frames_per_s;
    state.counters["ns_per_frame"] = wall * 1e9 / (frames_per_s * firmware_ms / 1000.0);
    state.counters["firmware_x_realtime"] = firmware_ms / 1000.0 / wall;
    fs::remove_all(dir);
}

constexpr u16 PERIOD_US = 150;
u64 next_due;
u64 measure_from;
std::vector<u32> lateness, fw_lateness;  // reserved up front: no heap in the callback
size_t late_count;
bool send_packets;

u16 nrf_cb() {
    u64 now = now_us();
    u64 fw_now = EMU_ClockMicros();
    if (now >= measure_from && late_count < lateness.size()) {
        lateness[late_count] = (u32)(now > next_due ? now - next_due : 0);
        fw_lateness[late_count++] = (u32)(fw_now > next_due ? fw_now - next_due : 0);
    }
    next_due += PERIOD_US;
    if (!send_packets) return PERIOD_US;
    static const u8 payload[16] = {0x55, 0x0F, 0x71, 0x0C};
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(payload, 16);
    NRF24L01_GetStatus();
    return PERIOD_US;
}

double cpu_seconds() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

void wait_until(u64 end) {
    // The tick is a signal on this thread; each one cuts the sleep short.
    for (u64 t = now_us(); t < end; t = now_us()) {
        struct timespec ts = {(time_t)((end - t) / 1000000), (long)((end - t) % 1000000) * 1000};
        nanosleep(&ts, nullptr);
    }
}

void BM_HostTimer150us(benchmark::State &state) {
    const u64 seconds = (u64)state.range(0);
    send_packets = state.range(1) != 0;
    EMU_ClockSetVirtual(0);
    EMU_ClockSetRadioReal(1);
    EMU_RadioBench(RADIO_BENCH_ACK);
    Transmitter.module_enable[NRF24L01].port = 0xFFFFFFFFu;
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(TX_EN);
    lateness.assign(seconds * 1000000 / PERIOD_US + 1000, 0);
    fw_lateness.assign(lateness.size(), 0);
    static bool clock_started = false;
    if (!clock_started) CLOCK_Init();  // one host timer per process
    clock_started = true;
    // The host timer's first expiry comes after 100 ms; measure once the
    // catch-up after it is over.
    for (auto _ : state) {
        late_count = 0;
        next_due = EMU_ClockMicros() + PERIOD_US;
        measure_from = now_us() + 300000;
        CLOCK_StartTimer(PERIOD_US, nrf_cb);
        wait_until(measure_from);
        double cpu0 = cpu_seconds();
        u32 wakeups0 = EMU_ClockWakeups();
        u64 t0 = now_us();
        wait_until(t0 + seconds * 1000000);
        double cpu = cpu_seconds() - cpu0;
        double wall = (double)(now_us() - t0) / 1e6;
        u32 wakeups = EMU_ClockWakeups() - wakeups0;
        CLOCK_StopTimer();
        const size_t n = late_count;
        if (n == 0) {
            state.SkipWithError("no callback ran");
            break;
        }
        u32 *l = lateness.data(), *f = fw_lateness.data();
        std::sort(l, l + n);
        std::sort(f, f + n);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["late_p50_us"] = l[n / 2];
        state.counters["late_p99_us"] = l[n * 99 / 100];
        state.counters["late_max_us"] = l[n - 1];
        state.counters["fw_late_p50_us"] = f[n / 2];
        state.counters["fw_late_p99_us"] = f[n * 99 / 100];
        state.counters["fw_late_max_us"] = f[n - 1];
        state.counters["runs_per_s"] = (double)n / wall;
        state.counters["wakeups_per_s"] = wakeups / wall;
    }
    EMU_RadioBench(RADIO_BENCH_OFF);
    EMU_ClockSetRadioReal(0);
}
}  // namespace

BENCHMARK(BM_HeadlessDevoRealTime)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HeadlessRealTime)
    ->Args({PROTOCOL_BAYANG, 0})
    ->Args({PROTOCOL_BAYANG, 1})
    ->Args({PROTOCOL_FRSKYX, 0})
    ->Args({PROTOCOL_FRSKYX, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
// Second argument: 1 sends the packets, 0 measures the timer alone.
BENCHMARK(BM_HostTimer150us)
    ->Args({5, 1})
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
