// How long each of the 40 radio modules binds, in both time modes: with
// protocol delays counted as milliseconds (the default) and as real
// microseconds. A binding lasts what its module's description gives, a
// number of bind packets or a time, and the same protocol time in both
// modes; the binding dialog counts down as the manager's rule says (never
// done before the module is).
//
// Payloads are read off the bus frames (each chip's FIFO write); bind
// packets are told from data packets with the layouts the modules document,
// or, where a binding sends nothing else, are every payload sent while
// binding.
#include <cstdio>
#include <string>
#include <vector>

#include "protocol_test_util.h"
#include "support/console_reader.h"

using radio_test::RadioTest;

namespace {
using Bytes = std::vector<u8>;

// The payload of a chip's FIFO write, or false for any other frame:
// CYRF6936 burst to TX_BUFFER (0x20 with the write bit), NRF24L01
// W_TX_PAYLOAD (0xA0), CC2500 burst to the TX FIFO (0x3F with the burst
// bit), A7105 write-pointer reset then the FIFO register (0xE0, 0x05).
bool payload_of(const EmuSpiFrame &f, Bytes *out) {
    unsigned skip = 0;
    switch (f.module) {
        case CYRF6936:
        case NRF24L01:
            skip = f.len >= 2 && f.tx[0] == 0xA0 ? 1 : 0;
            break;
        case CC2500:
            skip = f.len >= 2 && f.tx[0] == 0x7F ? 1 : 0;
            break;
        case A7105:
            skip = f.len >= 3 && f.tx[0] == 0xE0 && f.tx[1] == 0x05 ? 2 : 0;
            break;
        default:
            break;
    }
    if (!skip) return false;
    out->assign(f.tx + skip, f.tx + f.len);
    return true;
}

// Bind packets by their documented first bytes.
bool dsm_bind(const Bytes &p) {  // bytes 4-7 repeat 0-3, byte 10 is 01
    return p.size() == 16 && p[4] == p[0] && p[5] == p[1] && p[6] == p[2] && p[7] == p[3] && p[10] == 0x01;
}
bool frsky2_bind(const Bytes &p) {  // 11 03 01 ...
    return p.size() == 18 && p[0] == 0x11 && p[1] == 0x03 && p[2] == 0x01;
}
bool frsky1_bind(const Bytes &p) {  // 0E 03 01 ...
    return p.size() == 15 && p[0] == 0x0E && p[1] == 0x03 && p[2] == 0x01;
}
bool skyartec_bind(const Bytes &p) {  // 0B 7D 01 01 ...
    return p.size() == 12 && p[0] == 0x0B && p[1] == 0x7D;
}
bool hisky_bind(const Bytes &p) {  // B0 + k
    return p.size() == 10 && (p[0] & 0xFC) == 0xB0;
}
bool h377_bind(const Bytes &p) {  // C0 + k
    return p.size() == 10 && (p[0] & 0xFC) == 0xC0;
}
bool bluefly_bind(const Bytes &p) {  // B1 ...
    return p.size() == 12 && p[0] == 0xB1;
}
bool symax_bind(const Bytes &p) {  // data address, then AA (the wake-up packet is 15 bytes)
    return p.size() == 10 && p[5] == 0xAA;
}
bool fy326_bind(const Bytes &p) {  // AA ...
    return p.size() == 15 && p[0] == 0xAA;
}

enum Kind {
    COUNT,    // ends after `amount` bind packets
    TIME,     // ends after `amount` ms of protocol time, one bind packet a period
    ENDLESS,  // until a receiver answers (none does here)
    STICKS,   // `amount` bind packets, then binding until the sticks move
    NONE,     // no binding at all
};

struct Row {
    const char *name;
    int protocol;
    bool bind_cmd;  // PROTOCMD_BIND after the start (else the start binds)
    int bench;      // the chips' answers
    Kind kind;
    u32 amount;                      // bind packets (COUNT, STICKS) or ms (TIME)
    u32 period_us;                   // between two bind packets; 0: not one period
    u32 dialog;                      // what the module gives the binding dialog (0: none)
    bool (*is_bind)(const Bytes &);  // nullptr: every payload while binding
};

constexpr u32 FOREVER = 0xFFFFFFFFu;
constexpr int ACK = RADIO_BENCH_ACK, NOACK = RADIO_BENCH_NOACK;

// clang-format off
const Row rows[] = {
    {"DEVO", PROTOCOL_DEVO, false, ACK, COUNT, 4, 2400, 12000, nullptr},  // two bind, two data packets
    {"WK2801", PROTOCOL_WK2801, false, ACK, COUNT, 3, 2800, 8344, nullptr},
    {"WK2601", PROTOCOL_WK2601, false, ACK, COUNT, 3, 2800, 8344, nullptr},
    {"WK2401", PROTOCOL_WK2401, false, ACK, COUNT, 3, 2800, 8344, nullptr},
    {"DSM2", PROTOCOL_DSM2, true, ACK, STICKS, 1, 0, 2000, dsm_bind},
    {"DSMX", PROTOCOL_DSMX, true, ACK, STICKS, 1, 0, 2000, dsm_bind},
    {"J6Pro", PROTOCOL_J6PRO, true, ACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"Flysky", PROTOCOL_FLYSKY, false, ACK, COUNT, 3, 1510, 1510 * 2500 / 1000, nullptr},
    {"AFHDS-2A", PROTOCOL_AFHDS2A, true, ACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"Hubsan4", PROTOCOL_HUBSAN, false, ACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"Joysway", PROTOCOL_JOYSWAY, false, ACK, NONE, 0, 0, 0, nullptr},
    {"Frsky", PROTOCOL_FRSKY2WAY, true, ACK, COUNT, 10, 90, FOREVER, frsky2_bind},
    {"Frsky-V8", PROTOCOL_FRSKY1WAY, true, ACK, COUNT, 200, 53460, FOREVER, frsky1_bind},
    {"FrskyX", PROTOCOL_FRSKYX, true, ACK, COUNT, 50, 90, FOREVER, nullptr},
    {"Skyartec", PROTOCOL_SKYARTEC, false, ACK, COUNT, 10000, 12 * 3000, 0, skyartec_bind},
    {"S-FHSS", PROTOCOL_SFHSS, false, ACK, NONE, 0, 0, 0, nullptr},
    {"V202", PROTOCOL_V202, true, ACK, COUNT, 5, 4000, 20, nullptr},
    {"SLT", PROTOCOL_SLT, false, ACK, NONE, 0, 0, 0, nullptr},
    {"HiSky", PROTOCOL_HiSky, false, ACK, TIME, 8000, 900, 8000, hisky_bind},
    {"YD717", PROTOCOL_YD717, false, NOACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"SymaX", PROTOCOL_SymaX, false, ACK, COUNT, 5, 4000, 17, symax_bind},
    {"CFlie", PROTOCOL_CFlie, true, NOACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"H377", PROTOCOL_H377, false, ACK, TIME, 8000, 900, 8000, h377_bind},
    {"HM830", PROTOCOL_HM830, false, NOACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"KN", PROTOCOL_KN, true, ACK, COUNT, 5, 1000, 5, nullptr},
    {"ESky150", PROTOCOL_ESKY150, true, ACK, COUNT, 5, 2000, 10, nullptr},
    {"ESky", PROTOCOL_ESKY, true, ACK, COUNT, 1000, 3333, 3333, nullptr},
    {"BlueFly", PROTOCOL_BLUEFLY, false, ACK, TIME, 8000, 600, 8000, bluefly_bind},
    {"CX10", PROTOCOL_CX10, false, ACK, COUNT, 4, 1316, (4 * 1316 + 999) / 1000, nullptr},
    {"CG023", PROTOCOL_CG023, false, ACK, COUNT, 20, 8200, 8200 * 20 / 1000, nullptr},
    {"HonTai", PROTOCOL_HONTAI, false, ACK, COUNT, 20, 150, 3, nullptr},
    {"FY326", PROTOCOL_FY326, false, ACK, COUNT, 1, 0, 2, fy326_bind},
    {"Bayang", PROTOCOL_BAYANG, false, ACK, COUNT, 10, 450, 4, nullptr},
    {"H8-3D", PROTOCOL_H8_3D, false, ACK, COUNT, 10, 450, 4, nullptr},
    {"MJXq", PROTOCOL_MJXQ, false, ACK, COUNT, 20, 150, 3, nullptr},
    {"MT99XX", PROTOCOL_MT99XX, false, ACK, COUNT, 20, 2625, 2625 * 20 / 1000, nullptr},
    {"ASSAN", PROTOCOL_ASSAN, true, ACK, ENDLESS, 0, 0, FOREVER, nullptr},
    {"FQ777", PROTOCOL_FQ777, false, ACK, COUNT, 20, 2000, 40, nullptr},
    {"iNAV", PROTOCOL_INAV, false, NOACK, COUNT, 4, 4000, 17, nullptr},
    {"Q303", PROTOCOL_Q303, false, ACK, COUNT, 4, 1500, 1500 / 250, nullptr},
};
// clang-format on
static_assert(sizeof(rows) / sizeof(rows[0]) == PROTOCOL_Q303 - PROTOCOL_DEVO + 1,
              "one row per radio module");

// What one binding did, in protocol time (microseconds as the module counts
// them, whichever the mode).
struct Binding {
    u32 dialog = 0;            // PROTOCOL_Binding() right after the start
    std::vector<u64> bind_at;  // protocol time of each bind packet
    u64 end = 0;               // protocol time at which binding ended; 0: not ended
    u32 left_before_end = 0;   // PROTOCOL_Binding() on the tick before it ended
    u32 left_at_stop = 0;      // PROTOCOL_Binding() when the run stopped
};
}  // namespace

