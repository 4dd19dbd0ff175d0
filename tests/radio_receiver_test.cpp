// The bench receiver end to end: for each protocol a headless run binds a
// model, moves every stick to both ends and the centre and every switch
// through its positions, and the receiver's servo values must equal the
// channels the firmware sent, within the protocol's resolution. A receiver
// that loses a hop, or a module that hops where its layout does not say,
// shows as missed packets or stale servo values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "target.h"
#include "target/zadu12/options.h"

namespace fs = std::filesystem;

namespace {
// A model whose twelve channels are the four sticks and eight switch
// positions, straight through.
const char *const model_channels =
    "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
    "[channel2]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch2\n"
    "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
    "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n"
    "[channel5]\ntemplate=simple\n[mixer]\nsrc=GEAR1\ndest=Ch5\n"
    "[channel6]\ntemplate=simple\n[mixer]\nsrc=FMODE1\ndest=Ch6\n"
    "[channel7]\ntemplate=simple\n[mixer]\nsrc=FMODE2\ndest=Ch7\n"
    "[channel8]\ntemplate=simple\n[mixer]\nsrc=MIX1\ndest=Ch8\n"
    "[channel9]\ntemplate=simple\n[mixer]\nsrc=MIX2\ndest=Ch9\n"
    "[channel10]\ntemplate=simple\n[mixer]\nsrc=HOLD1\ndest=Ch10\n"
    "[channel11]\ntemplate=simple\n[mixer]\nsrc=TRN1\ndest=Ch11\n"
    "[channel12]\ntemplate=simple\n[mixer]\nsrc=AIL DR1\ndest=Ch12\n";

struct Case {
    const char *protocol;  // as the model file names it
    int channels;          // Model.num_channels
    const char *options;   // [protocol_opts] lines
    int tolerance;         // one step of the protocol's resolution, ±10000 scale
    int carried;           // channels the receiver must report
};

std::ostream &operator<<(std::ostream &o, const Case &c) {
    return o << c.protocol;
}

// Tolerance: 10000 divided by the steps of ±100 % in the layout, rounded up.
const Case cases[] = {
    {"DEVO", 12, "Telemetry=On\n", 7, 12},                  // 1600 per 100 %
    {"DSM2", 12, "Telemetry=On\n", 30, 12},                 // 341
    {"DSMX", 7, "Telemetry=On\n", 15, 7},                   // 682
    {"DSMX", 12, "Telemetry=Off\n", 15, 12},                // both packets of a frame
    {"Flysky", 8, "", 21, 8},                               // 497
    {"AFHDS-2A", 12, "", 21, 12},                           // 497
    {"Hubsan4", 11, "Telemetry=On\n", 79, 7},               // 128; channels 5, 6, 8 as flags
    {"Hubsan4", 10, "Format=H301\nTelemetry=On\n", 79, 8},  // channels 5, 6, 8, 10 as flags
    {"J6Pro", 12, "", 20, 8},                               // 512; the module sends 8
    {"WK2801", 8, "", 25, 8},                               // 400
    {"WK2601", 7, "", 25, 6},                               // 400; "5+1": channel 5 a flag, 7 at 512
    {"WK2401", 4, "", 25, 4},                               // 2048, fine steps of 4 above 100 %
    {"Joysway", 4, "", 99, 4},                              // 102
    // The CC2500 family.
    {"Frsky", 8, "", 17, 8},                  // 600 per 100 %
    {"Frsky-V8", 8, "", 7, 8},                // 1536
    {"FrskyX", 12, "", 14, 12},               // 751
    {"FrskyX", 8, "Failsafe=Hold\n", 14, 8},  // channels 9-16 copy 1-8, fail-safe slots in turn
    {"Skyartec", 7, "", 16, 7},               // 640
    {"S-FHSS", 8, "", 25, 8},                 // 410
    // The NRF24L01 family: 8-bit sticks 79 (127.5 steps), 10-bit and
    // 1000..2000 pulse widths 20; switch functions are on or off.
    {"V202", 12, "", 79, 10},  // channel 5 is the LED blink period
    {"V202", 12, "Format=JXD-506\n", 79, 11},
    {"SLT", 6, "", 79, 6},
    {"HiSky", 7, "", 20, 7},
    {"HiSky", 7, "Format=HK310 3Ch\n", 20, 3},  // steering, throttle, aux
    {"YD717", 12, "", 79, 9},
    {"SymaX", 12, "", 79, 9},
    {"SymaX", 12, "SymaX5C=On\n", 79, 9},
    {"CFlie", 5, "Telemetry=On\n", 1, 5},  // the sticks as they are
    {"H377", 6, "", 20, 6},
    {"HM830", 5, "", 79, 5},
    {"KN", 11, "", 20, 11},
    {"KN", 11, "Format=Feilun\n1Mbps=Yes\n", 20, 11},
    {"ESky150", 7, "", 20, 7},
    {"ESky", 6, "", 20, 6},
    {"BlueFly", 6, "", 20, 6},
    {"CX10", 12, "", 20, 12},
    {"CX10", 12, "Format=Blue-A\n", 20, 12},
    {"CX10", 12, "Format=Q282\n", 20, 12},
    {"CG023", 9, "", 79, 9},
    {"HonTai", 11, "", 79, 11},
    {"HonTai", 11, "Format=JJRCX1\n", 79, 11},
    {"FY326", 11, "", 79, 11},
    {"FY326", 11, "Format=FY319\n", 79, 11},
    {"Bayang", 11, "Telemetry=On\n", 20, 11},
    {"H8-3D", 11, "", 20, 11},
    {"MJXq", 12, "", 79, 12},
    {"MJXq", 12, "Format=H26D\n", 79, 12},
    {"MJXq", 12, "Format=E010\n", 79, 12},
    {"MT99XX", 9, "", 79, 9},
    {"MT99XX", 9, "Format=YZ i6S\n", 79, 9},
    {"MT99XX", 9, "Format=LS114\n", 79, 9},
    {"ASSAN", 8, "", 21, 8},  // 497
    {"FQ777", 10, "", 79, 10},
    {"iNAV", 12, "", 20, 12},
    {"Q303", 11, "", 20, 11},
    {"Q303", 11, "Format=CX35\n", 20, 11},
    {"Q303", 11, "Format=CX10D\n", 20, 11},
};

// Protocols whose binding outlasts the usual wait: 200 bind packets of
// 53 ms (one-way), 1000 of 3.3 ms (ESky), ASSAN's fixed pauses.
int bind_ms(const Case &c) {
    const std::string p = c.protocol;
    return p == "Frsky-V8" ? 11000 : p == "ESky" ? 3500 : p == "ASSAN" ? 3000 : 0;
}

// BlueFly starts its hops over without a pause when it binds again: a
// receiver in step misses two packets before it waits on the first hop.
unsigned misses_at_rebind(const Case &c) {
    return std::string(c.protocol) == "BlueFly" ? 2 : 0;
}

std::string model_for(const Case &c) {
    std::ostringstream m;
    m << "name=Bench\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=" << c.protocol
      << "\nnum_channels=" << c.channels << "\nfixed_id=0\ntx_power=30mW\n\n[protocol_opts]\n"
      << c.options << "\n"
      << model_channels;
    return m.str();
}

// Binds from the model setup page (Bind, or Re-Init for an autobinding
// protocol), then walks the controls; a channel/servo pair after each stop.
std::string script(const Case &c) {
    std::string s =
        "wait 1000\nkey enter\nwait 200\nkey enter\nwait 300\nkey enter\nwait 300\n"
        "key enter\nwait 300\ntouch 348 236\nwait " +
        std::to_string(1500 + bind_ms(c)) + "\n";
    auto presses = [&](const char *key, int n) {
        for (int i = 0; i < n; i++) s += std::string("key ") + key + " 30\nwait 20\n";
    };
    auto sample = [&] { s += "wait 200\nprint channels\nprint servos\n"; };
    const char *const sticks[][2] = {{"r", "f"}, {"e", "d"}, {"q", "a"}, {"w", "s"}};
    for (const auto &k : sticks) {
        presses(k[0], 6);
        sample();
        presses(k[1], 12);
        sample();
        presses(k[0], 6);
        sample();
    }
    for (const char *sw : {"x", "c", "v", "z", "b", "n", "m", ","})
        for (int i = 0; i < 3; i++) {
            presses(sw, 1);
            sample();
        }
    s += "print link\n";
    return s;
}

// Values of a "label: ..." line; '-' as the marker `none`.
constexpr long none = 1L << 40;
std::vector<long> values(const std::string &line) {
    std::vector<long> v;
    std::istringstream in(line.substr(line.find(':') + 1));
    for (std::string w; in >> w;) v.push_back(w == "-" ? none : std::strtol(w.c_str(), nullptr, 10));
    return v;
}

class RadioReceiver : public ::testing::TestWithParam<Case> {};

TEST_P(RadioReceiver, ServosFollowEveryControlAfterBinding) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const Case &c = GetParam();
    const fs::path dir = emurun::fresh_dir("tarvix-receiver");
    emurun::copy_shipped_data(dir / "data");
    std::ofstream(dir / "data" / "models" / "model1.ini") << model_for(c);
    const auto r =
        emurun::run_script(dir, script(c), "data", "--mute --radio-time real --radio-bench receiver");
    ASSERT_EQ(r.status, 0) << r.err;

