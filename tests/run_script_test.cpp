// scripts/run keeps the user's data in a copy of their own: seeded from the
// shipped directory on the first run, never overwritten afterwards, replaced
// only by --reset-data after a yes, and bypassed by --data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
using emurun::slurp;

struct RunScript : emurun::EmuTest {
    struct Result {
        int status;
        std::string out;
    };
    // scripts/run ARGS with the environment `env` (assignments), `input` on
    // its standard input, the emulator given instead of a build.
    Result run(const std::string &env, const std::string &args, const std::string &input = "") {
        std::ofstream(dir / "in.txt") << input;
        const std::string cmd = "cd '" + dir.string() + "' && env -u XDG_DATA_HOME " + env +
                                " TARVIX_RUN_EMU='" TARVIX_EMU "' sh '" TARVIX_SOURCE_DIR "/scripts/run' " +
                                args + " <in.txt >out.txt 2>&1";
        const int st = std::system(cmd.c_str());
        return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir / "out.txt")};
    }
    // A headless run whose trim steps change the model, saved by the power key.
    Result trim_and_power(const std::string &env, const std::string &extra = "") {
        std::ofstream(dir / "s.txt") << "wait 3000\nkey shift+r\nkey shift+r\npower\n";
        return run(env, "--headless --mute --script '" + (dir / "s.txt").string() + "'" + extra);
    }
    static std::string shipped(const char *file) { return slurp(fs::path(emurun::shipped_data) / file); }
};

TEST_F(RunScript, SeedsAUserCopyOnceAndSavesThere) {
    const std::string model1 = shipped("models/model1.ini"), tx = shipped("tx.ini");
    struct Case {
        const char *name;
        std::string env;
        fs::path copy;
    } cases[] = {
        {"XDG_DATA_HOME", "XDG_DATA_HOME='" + (dir / "xdg").string() + "'",
         dir / "xdg" / "tarvix" / "zadu12"},
        {"HOME only", "HOME='" + (dir / "home").string() + "'",
         dir / "home" / ".local" / "share" / "tarvix" / "zadu12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = trim_and_power(c.env);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_TRUE(fs::is_regular_file(c.copy / "models" / "model1.ini")) << r.out;
        EXPECT_NE(slurp(c.copy / "models" / "model1.ini"), model1) << "the power key saved the trims";
        EXPECT_NE(r.out.find("Changing directory to: '" + c.copy.string() + "'"), std::string::npos) << r.out;
        // The next run keeps what the user has, and adds to it.
        std::ofstream(c.copy / "mine.txt") << "kept";
        const std::string saved = slurp(c.copy / "models" / "model1.ini");
        r = trim_and_power(c.env);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(slurp(c.copy / "mine.txt"), "kept");
        EXPECT_NE(slurp(c.copy / "models" / "model1.ini"), saved) << "saved again on top of the first save";
    }
    // The tracked directory never changed.
    EXPECT_EQ(shipped("models/model1.ini"), model1);
    EXPECT_EQ(shipped("tx.ini"), tx);
}

TEST_F(RunScript, DataOptionWinsAndNothingIsSeeded) {
    emurun::copy_shipped_data(dir / "own");
    const std::string env = "XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
    Result r = trim_and_power(env, " --data '" + (dir / "own").string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(dir / "xdg")) << r.out;
    EXPECT_NE(slurp(dir / "own" / "models" / "model1.ini"), shipped("models/model1.ini"));
}

// --help names what scripts/run adds (its data copy, --reset-data) before the
// emulator's own list, and seeds nothing; scripts/test answers --help
// instead of running the suite, and refuses arguments it would ignore.
TEST_F(RunScript, HelpOfBothScriptsAndNothingElseHappens) {
    const std::string env = "XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
    for (const char *help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const Result r = run(env, help);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("usage: scripts/run [--reset-data]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find((dir / "xdg" / "tarvix" / "zadu12").string()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("usage: tarvix-emu"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "xdg")) << "help seeds no data directory";
    }
    // cmake and ctest that fail at once: scripts/test must not reach them.
    fs::create_directories(dir / "bin");
    for (const char *tool : {"cmake", "ctest"}) {
        std::ofstream(dir / "bin" / tool)
            << "#!/bin/sh\necho ran >>'" << (dir / "ran").string() << "'\nexit 97\n";
        fs::permissions(dir / "bin" / tool, fs::perms::owner_all);
    }
    struct Case {
        const char *args;
        int status;
        const char *says;
    } cases[] = {{"--help", 0, "usage: scripts/test"},
                 {"-h", 0, "usage: scripts/test"},
                 {"-R Clock", 2, "scripts/test: unexpected argument '-R'"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const std::string cmd = "cd '" + dir.string() + "' && PATH='" + (dir / "bin").string() +
                                "':\"$PATH\" sh '" + TARVIX_SOURCE_DIR "/scripts/test' " + c.args +
                                " >out.txt 2>&1";
        const int st = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, c.status) << slurp(dir / "out.txt");
        EXPECT_NE(slurp(dir / "out.txt").find(c.says), std::string::npos) << slurp(dir / "out.txt");
        EXPECT_FALSE(fs::exists(dir / "ran")) << "nothing was built or run";
    }
}

TEST_F(RunScript, ResetDataAsksThenReplacesTheCopy) {
    const std::string env = "XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
    const fs::path copy = dir / "xdg" / "tarvix" / "zadu12";
    // With no copy yet there is nothing to lose: it is made without asking.
    Result r = run(env, "--reset-data");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(slurp(copy / "tx.ini"), shipped("tx.ini"));
    std::ofstream(copy / "mine.txt") << "kept";
    struct Case {
        const char *answer;
        int status;
        bool replaced;
    } cases[] = {{"", 1, false}, {"n\n", 1, false}, {"no thanks\n", 1, false}, {"y\n", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        r = run(env, "--reset-data", c.answer);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find("[y/N]"), std::string::npos) << r.out;
        EXPECT_EQ(fs::exists(copy / "mine.txt"), !c.replaced);
        EXPECT_EQ(slurp(copy / "models" / "model1.ini"), shipped("models/model1.ini"));
    }
}
}  // namespace