class BindTime : public RadioTest {
   protected:
    ConsoleReader con;
    struct Gui saved_gui;
    void SetUp() override {
        RadioTest::SetUp();
        Transmitter.module_enable[A7105].port = 0xAAAAAAAAu;
        Transmitter.module_enable[CC2500].port = 0xAAAAAAAAu;
        Transmitter.module_enable[NRF24L01].port = 0xAAAAAAAAu;
        Transmitter.mode = MODE_2;
        saved_gui = gui;
        gui.elevator = gui.aileron = 5;
        CONSOLE_CaptureBegin();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        gui = saved_gui;
        EMU_RadioBench(RADIO_BENCH_OFF);
        EMU_ClockSetRadioReal(0);
        RadioTest::TearDown();
    }

    // Protocol time since the start: a clock millisecond per protocol
    // microsecond by default, the microsecond clock with real radio time.
    u64 now(bool real, u64 us0, u32 ms0) {
        return real ? EMU_ClockMicros() - us0 : (u64)(CLOCK_getms() - ms0);
    }

    // Starts the row's binding and runs it for at most `run_us` of protocol
    // time, or until one period past its end.
    Binding run(const Row &r, bool real, u64 run_us) {
        PROTOCOL_DeInit();
        EMU_ClockReset();
        EMU_ClockSetRadioReal(real);
        EMU_RadioBench(r.bench);
        Model.protocol = (u8)r.protocol;
        Model.fixed_id = 0;
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        PROTOCOL_Load(0);
        Model.num_channels = PROTOCOL_DefaultNumChannels();
        restart_trace();
        const u64 us0 = EMU_ClockMicros();
        const u32 ms0 = CLOCK_getms();
        PROTOCOL_Init(1);
        if (r.bind_cmd) PROTOCOL_Bind();
        Binding b;
        b.dialog = PROTOCOL_Binding();
        bool binding = b.dialog != 0;
        // A binding whose end is watched goes a tick at a time; the others
        // (and the long one without a dialog) in larger steps.
        const u32 step_ms = (r.kind == COUNT || r.kind == TIME) && r.dialog ? 1 : 100;
        const u64 unit = real ? 1000 : 1;  // protocol time of one clock millisecond
        u64 stop = run_us;
        Bytes p;
        u32 last_left = b.dialog;
        while (now(real, us0, ms0) < stop) {
            EMU_ClockAdvance(step_ms);
            for (unsigned i = 0; i < count(); i++) {
                if (!payload_of(frame(i), &p)) continue;
                const bool bind = r.is_bind ? r.is_bind(p) : binding;
                if (bind) b.bind_at.push_back(real ? 0 : (u64)(frame(i).ms - ms0));
            }
            restart_trace();
            const u32 left = PROTOCOL_Binding();
            if (binding && !left) {
                binding = false;
                b.end = now(real, us0, ms0);
                b.left_before_end = last_left;
                stop = b.end + (r.period_us ? r.period_us : 1000) + unit;
            }
            last_left = left;
        }
        b.left_at_stop = PROTOCOL_Binding();
        return b;
    }
};

