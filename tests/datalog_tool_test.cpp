// tools/datalog on small data logs: every kind of item named as the data
// log page names it and in the telemetry page's units; an empty, a full and
// a cut log each say so and give what could be read; a table of damaged
// files and a run of random damage never crash the reader; the plot is a
// picture of the asked size; and a log the emulator wrote reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {
const fs::path fixtures = fs::path(TARVIX_SOURCE_DIR) / "tests" / "fixtures" / "datalog";

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

struct DatalogTool : ::testing::Test {
    fs::path dir;
    void SetUp() override { dir = emurun::fresh_dir("tarvix-datalog-tool"); }
    void TearDown() override { fs::remove_all(dir); }

    // CSV on standard output; the console lines in `err`.
    toolrun::Result csv(const fs::path &log, const std::string &extra, std::string *err) {
        const auto r = toolrun::shell(
            "(python3 " + toolrun::quote(fs::path(TARVIX_SOURCE_DIR) / "tools" / "datalog") + " " +
            toolrun::quote(log) + " " + extra + " 2>" + toolrun::quote(dir / "err") + ")");
        *err = scratch::slurp(dir / "err");
        return r;
    }
};

std::string bytes_of(const fs::path &p) {
    return scratch::slurp(p);
}
}  // namespace

// every_kind.bin (its items and values in make_fixtures.py): each column
// named and scaled by hand here from the data log and telemetry layouts.
TEST_F(DatalogTool, EveryKindOfItemNamedAndScaled) {
    TOOLRUN_NEED_PYTHON();
    std::string err;
    const auto r = csv(fixtures / "every_kind.bin", "--telemetry frsky", &err);
    EXPECT_EQ(r.status, 0) << err;
    EXPECT_EQ(err, "datalog: " + (fixtures / "every_kind.bin").string() + ": 5 records, 829 bytes free\n");
    const std::vector<std::string> rows = split_lines(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;
    EXPECT_EQ(rows[0],
              "time,Timer1,Timer2,TelemRSSI,TelemV1,LRSSI,TelemVAmp,TelemT1,Alt,AIL,THR,GEAR1,Ch1,Virt1,PPM1,"
              "GPS Coords lat,GPS Coords long,GPS Alt.,GPS Speed,GPS Time,RTC Time");
    EXPECT_EQ(rows[1],
              "0,10,-5,0,12.34,60,4.20,-7,-12.50,-100,0,100,50,-128,127,48.5000000,-2.2500000,-2.500,36.000,"
              "2026-07-14 15:30:05,2027-01-01 00:00:00");
    EXPECT_EQ(rows[3].substr(0, 40), "2,12,-7,0,12.36,60,4.20,-7,-10.50,-100,5");
    // The second header: 5 seconds a record, three items, the rest empty.
    EXPECT_EQ(rows[4], "7,100,,,,,,,,,,,-1,,,,,,,,2027-01-01 00:01:40");
    EXPECT_EQ(rows[5], "12,101,,,,,,,,,,,-2,,,,,,,,2027-01-01 00:01:41");

    // Without the family the telemetry values keep their stored numbers.
    const auto raw = csv(fixtures / "every_kind.bin", "", &err);
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(split_lines(raw.out)[0].substr(0, 53), "time,Timer1,Timer2,Telem1,Telem2,Telem5,Telem7,Telem8");
    EXPECT_EQ(split_lines(raw.out)[1].substr(0, 33), "0,10,-5,0,1234,60,420,65529,64286");
    EXPECT_NE(err.find("--telemetry"), std::string::npos) << err;

    // The same values under the Devo family's names and forms.
    const auto devo = csv(fixtures / "every_kind.bin", "--telemetry devo", &err);
    // Devo has nine values: the 21st keeps its number.
    EXPECT_EQ(split_lines(devo.out)[0].substr(0, 72),
              "time,Timer1,Timer2,TelemV1,TelemV2,TelemT2,TelemT4,TelemRPM1,Telem21,AIL");
    EXPECT_EQ(split_lines(devo.out)[1].substr(0, 38), "0,10,-5,0.0,123.4,40,400,65529,64286,-");
}

TEST_F(DatalogTool, EmptyFullAndCutLogs) {
    TOOLRUN_NEED_PYTHON();
    struct Case {
        const char *file;
        int status;
        const char *message;
        size_t rows;  // data rows written
    } cases[] = {
        {"empty.bin", 0, "the log is empty (no records)", 0},
        {"full.bin", 0, "the log is full: 11 records, 1 byte of 64 unused", 11},
        {"truncated.bin", 1,
         "the log is damaged: the record at offset 187 is cut: 3 of its 8 bytes are in the file; "
         "4 records before it read",
         4},
    };
    for (const Case &c : cases) {
        std::string err;
        const auto r = csv(fixtures / c.file, "--csv " + toolrun::quote(dir / "out.csv"), &err);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(split_lines(err).at(0), "datalog: " + (fixtures / c.file).string() + ": " + c.message)
            << c.file;
        const std::vector<std::string> rows = split_lines(scratch::slurp(dir / "out.csv"));
        ASSERT_EQ(rows.size(), c.rows + 1) << c.file;
        EXPECT_EQ(rows[0].substr(0, 4), "time") << c.file;
    }
    EXPECT_EQ(scratch::slurp(dir / "out.csv").substr(0, 26), "time,Timer1,Timer2,Telem1,") << "the cut log";
}

// Damage of every kind the layout allows: each gives a console line with
// what went wrong and the records before it, never a traceback.
TEST_F(DatalogTool, DamagedFilesTellWhatWentWrong) {
    TOOLRUN_NEED_PYTHON();
    const std::string good = bytes_of(fixtures / "every_kind.bin");
    const size_t first_header = 19, record = 47;  // the first mask's records: 1 + 46 bytes
    struct Case {
        const char *name;
        std::string bytes;
        int status;
        const char *message;
        size_t rows;
    } cases[] = {
        {"no bytes", "", 0, "the log is empty", 0},
        {"cut header", good.substr(0, 10), 1, "the header at offset 0 is cut: 10 of its 19 bytes", 0},
        {"record first", std::string(1, '\xff') + good.substr(1), 1,
         "record at offset 0 comes before any header", 0},
        {"other version", "\x03" + good.substr(1), 1, "unknown block at offset 0 (bytes 03 0C 00)", 0},
        {"rate index 9", good.substr(0, 2) + "\x09" + good.substr(3), 1, "unknown block at offset 0", 0},
        {"lost marker",
         good.substr(0, first_header + record) + std::string(1, '\0') +
             good.substr(first_header + record + 1),
         1, "the data ends at offset 66 but byte 67 after it is not zero", 1},
        {"garbage block",
         good.substr(0, first_header + record) + "\x42" + good.substr(first_header + record + 1), 1,
         "unknown block at offset 66 (bytes 42", 1},
        {"all 0xFF", std::string(300, '\xff'), 1, "record at offset 0 comes before any header", 0},
        {"text", "hello world, this is not a log\n", 1, "unknown block at offset 0", 0},
    };
    for (const Case &c : cases) {
        scratch::write(dir / "bad.bin", c.bytes);
        std::string err;
        const auto r = csv(dir / "bad.bin", "", &err);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find("Traceback"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(split_lines(r.out).size(), c.rows + 1) << c.name << "\n" << r.out;
    }
}

// Random damage: bytes flipped, cut and inserted in copies of the fixtures,
// every copy read and tabled in one process (the reader never raises). The
// page's reader (web/datalog.js, where node runs) gives the same summary and
// CSV for a share of them.
TEST_F(DatalogTool, RandomDamageNeverBreaksTheReader) {
    TOOLRUN_NEED_PYTHON();
    const std::string prog =
        "import importlib.machinery, importlib.util, io, json, random, sys\n"
        "sys.dont_write_bytecode = True  # nothing cached in the checkout\n"
        "loader = importlib.machinery.SourceFileLoader('datalog', sys.argv[1])\n"
        "found = importlib.util.spec_from_loader('datalog', loader)\n"
        "d = importlib.util.module_from_spec(found); loader.exec_module(d)\n"
        "rng = random.Random(1234)\n"
        "seeds = [open(p, 'rb').read() for p in sys.argv[3:]]\n"
        "states = {}\n"
        "cases = open(sys.argv[2], 'w')\n"
        "for n in range(3000):\n"
        "    b = bytearray(rng.choice(seeds))\n"
        "    for _ in range(rng.randint(1, 6)):\n"
        "        k = rng.randrange(3)\n"
        "        at = rng.randrange(len(b) + 1)\n"
        "        if k == 0 and b: b[min(at, len(b) - 1)] = rng.randrange(256)\n"
        "        elif k == 1: del b[at:]\n"
        "        else: b[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 20)))\n"
        "    log = d.read_log(bytes(b))\n"
        "    for fam in (d.RAW, d.FRSKY, d.DSM, d.DEVO):\n"
        "        cols, rows = d.table(log, fam)\n"
        "        assert all(len(r) == len(cols) for r in rows)\n"
        "    if n % 10 == 0:\n"
        "        out = io.StringIO()\n"
        "        d.write_csv(out, *d.table(log, d.FRSKY))\n"
        "        cases.write(json.dumps({'bytes': b.hex(), 'csv': out.getvalue(),\n"
        "                                'summary': d.summary('x', log)}) + '\\n')\n"
        "    states[log.state] = states.get(log.state, 0) + 1\n"
        "print(' '.join('%s=%d' % kv for kv in sorted(states.items())))\n";
    scratch::write(dir / "fuzz.py", prog);
    std::string seeds;
    for (const char *f : {"every_kind.bin", "full.bin", "truncated.bin"})
        seeds += " " + toolrun::quote(fixtures / f);
    const auto r = toolrun::shell("python3 " + toolrun::quote(dir / "fuzz.py") + " " +
                                      toolrun::quote(fs::path(TARVIX_SOURCE_DIR) / "tools" / "datalog") +
                                      " " + toolrun::quote(dir / "cases.jsonl") + seeds,
                                  true);
    EXPECT_EQ(r.status, 0) << r.out;
    // The damage reached every outcome.
    for (const char *s : {"damaged=", "empty=", "full=", "ok="})
        EXPECT_NE(r.out.find(s), std::string::npos) << r.out;

    if (!toolrun::have("node --version"))
        GTEST_SKIP() << "node is not installed: the page's reader is not compared";
    const std::string js =
        "global.window = {};\n"
        "require(process.argv[2]);\n"
        "const D = window.TarvixDatalog;\n"
        "const lines = require('fs').readFileSync(process.argv[3], 'utf8').trim().split('\\n');\n"
        "let same = 0;\n"
        "for (const l of lines) {\n"
        "  const c = JSON.parse(l);\n"
        "  const log = D.parse(Uint8Array.from(Buffer.from(c.bytes, 'hex')));\n"
        "  const summary = 'datalog: x: ' + D.summary(log) + '\\n';\n"
        "  const csv = D.toCsv(D.table(log, 'frsky'));\n"
        "  if (summary === c.summary && csv === c.csv) same++;\n"
        "  else console.log('differs for ' + c.bytes + '\\n' + summary + c.summary + csv + c.csv);\n"
        "}\n"
        "console.log(same + ' of ' + lines.length + ' the same');\n";
    scratch::write(dir / "cmp.js", js);
    const auto c = toolrun::shell("node " + toolrun::quote(dir / "cmp.js") + " " +
                                      toolrun::quote(fs::path(TARVIX_SOURCE_DIR) / "web" / "datalog.js") +
                                      " " + toolrun::quote(dir / "cases.jsonl"),
                                  true);
    EXPECT_EQ(c.status, 0) << c.out;
    const bool all_same = c.out == "300 of 300 the same\n";
    EXPECT_TRUE(all_same) << c.out.substr(0, 3000);
}

TEST_F(DatalogTool, PlotIsAPictureOfTheAskedSize) {
    TOOLRUN_NEED_PYTHON();
    TOOLRUN_NEED_MATPLOTLIB();
    const std::string log = toolrun::quote(fixtures / "every_kind.bin");
    struct Case {
        std::string args;
        int status, w, h;
    } cases[] = {
        {"--telemetry frsky", 0, 1200, 700},
        {"--telemetry frsky --columns TelemV1,Alt,THR --size 800x500", 0, 800, 500},
        {"--columns 'GPS Alt.,Ch1' --size 400x300", 0, 400, 300},
    };
    for (const Case &c : cases) {
        const auto r =
            toolrun::tool("datalog", log + " --plot " + toolrun::quote(dir / "p.png") + " " + c.args, true);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_TRUE(toolrun::picture_of_size(dir / "p.png", c.w, c.h)) << c.args;
        fs::remove(dir / "p.png");
    }
    // Columns that are not there or hold text, and a bad size, are refused.
    for (const std::string &bad :
         {std::string("--columns Nope"), std::string("--columns 'RTC Time'"), std::string("--size 10x10")}) {
        const auto r =
            toolrun::tool("datalog", log + " --plot " + toolrun::quote(dir / "p.png") + " " + bad, true);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_FALSE(fs::exists(dir / "p.png")) << bad;
    }
}

// A log written by the firmware in a headless run: one header with the
// model's items, a record a second while the switch is on.
TEST_F(DatalogTool, ReadsALogTheEmulatorWrote) {
    TOOLRUN_NEED_PYTHON();
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    emurun::copy_shipped_data(dir / "data");
    std::ofstream(dir / "data" / "models" / "model1.ini")
        << "name=Log\n[radio]\nprotocol=None\nnum_channels=8\n"
           "[datalog]\nswitch=AIL\nrate=1 sec\nsource=Timer1\nsource=THR\nsource=Ch3\nsource=RTC Time\n";
    fs::resize_file(dir / "data" / "datalog.bin", 4096);
    const auto run = emurun::run_script(dir, "wait 6500\n", "data", "--mute");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string err;
    const auto r = csv(dir / "data" / "datalog.bin", "", &err);
    EXPECT_EQ(r.status, 0) << err;
    const std::vector<std::string> rows = split_lines(r.out);
    ASSERT_GE(rows.size(), 4u) << r.out << err;
    EXPECT_EQ(rows[0], "time,Timer1,THR,Ch3,RTC Time");
    // The throttle stick starts at the bottom; a model without mixers
    // leaves its channels at 0.
    EXPECT_EQ(rows[1].substr(0, 10), "0,0,-100,0");
    EXPECT_EQ(rows[2].substr(0, 2), "1,");
}
