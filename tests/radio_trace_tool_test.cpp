// tools/radio-trace on a short recorded trace per chip: every frame named
// with the chip's registers, commands and strobes; lines of other kinds
// (PPM, USBHID, the switch board, anything unknown) printed as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
// Both paths hang off TARVIX_SOURCE_DIR, so the tests do not depend on the directory they are
// started from.
const fs::path fixtures = fs::path(TARVIX_SOURCE_DIR) / "tests" / "fixtures" / "radio-trace";

struct ToolRun {
    int status;
    std::string out;
};

// The shell parses `arg` as it stands, so callers put their own single quotes around a path, and
// an empty string runs the tool with no argument at all. Standard error is dropped, which leaves
// only standard output in `out`.
ToolRun radio_trace(const std::string &arg) {
    const std::string cmd = "python3 '" + (fs::path(TARVIX_SOURCE_DIR) / "tools" / "radio-trace").string() +
                            "' " + arg + " 2>/dev/null";
    // A status of -1 means no exit code was obtained: popen failed, or the child did not exit
    // normally.
    ToolRun r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
    // pclose waits for the child, so the pipe is drained to its end first; a child blocked on a
    // full pipe would never finish.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool have_python() {
    return std::system("python3 -c pass >/dev/null 2>&1") == 0;
}
}  // namespace

TEST(RadioTraceTool, NamesEveryChipsFrames) {
    if (!have_python()) GTEST_SKIP() << "python3 is needed to run tools/radio-trace";
    for (const char *chip : {"cyrf6936", "a7105", "cc2500", "nrf24l01", "other"}) {
        // Each chip has a pair of fixtures: NAME.trace goes in, and the output must equal
        // NAME.expected byte for byte.
        const ToolRun r = radio_trace("'" + (fixtures / (std::string(chip) + ".trace")).string() + "'");
        EXPECT_EQ(r.status, 0) << chip;
        EXPECT_EQ(r.out, scratch::slurp(fixtures / (std::string(chip) + ".expected"))) << chip;
    }
}

TEST(RadioTraceTool, SpotChecksOfTheNames) {
    if (!have_python()) GTEST_SKIP() << "python3 is needed to run tools/radio-trace";
    // One line per case, written here from the chips' command sets.
    struct Case {
        // `want` may hold more than one line: the A7105 frame E0 05 11 is a strobe followed by a
        // write. A value read comes from the rx side, so tx 04 00 with rx 00 02 prints 02. The tx
        // byte 8Z is not hexadecimal, and that line comes back unchanged.
        const char *line, *want;
    } cases[] = {
        {"2500 CYRF6936 tx 81 10 rx 00 00", "2500 CYRF6936 write TX_LENGTH = 10"},
        {"2500 CYRF6936 tx 04 00 rx 00 02", "2500 CYRF6936 read TX_IRQ_STATUS -> 02"},
        {"2500 CYRF6936 tx A0 8A 03 rx 00 00 00", "2500 CYRF6936 burst TX_BUFFER [2] 8A 03"},
        {"7.250 CC2500 tx 35 rx 0F", "7.250 CC2500 strobe STX"},
        {"7 CC2500 tx FB 00 rx 15 05", "7 CC2500 read RXBYTES -> 05"},
        {"9 NRF24L01 tx A0 01 02 rx 0E 00 00", "9 NRF24L01 W_TX_PAYLOAD [2] 01 02"},
        {"9 NRF24L01 tx 60 FF rx 40 07", "9 NRF24L01 R_RX_PL_WID -> 07"},
        {"9 A7105 tx E0 05 11 rx 00 00 00", "9 A7105 strobe RST_WRPTR\n9 A7105 write FIFO_DATA = 11"},
        {"9 A7105 tx 40 00 rx 00 1B", "9 A7105 read MODE -> 1B"},
        {"3 PPM low=400 1100", "3 PPM low=400 1100"},
        {"3 USBHID tx 01 rx 01", "3 USBHID tx 01 rx 01"},
        {"3 CYRF6936 tx 8Z rx 00", "3 CYRF6936 tx 8Z rx 00"},
    };
    const fs::path dir = emurun::fresh_dir("tarvix-radio-trace");
    // Every line is named on its own, so one run takes them all.
    std::string in, want;
    for (const Case &c : cases) {
        in += std::string(c.line) + "\n";
        want += std::string(c.want) + "\n";
    }
    scratch::write(dir / "lines.trace", in);
    EXPECT_EQ(radio_trace("'" + (dir / "lines.trace").string() + "'").out, want);
    // A file that cannot be found exits with 1, a call without an argument with 2.
    EXPECT_EQ(radio_trace("'" + (dir / "missing").string() + "'").status, 1);
    EXPECT_EQ(radio_trace("").status, 2);
    fs::remove_all(dir);
}

