// A bound bench receiver stays in step when the transmitter binds again or
// starts over: each new start begins its hops (or counter, or seed) afresh,
// and the receiver, having heard its link go quiet or the bind packets come
// again, waits where a start begins instead of missing packets where it
// predicted the old sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
struct Case {
    const char *protocol;
    int bind_ms;  // how long one binding lasts, with data after it
};

std::ostream &operator<<(std::ostream &o, const Case &c) {
    return o << c.protocol;
}

// FrSky X and two-way: a pause, bind frames, then hop 0 / counter 1;
// one-way: 200 bind packets, then seed 1; S-FHSS: no bind, a new hop code;
// SymaX, Bayang: bind packets, then the first hop; SLT: no bind packets at
// all, a pause, then the first hop; HiSky: bind packets beside the data.
const Case cases[] = {
    {"FrskyX", 2000}, {"Frsky", 2000},  {"Frsky-V8", 12000}, {"S-FHSS", 2000},
    {"SymaX", 2000},  {"Bayang", 2000}, {"SLT", 2000},       {"HiSky", 9000},
};

class RxRebind : public ::testing::TestWithParam<Case> {};

TEST_P(RxRebind, BindingAgainLosesNoPacket) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const Case &c = GetParam();
    const fs::path dir = emurun::fresh_dir("tarvix-rx-rebind");
    emurun::copy_shipped_data(dir / "data");
    std::ofstream(dir / "data" / "models" / "model1.ini")
        << "name=Bench\n[radio]\nprotocol=" << c.protocol << "\nnum_channels=8\nfixed_id=0\n";
    // The model setup page, then its Bind button three times.
    std::string s =
        "wait 1000\nkey enter\nwait 200\nkey enter\nwait 300\nkey enter\nwait 300\nkey enter\nwait 300\n";
    for (int i = 0; i < 3; i++) s += "touch 348 236\nwait " + std::to_string(c.bind_ms) + "\nprint link\n";
    const auto r = emurun::run_script(dir, s, "data", "--mute --radio-time real --radio-bench receiver");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    unsigned links = 0, last_received = 0;
    for (std::string line; std::getline(out, line);) {
        unsigned bound, received, missed, bad;
        if (sscanf(line.c_str(), "link: bound %u received %u missed %u bad %u", &bound, &received, &missed,
                   &bad) != 4)
            continue;
        links++;
        EXPECT_EQ(bound, 1u) << line;
        EXPECT_GT(received, last_received) << "still hearing after binding " << links << " times";
        EXPECT_EQ(missed, 0u) << line;
        EXPECT_EQ(bad, 0u) << line;
        last_received = received;
    }
    EXPECT_EQ(links, 3u) << r.out;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Protocols, RxRebind, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string name = i.param.protocol;
                             for (char &ch : name)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return name;
                         });
}  // namespace
