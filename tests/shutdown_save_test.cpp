// Whole headless runs on a data directory that cannot be written or holds
// damaged files: a failed save never passes as success, a damaged file is
// never replaced for nothing, and no file under a data file's name can hold
// start-up up.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/emu_run.h"
#include "support/png_io.h"

namespace {
namespace fs = std::filesystem;
using emurun::EmuResult;

class SaveRun : public emurun::EmuTest {
   protected:
    void SetUp() override {
        emurun::EmuTest::SetUp();
        if (dir.empty()) return;
        emurun::copy_shipped_data(dir / "data");
        model1 = scratch::slurp(dir / "data/models/model1.ini");
    }
    // A run with the save fault `fault` (empty: none) in its environment.
    EmuResult Run(const std::string &script, const std::string &fault = "") {
        if (!fault.empty()) setenv("TARVIX_FS_FAIL", fault.c_str(), 1);
        EmuResult r = emurun::run_script(dir, script);
        unsetenv("TARVIX_FS_FAIL");
        return r;
    }
    std::string Model1() { return scratch::slurp(dir / "data/models/model1.ini"); }
    std::string model1;
};

// Two trim presses change the model; the rest of each script ends the run.
constexpr const char *kChange = "wait 4000\nkey shift+q\nkey shift+q\n";

struct Ending {
    const char *what;
    const char *fault;
    bool change;
    const char *script;  // after the change, if any
    int status;
    const char *console;  // must appear ("" nothing asked)
    bool saved;           // model1.ini rewritten
};

const Ending endings[] = {
    {"power key, disk full", "ENOSPC", true, "power\n", 3,
     "Couldn't save models/model1.ini: No space left on device\n", false},
    {"close and save, read-only", "EROFS", true, "close save\n", 3,
     "Couldn't save models/model1.ini: Read-only file system\n", false},
    // The dialog's Cancel ends the run there and then: the print after it never runs.
    {"power key, then end without saving", "ENOSPC", true,
     "power\nwait 500\ntouch 289 231\nwait 500\nprint page\n", 3,
     "Couldn't save models/model1.ini: No space left on device\n", false},
    {"power key, then the script ends", "ENOSPC", true, "power\nwait 500\nprint page\n", 3, "page: ", false},
    {"nothing changed on a full disk", "ENOSPC", false, "power\n", 0, "", false},
    {"power key, disk fine", "", true, "power\n", 0, "", true},
};

TEST_F(SaveRun, AFailedSaveEndsTheRunWithStatus3AndLeavesTheFile) {
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.what);
        const EmuResult r = Run(std::string(e.change ? kChange : "") + e.script, e.fault);
        EXPECT_EQ(r.status, e.status) << r.out << r.err;
        EXPECT_NE(r.out.find(e.console), std::string::npos) << r.out;
        if (std::string(e.script).find("touch") != std::string::npos) {
            EXPECT_EQ(r.out.find("page: "), std::string::npos) << "Cancel ended the run";
        }
        if (e.saved) {
            EXPECT_NE(Model1(), model1);
            model1 = Model1();
        } else {
            EXPECT_EQ(Model1(), model1) << "byte for byte";
        }
        for (const auto &f : fs::directory_iterator(dir / "data/models"))
            EXPECT_NE(f.path().extension(), ".tmp") << f.path();
    }
}

// A damaged model file: the start screen names it and its bad line, an
// orderly end without a change leaves it alone, and a change keeps its bytes
// as .bad before the file is written.
TEST_F(SaveRun, ADamagedModelIsNamedAtStartAndKeptUntilChanged) {
    const std::string shot = "wait 1000\nscreenshot start.png\n";
    ASSERT_EQ(Run(shot).status, 0);
    pngio::Image clean, damaged;
    ASSERT_TRUE(pngio::read((dir / "start.png").string(), &clean));

    const std::string broken = model1 + "this line has no equals sign\n";
    scratch::write(dir / "data/models/model1.ini", broken);
    const EmuResult r = Run(shot + "wait 4000\npower\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Failed to parse Model file: models/model1.ini\n"), std::string::npos);
    EXPECT_EQ(Model1(), broken) << "no change, no write";
    EXPECT_FALSE(fs::exists(dir / "data/models/model1.ini.bad"));
    ASSERT_TRUE(pngio::read((dir / "start.png").string(), &damaged));
    ASSERT_EQ(damaged.rgb.size(), clean.rgb.size());
    // The notice takes one line at the foot of the screen, nothing else moves.
    const size_t foot = (size_t)(clean.h - 12) * clean.w * 3;
    EXPECT_TRUE(std::equal(clean.rgb.begin(), clean.rgb.begin() + foot, damaged.rgb.begin()));
    EXPECT_FALSE(std::equal(clean.rgb.begin() + foot, clean.rgb.end(), damaged.rgb.begin() + foot));

    const EmuResult changed = Run(std::string(kChange) + "power\n");
    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(scratch::slurp(dir / "data/models/model1.ini.bad"), broken);
    EXPECT_EQ(Model1().find("this line has no equals sign"), std::string::npos);
}

// Files that never end, or never open, in place of data files: start-up
// refuses each with a line and reaches the main page; the power key then
// replaces none of them.
TEST_F(SaveRun, StartUpPassesFifosAndEndlessFilesBy) {
    const fs::path d = dir / "data";
    scratch::write(d / "tx.ini", "language=1\n");
    const char *fifos[] = {"models/model1.ini", "media/default.fon", "media/splash.bmp", "datalog.bin",
                           "language/lang.de"};
    // Only looked for (the shipped one is used instead): passed by without a word.
    fs::create_directories(d / "mymedia");
    ASSERT_EQ(mkfifo((d / "mymedia/config.ini").c_str(), 0644), 0);
    const char *zeros[] = {"hardware.ini", "media/sound.ini"};
    for (const char *f : fifos) {
        fs::remove(d / f);
        ASSERT_EQ(mkfifo((d / f).c_str(), 0644), 0) << f;
    }
    for (const char *f : zeros) {
        fs::remove(d / f);
        fs::create_symlink("/dev/zero", d / f);
    }
    scratch::write(dir / "script.txt", "wait 6000\nprint page\npower\n");
    const EmuResult run = emurun::run(dir, "--data data --script script.txt", false, 60);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("page: 0 "), std::string::npos) << run.out;
    for (const char *f : fifos) {
        EXPECT_NE(run.out.find(std::string("Not a regular file: ") + f + "\n"), std::string::npos) << f;
    }
    for (const char *f : zeros)
        EXPECT_NE(run.out.find(std::string("Not a regular file: ") + f + "\n"), std::string::npos) << f;
    struct stat st;
    ASSERT_EQ(lstat((d / "models/model1.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "an unread model file is not written over at power-off";
}
}  // namespace