TEST_F(BindTime, EveryModuleBindsForItsCountOrTimeInBothTimeModes) {
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Long enough for every binding that ends: the longest is Skyartec's
        // 10000 cycles (6 minutes, and two more), the next FrSky-V8's
        // 200 x 53460 us.
        const u64 run_us = r.kind == ENDLESS || r.kind == NONE || r.kind == STICKS ? 300000
                           : r.protocol == PROTOCOL_SKYARTEC ? (u64)(r.amount + 2) * r.period_us + 10000
                                                             : 12000000;
        Binding ms = run(r, false, run_us);
        Binding real = run(r, true, run_us);
        for (const Binding *b : {&ms, &real}) {
            const char *mode = b == &ms ? "ms" : "real";
            EXPECT_EQ(b->dialog, r.dialog) << mode;
            switch (r.kind) {
                case ENDLESS:
                    EXPECT_EQ(b->left_at_stop, FOREVER) << mode;
                    break;
                case NONE:
                    EXPECT_EQ(b->left_at_stop, 0u) << mode;
                    EXPECT_TRUE(b->bind_at.empty()) << mode;
                    break;
                case STICKS:
                    // Past its 2 s the dialog says "almost done" until the sticks move.
                    EXPECT_EQ(b->bind_at.size(), r.amount) << mode;
                    EXPECT_EQ(b->end, 0u) << mode;
                    break;
                case COUNT:
                case TIME: {
                    if (r.dialog) {
                        EXPECT_GT(b->end, 0u) << mode << ": binding ends";
                        EXPECT_EQ(b->left_at_stop, 0u) << mode;
                        // Until the module ends it the countdown is never done.
                        EXPECT_GE(b->left_before_end, 1u) << mode;
                    }
                    // Counts are exact where each tick runs one callback; with
                    // real time a tick may hold the first data packets too.
                    const u32 n =
                        r.kind == COUNT ? r.amount : (r.amount * 1000 + r.period_us - 1) / r.period_us;
                    if (b == &ms || r.is_bind) {
                        EXPECT_EQ(b->bind_at.size(), n) << mode;
                    }
                    break;
                }
            }
        }
        if (r.kind != COUNT && r.kind != TIME) continue;
        // Bind packets one period apart: bind packets x period is the row's
        // count of periods, or its time (rounded up to a whole period).
        if (r.period_us && ms.bind_at.size() > 1) {
            for (size_t i = 1; i < ms.bind_at.size(); i++)
                ASSERT_EQ(ms.bind_at[i] - ms.bind_at[i - 1], r.period_us) << "bind packet " << i;
        }
        if (r.kind == TIME) {
            const u64 t = (u64)r.amount * 1000;
            EXPECT_GE(ms.bind_at.size() * (u64)r.period_us, t);
            EXPECT_LT(ms.bind_at.size() * (u64)r.period_us, t + r.period_us);
            // Binding lasts the dialog's time: it ends within a period of it,
            // and with real time at the dialog's deadline.
            EXPECT_GE(ms.end, t);
            EXPECT_LE(ms.end, t + r.period_us);
            EXPECT_LE(ms.left_before_end, 1u)
                << "ms: the countdown ran out first, as long as the module binds";
            EXPECT_LE(real.left_before_end, 1u + r.period_us / 1000);
        }
        // The same protocol time in both modes (a real-time end is seen at
        // the next 1 ms tick).
        if (r.dialog) {
            EXPECT_GE(real.end + 1000, ms.end + 1) << "real " << real.end << " ms " << ms.end;
            EXPECT_LE(real.end, ms.end + 1000) << "real " << real.end << " ms " << ms.end;
        }
    }
}

// DSM binds until the sticks move, whatever the dialog's 2 s said.
TEST_F(BindTime, DsmBindsUntilTheSticksMove) {
    const Row &r = rows[PROTOCOL_DSMX - PROTOCOL_DEVO];
    ASSERT_EQ(r.protocol, PROTOCOL_DSMX);
    for (bool real : {false, true}) {
        SCOPED_TRACE(real ? "real" : "ms");
        const Binding b = run(r, real, 3000000);
        EXPECT_EQ(b.left_at_stop, 1u);
        gui.aileron += 2;  // 4000 on the 10000 scale
        EMU_ClockAdvance(real ? 50 : 50000);
        EXPECT_EQ(PROTOCOL_Binding(), 0u);
        gui.aileron -= 2;
    }
}