// Both developer tools answer --help and -h, wherever it stands, with their
// usage on standard output and status 0 (radio-trace took --help for the
// trace's file name).
TEST(DeveloperTools, HelpPrintsTheUsage) {
    if (!have_python()) GTEST_SKIP() << "python3 is needed to run the tools";
    for (const char *tool : {"radio-trace", "datalog"}) {
        for (const char *args : {"--help", "-h", "somefile --vcd x.vcd --help"}) {
            SCOPED_TRACE(std::string(tool) + " " + args);
            const std::string cmd = "python3 '" + (fs::path(TARVIX_SOURCE_DIR) / "tools" / tool).string() +
                                    "' " + args + " 2>/dev/null";
            FILE *p = popen(cmd.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string out;
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            const int st = pclose(p);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
            EXPECT_EQ(out.rfind(std::string("usage: tools/") + tool + " FILE", 0), 0u) << out;
        }
    }
}

// Inputs without an end or without line ends are never held whole: datalog
// refuses a file larger than any log (a link to /dev/zero) with a line, and
// radio-trace reads past a line longer than any trace line, counting it, and
// names the frames around it. The memory cap turns a reader that holds it
// all into a failure instead of a machine that swaps.
TEST(DeveloperTools, EndlessInputsAreRefusedOrReadInPieces) {
    if (!have_python()) GTEST_SKIP() << "python3 is needed to run the tools";
    const fs::path dir = emurun::fresh_dir("tarvix-tools");
    fs::create_symlink("/dev/zero", dir / "zero.bin");
    scratch::write(dir / "long.trace", "100 CYRF6936 tx 9D 38 rx 9D 38\n" + std::string(300000, 'a') +
                                           "\n200 CYRF6936 tx 9D 38 rx 9D 38\n");
    auto tool = [&](const std::string &args) {
        const std::string cmd = "cd '" + dir.string() + "' && ulimit -v 1000000 && timeout 60 python3 '" +
                                TARVIX_SOURCE_DIR + "/tools/" + args + " >out.txt 2>err.txt";
        const int st = std::system(cmd.c_str());
        return std::make_pair(WIFEXITED(st) ? WEXITSTATUS(st) : -1,
                              scratch::slurp(dir / "out.txt") + scratch::slurp(dir / "err.txt"));
    };
    auto r = tool("datalog' zero.bin");
    EXPECT_EQ(r.first, 1) << r.second;
    EXPECT_NE(r.second.find("datalog: zero.bin: over 1048576 bytes, larger than any data log; not read"),
              std::string::npos)
        << r.second;
    r = tool("radio-trace' long.trace");
    EXPECT_EQ(r.first, 0) << r.second;
    EXPECT_NE(r.second.find("100 CYRF6936 write MODE_OVERRIDE = 38\n200 CYRF6936 write MODE_OVERRIDE = 38\n"),
              std::string::npos)
        << r.second;
    EXPECT_NE(r.second.find("radio-trace: 1 line(s) over 65536 characters left out"), std::string::npos)
        << r.second;
    r = tool("radio-trace' long.trace --vcd long.vcd --chip cyrf6936");
    EXPECT_EQ(r.first, 0) << r.second;
    EXPECT_NE(r.second.find("1 line not understood"), std::string::npos) << r.second;
    fs::remove_all(dir);
}
