// The emulator's command line and what it tells the user: options read from
// one table (and listed by --help as the README lists them), every wrong
// option, value or path named on one line with status 2 before a run
// starts, scripts read as text, and a console that never passes a control
// character on to the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "target.h"
#include "target/zadu12/options.h"
#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
using emurun::slurp;

// Reads a command line given as words (argv[0] added).
struct Parsed {
    int ok;
    EmuOptions opts;
    CliRequest req;
    std::string msg;
};
Parsed parse(const std::vector<std::string> &words) {
    std::vector<const char *> argv = {"tarvix-emu"};
    for (const std::string &w : words) argv.push_back(w.c_str());
    Parsed p;
    char msg[256];
    p.ok = OPTIONS_Parse((int)argv.size(), argv.data(), &p.opts, &p.req, msg, sizeof(msg));
    p.msg = msg;
    return p;
}

std::string str(const char *s) {
    return s ? s : "(null)";
}

// The options as one line of text, to compare whole results in a table.
std::string describe(const Parsed &p) {
    std::ostringstream o;
    o << "headless=" << p.opts.headless << " script=" << str(p.opts.script)
      << " data=" << str(p.opts.data_dir) << " trace=" << str(p.opts.trace_radio)
      << " wav=" << str(p.opts.audio_wav) << " mute=" << p.opts.mute << " real=" << p.opts.radio_time_real
      << " bench=" << p.opts.radio_bench << " help=" << p.req.help << " version=" << p.req.version
      << " joy=" << p.req.joy_use << "/" << p.req.joy_list << "/" << p.req.joy_calibrate << "/"
      << p.req.joy_index;
    return o.str();
}
}  // namespace