    std::istringstream out(r.out);
    std::vector<long> channels;
    int pairs = 0, moved = 0;
    std::string link;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("channels:", 0) == 0) channels = values(line);
        if (line.rfind("link:", 0) == 0) link = line;
        if (line.rfind("servos:", 0) != 0) continue;
        const std::vector<long> servos = values(line);
        ASSERT_EQ(servos.size(), 12u) << line;
        ASSERT_EQ(channels.size(), 12u);
        int carried = 0;
        for (int i = 0; i < 12; i++) {
            if (servos[i] == none) continue;
            carried++;
            EXPECT_LE(std::labs(servos[i] - channels[i]), c.tolerance)
                << "channel " << i + 1 << " at stop " << pairs << "\n"
                << line;
            if (std::labs(channels[i]) >= 9000) moved++;
        }
        EXPECT_GE(carried, c.carried) << line;
        pairs++;
    }
    EXPECT_EQ(pairs, 4 * 3 + 8 * 3);
    EXPECT_GE(moved, 8) << "each stick reached both ends";
    unsigned bound = 0, received = 0, missed = 0, bad = 0;
    ASSERT_EQ(
        sscanf(link.c_str(), "link: bound %u received %u missed %u bad %u", &bound, &received, &missed, &bad),
        4)
        << r.out;
    EXPECT_EQ(bound, 1u);
    EXPECT_GT(received, 100u);
    EXPECT_LE(missed, misses_at_rebind(c));
    EXPECT_EQ(bad, 0u);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Protocols, RadioReceiver, ::testing::ValuesIn(cases), [](const ::testing::TestParamInfo<Case> &i) {
        std::string name = std::string(i.param.protocol) + "_" + std::to_string(i.param.channels) + "ch";
        // Variants of one protocol and channel count by their place.
        for (size_t k = 0; k < i.index; k++)
            if (!strcmp(cases[k].protocol, i.param.protocol) && cases[k].channels == i.param.channels) {
                name += "_" + std::to_string(i.index);
                break;
            }
        for (char &ch : name)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return name;
    });
}  // namespace

namespace {
// Telemetry from the bench receiver: a value set with `telemetry` reaches
// the firmware through the protocol's own telemetry frames, shows in `print
// telemetry` as the page writes it and in the data log, and trips an alarm
// set on it.
struct TelemCase {
    const char *protocol;
    const char *options;
    const char *sensor;  // as the telemetry page names it
    const char *value;   // in the page's units
    const char *shown;   // "NAME=TEXT" of print telemetry
    int raw;             // the firmware's value, for the alarm threshold
    const char *logged;  // the data log's name of the value
    int item;            // its data log item (3 + the telemetry index)
};

const TelemCase telem_cases[] = {
    {"DEVO", "Telemetry=On\n", "volt1", "11.1", "Volt1=11.1V", 111, "TelemV1", 4},
    {"DSMX", "Telemetry=On\n", "RxV", "5.4", "RxV=5.40V", 540, "Volt1", 10},
    {"AFHDS-2A", "", "TelemV1", "4.2", "Volt1=4.20V", 420, "TelemV1", 5},
    {"Hubsan4", "Telemetry=On\n", "Volt1", "4.2", "Volt1=4.2V", 42, "TelemV1", 4},
    {"Frsky", "", "Temp1", "35", "Temp1=35C", 35, "TelemT1", 11},           // in the sensor hub stream
    {"Frsky", "", "Volt1", "10.4", "Volt1=10.4V", 1040, "TelemV1", 5},      // the receiver's A1 byte
    {"FrskyX", "", "VoltA", "11.1", "VoltA=11.1V", 1110, "TelemVAmp", 10},  // an S.Port frame
    {"FrskyX", "", "C2", "3.45", "C2=3.45V", 345, "C2", 17},
    {"Bayang", "Telemetry=On\n", "RxV", "4.2", "RxV=4.20V", 420, "Volt1", 10},
    {"CFlie", "Telemetry=On\n", "Bat", "3.7", "Bat=3.70V", 370, "Volt2", 11},
    {"iNAV", "", "Bat", "11.1", "Bat=11.1V", 1110, "Volt2", 11},
    {"iNAV", "", "Alt.", "35.5", "Alt.=35.5m", 355, "Alt.", 24},
};

std::ostream &operator<<(std::ostream &o, const TelemCase &c) {
    return o << c.protocol;
}

// Peak of the left channel of a float WAV from `from_ms` on.
float peak_after(const fs::path &wav_file, unsigned from_ms) {
    std::ifstream wav(wav_file, std::ios::binary);
    std::string w((std::istreambuf_iterator<char>(wav)), {});
    float peak = 0;
    for (size_t o = 44 + (size_t)from_ms * 441 / 10 * 8; o + 8 <= w.size(); o += 8) {
        float v;
        memcpy(&v, w.data() + o, 4);
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// The values of data log item `item` in every record of a log holding only
// that item (2 bytes, little-endian), read from the file's layout: 19-byte
// headers (version 2), records 0xFF and the item, 0 ending the data.
std::vector<int> logged_values(const fs::path &file, int item) {
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    std::vector<int> v;
    for (size_t at = 0; at < b.size() && b[at] != 0;) {
        if ((u8)b[at] == 0xFF) {
            if (at + 3 > b.size()) break;
            v.push_back((s16)((u8)b[at + 1] | (u8)b[at + 2] << 8));
            at += 3;
            continue;
        }
        if (at + 19 > b.size() || b[at] != 2 || !((u8)b[at + 3 + item / 8] & (1 << item % 8))) break;
        at += 19;
    }
    return v;
}

class RadioReceiverTelemetry : public ::testing::TestWithParam<TelemCase> {};

TEST_P(RadioReceiverTelemetry, ValueReachesThePageTheLogAndAnAlarm) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const TelemCase &c = GetParam();
    const std::string set_at =
        "wait 1000\nkey enter\nwait 200\nkey enter\nwait 300\nkey enter\nwait 300\n"
        "key enter\nwait 300\ntouch 348 236\nwait 1500\n";  // 3600 ms
    const std::string script =
        set_at + "telemetry " + c.sensor + " " + c.value + "\nwait 1000\nprint telemetry\nwait 4000\n";
    // The alarm sounds when the value is above its threshold: one just
    // below the value trips it, one just above stays quiet.
    for (int over : {1, 0}) {
        const fs::path dir = emurun::fresh_dir("tarvix-receiver-telem");
        emurun::copy_shipped_data(dir / "data");
        std::string shortname(c.shown, strchr(c.shown, '=') - c.shown);
        std::ofstream(dir / "data" / "models" / "model1.ini")
            << "name=Bench\n[radio]\nprotocol=" << c.protocol
            << "\nnum_channels=8\nfixed_id=0\n\n[protocol_opts]\n"
            << c.options << "\n[telemalarm1]\nsource=" << shortname
            << "\nvalue=" << (over ? c.raw - 1 : c.raw + 1)
            << "\n[datalog]\nswitch=GEAR0\nrate=1 sec\nsource=" << c.logged << "\n";
        {
            std::ofstream log(dir / "data" / "datalog.bin", std::ios::binary | std::ios::trunc);
            log << std::string(4096, '\0');
        }
        const auto r = emurun::run_script(dir, script, "data",
                                          "--radio-time real --radio-bench receiver --audio-wav sound.wav");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(" ") + c.shown), std::string::npos) << r.out;
        const std::vector<int> logged = logged_values(dir / "data" / "datalog.bin", c.item);
        ASSERT_GE(logged.size(), 3u) << "a record a second";
        EXPECT_EQ(logged.back(), c.raw);
        const float peak = peak_after(dir / "sound.wav", 3600 + 1000);
        if (over)
            EXPECT_GT(peak, 0.05f) << "the alarm sounds";
        else
            EXPECT_EQ(peak, 0.0f) << "no alarm below the threshold";
        fs::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, RadioReceiverTelemetry, ::testing::ValuesIn(telem_cases),
                         [](const ::testing::TestParamInfo<TelemCase> &i) {
                             std::string name = i.param.protocol;
                             // A protocol's second sensor by its name.
                             for (size_t k = 0; k < i.index; k++)
                                 if (!strcmp(telem_cases[k].protocol, i.param.protocol)) {
                                     name = name + "_" + i.param.sensor;
                                     break;
                                 }
                             for (char &ch : name)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return name;
                         });

// Bad requests stop the script with status 2 and a line naming them.
TEST(RadioReceiverScript, RefusesUnknownSensorsAndValuesOutOfRange) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    struct Bad {
        const char *options;
        const char *line;
        const char *named;
    } bad[] = {
        {"--radio-bench receiver", "telemetry Bogus 1", "'Bogus'"},
        {"--radio-bench receiver", "telemetry Volt1 30.0", "Volt1"},  // DEVO carries a byte of tenths
        {"--radio-bench receiver", "telemetry Volt1 11.x", "Volt1"},
        {"--radio-bench receiver", "telemetry RxV 5", "'RxV'"},  // a DSM name on a DEVO model
        {"--radio-bench receiver", "telemetry Volt1", "telemetry"},
        {"--radio-bench", "telemetry Volt1 11.1", "Volt1"},
        {"--radio-bench", "print servos", "servos"},
    };
    for (const Bad &b : bad) {
        const fs::path dir = emurun::fresh_dir("tarvix-receiver-bad");
        const auto r = emurun::run_script(dir, std::string("wait 500\n") + b.line + "\nprint link\n",
                                          emurun::shipped_data.string(), b.options);
        EXPECT_EQ(r.status, 2) << b.line;
        EXPECT_NE(r.err.find("script line 2:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(b.named), std::string::npos) << b.line << ": " << r.err;
        EXPECT_EQ(r.out.find("link:"), std::string::npos) << b.line;
        fs::remove_all(dir);
    }
}
}  // namespace

namespace {
// The bench's words: noack and receiver, in either order, each once.
TEST(RadioReceiverOptions, BenchTakesNoackAndReceiverInEitherOrder) {
    struct Case {
        std::vector<const char *> words;
        bool ok;
        int bench, receiver;
        const char *msg;
    } cases[] = {
        {{"--radio-bench"}, true, RADIO_BENCH_ACK, 0, ""},
        {{"--radio-bench", "receiver"}, true, RADIO_BENCH_ACK, 1, ""},
        {{"--radio-bench", "noack", "receiver", "--mute"}, true, RADIO_BENCH_NOACK, 1, ""},
        {{"--radio-bench", "receiver", "noack"}, true, RADIO_BENCH_NOACK, 1, ""},
        {{"--radio-bench", "receiver", "receiver"}, false, 0, 0, "--radio-bench: 'receiver' given twice"},
        {{"--radio-bench", "noack", "receiver", "noack"}, false, 0, 0, "--radio-bench: 'noack' given twice"},
        {{"--radio-bench", "receivers"},
         false,
         0,
         0,
         "--radio-bench: expected 'noack' or nothing, got 'receivers'"},
        {{"--mute", "receiver"}, false, 0, 0, "unexpected argument 'receiver'"},
    };
    for (const Case &c : cases) {
        std::vector<const char *> argv = {"tarvix-emu"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        EmuOptions opts;
        CliRequest req;
        char msg[256];
        const int ok = OPTIONS_Parse((int)argv.size(), argv.data(), &opts, &req, msg, sizeof(msg));
        EXPECT_EQ(ok != 0, c.ok) << c.words.size() << " " << msg;
        if (!c.ok) {
            EXPECT_STREQ(msg, c.msg);
            continue;
        }
        EXPECT_EQ(opts.radio_bench, c.bench) << msg;
        EXPECT_EQ(opts.radio_receiver, c.receiver) << msg;
    }
}
}  // namespace