TEST(Options, ReadsEveryOptionAndItsValue) {
    const std::string none =
        "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 bench=0 help=0 version=0 "
        "joy=0/0/0/-1";
    struct Case {
        std::vector<std::string> words;
        std::string want;
    } cases[] = {
        {{}, none},
        {{"--headless", "--script", "s.txt", "--data", "d", "--trace-radio", "t.txt", "--audio-wav", "a.wav",
          "--mute", "--radio-time", "real"},
         "headless=1 script=s.txt data=d trace=t.txt wav=a.wav mute=1 real=1 bench=0 help=0 version=0 "
         "joy=0/0/0/-1"},
        {{"--script", "-"},
         "headless=0 script=- data=(null) trace=(null) wav=(null) mute=0 real=0 bench=0 "
         "help=0 version=0 joy=0/0/0/-1"},
        {{"--radio-bench"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 "
         "bench=1 help=0 version=0 joy=0/0/0/-1"},
        {{"--radio-bench", "noack", "--mute", "--mute"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) "
         "mute=1 real=0 bench=2 help=0 version=0 joy=0/0/0/-1"},
        {{"--joystick"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 bench=0 "
         "help=0 version=0 joy=1/0/0/-1"},
        {{"--joystick", "3"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 "
         "bench=0 help=0 version=0 joy=1/0/0/3"},
        {{"--joystick", "list"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 "
         "bench=0 help=0 version=0 joy=1/1/0/-1"},
        {{"--joystick-calibrate", "255"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 "
         "real=0 bench=0 help=0 version=0 joy=0/0/1/255"},
        // The joystick tools need no script even in a headless run.
        {{"--headless", "--joystick", "list"},
         "headless=1 script=(null) data=(null) trace=(null) wav=(null) "
         "mute=0 real=0 bench=0 help=0 version=0 joy=1/1/0/-1"},
        // --help and --version end the reading: nothing after them is looked at.
        {{"-h", "--bogus"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 real=0 "
         "bench=0 help=1 version=0 joy=0/0/0/-1"},
        {{"--mute", "--help"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=1 real=0 "
         "bench=0 help=1 version=0 joy=0/0/0/-1"},
        {{"--version", "--headless"},
         "headless=0 script=(null) data=(null) trace=(null) wav=(null) mute=0 "
         "real=0 bench=0 help=0 version=1 joy=0/0/0/-1"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.words);
        SCOPED_TRACE(c.want);
        EXPECT_EQ(p.ok, 1) << p.msg;
        EXPECT_EQ(p.msg, "");
        EXPECT_EQ(describe(p), c.want);
    }
}

TEST(Options, ScaleTakesOneToFour) {
    for (int n = 1; n <= 4; n++) {
        Parsed p = parse({"--scale", std::to_string(n)});
        EXPECT_EQ(p.ok, 1) << p.msg;
        EXPECT_EQ(p.opts.scale, n);
    }
    EXPECT_EQ(parse({"--mute"}).opts.scale, 0) << "not given: the window's own size";
}

TEST(Options, RejectsNamingTheOptionOrValue) {
    struct Case {
        std::vector<std::string> words;
        const char *msg;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--mute", "stray"}, "unexpected argument 'stray'"},
        {{"--joystick", "abc"}, "--joystick: 'abc' is not a device number"},
        {{"--joystick", "256"}, "--joystick: '256' is not a device number"},
        {{"--joystick", "-1"}, "--joystick: '-1' is not a device number"},
        {{"--joystick-calibrate", "list"}, "--joystick-calibrate: 'list' is not a device number"},
        {{"--radio-time", "fake"}, "--radio-time: expected 'real', got 'fake'"},
        {{"--radio-time"}, "--radio-time: expected 'real', got nothing"},
        {{"--radio-bench", "noack", "noack"}, "--radio-bench: 'noack' given twice"},
        {{"--radio-bench", "ack"}, "--radio-bench: expected 'noack' or nothing, got 'ack'"},
        {{"--radio-bench", "--radio-bench"}, "--radio-bench given twice"},
        {{"--script", "a", "--script", "b"}, "--script given twice"},
        {{"--script"}, "--script: missing FILE"},
        {{"--data", "--mute"}, "--data: missing DIR"},
        {{"--data", ""}, "--data: empty directory name"},
        {{"--trace-radio", ""}, "--trace-radio: empty file name"},
        {{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 4"},
        {{"--scale", "5"}, "--scale: '5' is not a whole number from 1 to 4"},
        {{"--scale", "2.5"}, "--scale: '2.5' is not a whole number from 1 to 4"},
        {{"--scale", "-2"}, "--scale: '-2' is not a whole number from 1 to 4"},
        {{"--scale"}, "--scale: missing N"},
        {{"--scale", "2", "--scale", "3"}, "--scale given twice"},
        {{"--headless"}, "--headless needs --script FILE: a headless run takes all its input from a script"},
        {{"--headless", "--mute", "--trace-radio", "t.txt"},
         "--headless needs --script FILE: a headless run takes all its input from a script"},
        // The first fault found is the one named.
        {{"--bogus", "--headless"}, "unknown option '--bogus'"},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.words);
        EXPECT_EQ(p.ok, 0) << c.msg;
        EXPECT_EQ(p.msg, c.msg);
    }
}

// --help has one line per option, the same as the README's option table
// (without its Markdown), so neither can drift from the options read.
TEST(Options, HelpListsTheReadmeTable) {
    std::ifstream readme(TARVIX_SOURCE_DIR "/README.md");
    std::vector<std::pair<std::string, std::string>> rows;  // syntax, effect
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| Option | Effect |") {
            if (!rows.empty()) break;  // the first table is the program's
            in_table = true;
            continue;
        }
        if (!in_table || line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        // Cells split at bars that are not escaped; Markdown removed.
        std::vector<std::string> cells(1);
        for (size_t i = 1; i < line.size(); i++) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cells.back() += '|';
                i++;
            } else if (line[i] == '|') {
                cells.emplace_back();
            } else if (line[i] != '`') {
                cells.back() += line[i];
            }
        }
        ASSERT_GE(cells.size(), 2u) << line;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            // [text](#anchor) reads as text
            for (size_t b; (b = s.find('[')) != std::string::npos;) {
                size_t m = s.find("](", b), e = s.find(')', m);
                if (m == std::string::npos || e == std::string::npos) break;
                s = s.substr(0, b) + s.substr(b + 1, m - b - 1) + s.substr(e + 1);
            }
            return s;
        };
        rows.emplace_back(trim(cells[0]), trim(cells[1]));
    }
    ASSERT_GE(rows.size(), 12u) << "the README's option table";

    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    OPTIONS_Help(f);
    rewind(f);
    std::string help;
    for (int c; (c = fgetc(f)) != EOF;) help += (char)c;
    fclose(f);
    std::istringstream lines(help);
    std::vector<std::pair<std::string, std::string>> listed;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos) << line;
        std::string effect = line.substr(gap);
        effect.erase(0, effect.find_first_not_of(' '));
        listed.emplace_back(line.substr(2, gap - 2), effect);
    }
    EXPECT_EQ(listed, rows);
    EXPECT_EQ(help.rfind("usage: tarvix-emu", 0), 0u) << help;
    EXPECT_NE(help.find("Exit status: 0 done, 2 bad use"), std::string::npos) << help;
    EXPECT_NE(help.find("3 a save failed"), std::string::npos) << help;
    EXPECT_NE(help.find("4 the radio trace or WAV capture"), std::string::npos) << help;
}

namespace {
struct Paths : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = emurun::fresh_dir("tarvix-paths");
        std::ofstream(dir / "file.txt") << "x";
        fs::create_directories(dir / "ro");
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    }
    void TearDown() override {
        fs::permissions(dir / "ro", fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::string p(const char *name) const { return (dir / name).string(); }
};
}  // namespace

TEST_F(Paths, UnwritableOutputsAndAFileAsDataAreNamed) {
    const std::string file = p("file.txt"), missing = p("nothere/out.txt"),
                      under_file = p("file.txt/out.txt");
    const std::string in_ro = p("ro/out.txt"), in_dir = p("ro");
    struct Case {
        const char *name;
        EmuOptions opts;
        std::string msg;  // "" when the paths are fine
    } cases[] = {
        {"nothing given", {}, ""},
        {"missing data directory: the USB screen says so",
         {0, nullptr, "nothere", nullptr, nullptr, 0, 0, 0},
         ""},
        {"a data directory", {0, nullptr, dir.c_str(), nullptr, nullptr, 0, 0, 0}, ""},
        {"data is a file",
         {0, nullptr, file.c_str(), nullptr, nullptr, 0, 0, 0},
         "--data: '" + file + "' is not a directory"},
        {"trace into a missing directory",
         {0, nullptr, nullptr, missing.c_str(), nullptr, 0, 0, 0},
         "--trace-radio: cannot write '" + missing + "': No such file or directory"},
        {"trace below a file",
         {1, "s", nullptr, under_file.c_str(), nullptr, 0, 0, 0},
         "--trace-radio: cannot write '" + under_file + "': Not a directory"},
        {"wav into a missing directory",
         {1, "s", nullptr, nullptr, missing.c_str(), 0, 0, 0},
         "--audio-wav: cannot write '" + missing + "': No such file or directory"},
        {"wav onto a directory",
         {1, "s", nullptr, nullptr, in_dir.c_str(), 0, 0, 0},
         "--audio-wav: cannot write '" + in_dir + "': Is a directory"},
        {"a place no one may create files",
         {1, "s", nullptr, nullptr, "/proc/tarvix.wav", 0, 0, 0},
         "--audio-wav: cannot write '/proc/tarvix.wav': "},
        // The WAV capture is only made by a headless run that is not muted.
        {"wav of a muted run", {1, "s", nullptr, nullptr, missing.c_str(), 1, 0, 0}, ""},
        {"wav of the window", {0, nullptr, nullptr, nullptr, missing.c_str(), 0, 0, 0}, ""},
    };
    for (const Case &c : cases) {
        char msg[512] = "";
        int ok = OPTIONS_CheckPaths(&c.opts, msg, sizeof(msg));
        EXPECT_EQ(ok, c.msg.empty()) << c.name << ": " << msg;
        if (c.msg.empty() || c.msg.back() != ' ') {
            EXPECT_EQ(msg, c.msg) << c.name;
        } else {
            EXPECT_EQ(std::string(msg).rfind(c.msg, 0), 0u) << c.name << ": " << msg;
        }
    }
    // A read-only directory stops everyone but root.
    if (geteuid() != 0) {
        EmuOptions ro = {0, nullptr, nullptr, in_ro.c_str(), nullptr, 0, 0, 0};
        char msg[512];
        EXPECT_EQ(OPTIONS_CheckPaths(&ro, msg, sizeof(msg)), 0);
        EXPECT_EQ(std::string(msg), "--trace-radio: cannot write '" + in_ro + "': Permission denied");
    }
    // Outputs that can be written are there before the run, and nothing
    // existing is cut short by the check.
    std::ofstream(dir / "old.txt") << "kept";
    const std::string old = p("old.txt"), fresh = p("fresh.wav");
    EmuOptions both = {1, "s", nullptr, old.c_str(), fresh.c_str(), 0, 0, 0};
    char msg[512];
    EXPECT_EQ(OPTIONS_CheckPaths(&both, msg, sizeof(msg)), 1) << msg;
    EXPECT_EQ(slurp(dir / "old.txt"), "kept");
    EXPECT_TRUE(fs::exists(dir / "fresh.wav"));
}

// ---------------------------------------------------------------- whole program
namespace {
struct CommandLine : emurun::EmuTest {
    // The program with exactly these arguments (no --headless added), in
    // `dir`, stopped after 20 s so a run that never ends fails the test.
    emurun::EmuResult emu(const std::string &args) {
        const std::string cmd = "cd '" + dir.string() + "' && timeout 20 '" TARVIX_EMU "' " + args +
                                " </dev/null >out.txt 2>err.txt";
        const int st = std::system(cmd.c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
    }
};
}  // namespace

TEST_F(CommandLine, BadUseIsOneLineAndStatus2BeforeTheRun) {
    std::ofstream(dir / "s.txt") << "wait 100\n";
    std::ofstream(dir / "file.txt") << "x";
    fs::create_directories(dir / "data");
    struct Case {
        const char *args;
        const char *line;
    } cases[] = {
        {"--bogus", "tarvix-emu: unknown option '--bogus'"},
        {"--joystick abc", "tarvix-emu: --joystick: 'abc' is not a device number"},
        {"--radio-time fake", "tarvix-emu: --radio-time: expected 'real', got 'fake'"},
        {"--radio-bench noack noack", "tarvix-emu: --radio-bench: 'noack' given twice"},
        // Today's fault: a headless run without a script ran for ever.
        {"--headless",
         "tarvix-emu: --headless needs --script FILE: a headless run takes all its input from a "
         "script"},
        {"--headless --data data --trace-radio trace.txt",
         "tarvix-emu: --headless needs --script FILE: a headless run takes all its input from a script"},
        {"--headless --script .", "script: '.' is a directory, not a script"},
        {"--headless --script nothere.txt", "script: cannot open 'nothere.txt': No such file or directory\n"},
        {"--headless --script s.txt --data file.txt", "tarvix-emu: --data: 'file.txt' is not a directory"},
        {"--headless --script s.txt --data ''", "tarvix-emu: --data: empty directory name"},
        {"--headless --script s.txt --data data --trace-radio nothere/t.txt",
         "tarvix-emu: --trace-radio: cannot write 'nothere/t.txt': No such file or directory"},
        {"--headless --script s.txt --data data --audio-wav nothere/a.wav",
         "tarvix-emu: --audio-wav: cannot write 'nothere/a.wav': No such file or directory"},
        {"--headless --script s.txt --data data --audio-wav /proc/a.wav",
         "tarvix-emu: --audio-wav: cannot write '/proc/a.wav': "},
        // What the user typed reaches the terminal escaped.
        {"\"$(printf '%s\\033[2J' --)\"", "tarvix-emu: unknown option '--\\x1B[2J'"},
    };
    for (const Case &c : cases) {
        emurun::EmuResult r = emu(c.args);
        SCOPED_TRACE(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(r.out, "") << "no run started";
    }
    EXPECT_FALSE(fs::exists(dir / "trace.txt")) << "nothing written for a run that never started";
}

// An output that fills the disk during the run is no success: the console
// says what stopped and the run ends with status 4 (3 stays for a failed
// save). /dev/full takes the file's opening and refuses every write.
TEST_F(CommandLine, OutputsThatCannotBeWrittenInFullEndWithStatus4) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::ofstream(dir / "s.txt") << "wait 3000\nkey q\nwait 500\n";
    std::ofstream(dir / "ok.txt") << "wait 3000\n";
    // The shipped data: its model sends on the radio from the start.
    fs::copy(TARVIX_SOURCE_DIR "/filesystem/zadu12", dir / "data", fs::copy_options::recursive);
    struct Case {
        const char *args;
        int status;
        const char *line;  // on the console; empty: no such line
    } cases[] = {
        {"--trace-radio /dev/full", 4, "Radio trace write failed; trace stopped"},
        {"--audio-wav /dev/full", 4, "Audio file write failed; capture stopped"},
        {"--trace-radio trace.txt --audio-wav out.wav", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        emurun::EmuResult r =
            emu(std::string("--headless --data data --script ") + (c.status ? "s.txt " : "ok.txt ") + c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const bool said = r.out.find("write failed") != std::string::npos;
        if (*c.line) {
            EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(c.line), r.out.rfind(c.line)) << "said once";
        } else {
            EXPECT_FALSE(said) << r.out;
        }
    }
}

// The window without a display: one line saying what to do, status 2 (the
// toolkit alone ended with its own bare line and status 1).
TEST_F(CommandLine, WindowWithoutADisplayIsBadUse) {
    std::ofstream(dir / "s.txt") << "wait 100\n";
    const std::string cmd = "cd '" + dir.string() +
                            "' && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 '" TARVIX_EMU
                            "' --mute --script s.txt </dev/null >out.txt 2>err.txt";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 2);
    EXPECT_EQ(
        slurp(dir / "err.txt"),
        "tarvix-emu: cannot open the display ''; a run without a screen needs --headless --script FILE\n");
}

TEST_F(CommandLine, HelpAndVersionPrintAndExit0) {
    emurun::EmuResult help = emu("--help"), h = emu("-h --headless");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: tarvix-emu", 0), 0u) << help.out;
    for (const char *opt : {"--headless", "--script FILE", "--radio-bench [noack]",
                            "--joystick-calibrate [N]", "--help, -h", "--version"})
        EXPECT_NE(help.out.find("\n  " + std::string(opt) + " "), std::string::npos) << opt;
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out, help.out);

    emurun::EmuResult v = emu("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.err, "");
    const std::string lead = "Tarvix 0.9.0 (tarvix-emu), git revision ";
    ASSERT_EQ(v.out.rfind(lead, 0), 0u) << v.out;
    ASSERT_EQ(v.out.back(), '\n');
    std::string rev = v.out.substr(lead.size(), v.out.size() - lead.size() - 1);
    if (rev == "unknown") GTEST_SKIP() << "built without git";
    if (rev.size() > 6 && rev.compare(rev.size() - 6, 6, "-dirty") == 0) rev.resize(rev.size() - 6);
    ASSERT_EQ(rev.size(), 12u) << v.out;
    EXPECT_EQ(rev.find_first_not_of("0123456789abcdef"), std::string::npos) << v.out;
    // It names a commit of this checkout (the build may be older than HEAD).
    const std::string cmd = "git -C '" TARVIX_SOURCE_DIR "' cat-file -e '" + rev + "^{commit}' 2>/dev/null";
    if (std::system("git --version >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(cmd.c_str()), 0) << rev << " is no commit of the checkout";
    }
}

TEST_F(CommandLine, MissingDataDirectorySaysWhyBesideTheUsbScreen) {
    std::ofstream(dir / "s.txt") << "wait 500\npower\n";
    emurun::EmuResult r = emu("--headless --script s.txt --data nothere");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Changing directory to: 'nothere'\n"
                         "Couldn't enter the data directory 'nothere': No such file or directory\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Contrast: "), std::string::npos) << "start-up stopped at the USB screen";
}

// Scripts are text: their faults name their own line, and what they hold
// reaches the terminal escaped.
TEST_F(CommandLine, ScriptsAreReadAsText) {
    fs::create_directories(dir / "data");
    const std::string long_line(5000, 'w');
    struct Case {
        const char *name;
        std::string script;
        int status;
        std::string err;  // the whole standard error
        std::string out;  // a line the console must show ("" for none)
    } cases[] = {
        {"too long, line 3", "wait 10\n# note\n" + long_line + "\nwait 10\n", 2,
         "script line 3: line too long (more than 4096 characters)\n", ""},
        {"too long, the first line", long_line, 2,
         "script line 1: line too long (more than 4096 characters)\n", ""},
        {"NUL byte", std::string("wait 10\nwa\0it 10\n", 17), 2,
         "script line 2: NUL byte at column 3 (a script is text)\n", ""},
        {"NUL byte in a comment", std::string("# x\0y\n", 6), 2,
         "script line 1: NUL byte at column 4 (a script is text)\n", ""},
        {"byte-order mark", "\xEF\xBB\xBFwait 10\nprint page\n", 0, "", "page: "},
        {"byte-order mark only at the start", "wait 10\n\xEF\xBB\xBFwait 10\n", 2,
         "script line 2: unknown command '\xEF\xBB\xBF"
         "wait'\n",
         ""},  // kept: no control character
        {"escape sequence in a word", "wait 10\nkey \x1b[31m\n", 2,
         "script line 2: unknown key '\\x1B[31m'\n", ""},
        {"carriage return and bell", "fly\r\x07\n", 2, "script line 1: unknown command 'fly\\x0D\\x07'\n",
         ""},
        {"C1 control in UTF-8",
         "key \xC2\x9B"
         "2J\n",
         2, "script line 1: unknown key '\\xC2\\x9B2J'\n", ""},
        {"Windows line ends", "wait 10\r\nprint page\r\n", 0, "", "page: "},
        // A screenshot that cannot be written ends the run before the next line.
        {"screenshot into a missing directory", "wait 10\nscreenshot nothere/x.png\nprint page\n", 2,
         "script line 2: cannot write screenshot 'nothere/x.png'\n",
         "Couldn't write screenshot: nothere/x.png\n"},
        {"screenshot onto a directory", "wait 10\nscreenshot data\n", 2,
         "script line 2: cannot write screenshot 'data'\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emurun::EmuResult r = emurun::run_script(dir, c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        if (!c.out.empty()) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        if (c.status) {
            EXPECT_EQ(r.out.find("page: "), std::string::npos) << "the run ended at the bad line";
        }
    }
}

// A file's damaged text reaches the console through the firmware's own
// print: control characters come out as \xHH, new-line and tab as they are,
// also where a long line is written in pieces.
TEST(Console, ControlCharactersAreEscaped) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain text\tand a tab\n", "plain text\tand a tab\n"},
        {"\x1b[2Jcleared\n", "\\x1B[2Jcleared\n"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\r\x7f\x01", "\\x0D\\x7F\\x01"},
        {"line end\r\n\r\rx\n", "line end\r\n\\x0D\\x0Dx\n"},              // only the CR of a CR LF stays
        {std::string(127, '.') + "\r\n", std::string(127, '.') + "\r\n"},  // across a chunk
        {"\xC2\x9B"
         "31m \xC2\xA0 \xC3\xA9 \xD0\x96",
         "\\xC2\\x9B31m \xC2\xA0 \xC3\xA9 \xD0\x96"},                                // only C1
        {std::string(127, '.') + "\xC2\x9B", std::string(127, '.') + "\\xC2\\x9B"},  // across a chunk
        // A lone byte of 80..9F is a C1 control to an 8-bit terminal; the same
        // byte inside a character (the Cyrillic \xD1\x80) is not.
        {"\x9B"
         "31m \x85 \xD1\x80 \xE2\x80\x94 \xF0\x9F\x98\x80 \xFF",
         "\\x9B31m \\x85 \xD1\x80 \xE2\x80\x94 \xF0\x9F\x98\x80 \xFF"},
        {"\x9B", "\\x9B"},
        // Characters across a chunk, their continuation bytes at its start.
        {std::string(127, '.') + "\xD1\x80", std::string(127, '.') + "\xD1\x80"},
        {std::string(126, '.') + "\xE2\x80\x94", std::string(126, '.') + "\xE2\x80\x94"},
        {std::string(125, '.') + "\xF0\x9F\x98\x80", std::string(125, '.') + "\xF0\x9F\x98\x80"},
        {std::string(300, '\x1b'),
         [] {
             std::string s;
             for (int i = 0; i < 300; i++) s += "\\x1B";
             return s;
         }()},
    };
    for (const Case &c : cases) {
        CONSOLE_SetQuiet(1);
        CONSOLE_CaptureBegin();
        printstr(c.text.data(), (int)c.text.size());
        const std::string by_printstr = CONSOLE_Captured();
        CONSOLE_CaptureBegin();
        if (c.text.find('\0') == std::string::npos) tfp_printf("%s", c.text.c_str());
        const std::string by_printf = CONSOLE_Captured();
        CONSOLE_CaptureEnd();
        CONSOLE_SetQuiet(0);
        EXPECT_EQ(by_printstr, c.shown);
        if (c.text.find('\0') == std::string::npos) {
            EXPECT_EQ(by_printf, c.shown);
        }
    }
}

// ---------------------------------------------------------------- install-deps
namespace {
struct InstallDeps : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = emurun::fresh_dir("tarvix-deps");
        fs::create_directories(dir / "bin");
        // Stand-ins: every package but one is installed; apt-get logs its
        // arguments and, while a lock file exists, fails as apt does when
        // another install holds its lock and no waiting was asked for.
        // Only python3 itself is missing (not the packages named after it).
        stub("dpkg-query", "case \"$*\" in *\" python3\") exit 1;; esac\necho 'install ok installed'\n");
        stub("sudo", "exec \"$@\"\n");
        stub("apt-get", "echo \"apt-get $*\" >>'" + (dir / "apt.log").string() +
                            "'\n"
                            "case \"$*\" in *Timeout=0*) if [ -e '" +
                            (dir / "locked").string() +
                            "' ]; then\n"
                            "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by "
                            "process 42 (apt-get)' "
                            ">&2\n  exit 100\nfi;; esac\n"
                            "[ -e '" +
                            (dir / "broken").string() +
                            "' ] && { echo 'E: Unable to locate package python3' >&2; exit 100; }\n"
                            "exit 0\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    void stub(const char *name, const std::string &body) {
        const fs::path p = dir / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    }
    int run() {
        const std::string cmd = "PATH='" + (dir / "bin").string() +
                                ":'\"$PATH\" sh '" TARVIX_SOURCE_DIR "/scripts/install-deps' >'" +
                                (dir / "out.txt").string() + "' 2>&1";
        const int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};
}  // namespace

TEST_F(InstallDeps, WaitsForAptsLockAndSaysSo) {
    struct Case {
        const char *name;
        bool locked, broken;
        int status;
        bool says_waiting;
        const char *log;
    } cases[] = {
        {"lock free", false, false, 0, false,
         "apt-get -o DPkg::Lock::Timeout=0 update -qq\n"
         "apt-get -o DPkg::Lock::Timeout=0 install -y -qq python3\n"},
        {"lock held", true, false, 0, true,
         "apt-get -o DPkg::Lock::Timeout=0 update -qq\n"
         "apt-get -o DPkg::Lock::Timeout=300 update -qq\n"
         "apt-get -o DPkg::Lock::Timeout=0 install -y -qq python3\n"
         "apt-get -o DPkg::Lock::Timeout=300 install -y -qq python3\n"},
        // Other failures are not waited for: they are shown and end the script.
        {"another failure", false, true, 100, false,
         "apt-get -o DPkg::Lock::Timeout=0 update -qq\n"
         "apt-get -o DPkg::Lock::Timeout=0 install -y -qq python3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "apt.log");
        fs::remove(dir / "locked");
        fs::remove(dir / "broken");
        if (c.locked) std::ofstream(dir / "locked") << "";
        if (c.broken) std::ofstream(dir / "broken") << "";
        EXPECT_EQ(run(), c.status);
        const std::string out = slurp(dir / "out.txt");
        EXPECT_EQ(slurp(dir / "apt.log"), c.log);
        EXPECT_EQ(out.find("install-deps: another package install holds apt's lock; waiting for it (up to 5 "
                           "minutes)") != std::string::npos,
                  c.says_waiting)
            << out;
        EXPECT_EQ(out.find("Unable to locate package") != std::string::npos, c.broken) << out;
    }
}
