// The data directory's files as the host layer hands them out: readers get
// regular files of a sane size only, and a save replaces a file whole or not
// at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "config/display.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "config_fixture.h"
#include "datalog.h"
#include "screen/480x272x16/lcd.h"
#include "target/common/emu/joystick.h"

namespace {
namespace fs = std::filesystem;

int accept_all(void *, const char *, const char *, const char *) {
    return 1;
}

class HostFiles : public ConfigDir {
   protected:
    void SetUp() override {
        ConfigDir::SetUp();
        // A reader that waits on a FIFO would hold the test for ever: end
        // the process instead, which fails the test.
        alarm(20);
    }
    void TearDown() override {
        alarm(0);
        ConfigDir::TearDown();
    }
};

// What may stand under a data file's name, and what reading it must give.
struct Impostor {
    const char *what;
    std::function<void(const std::string &)> make;
    int err;
    const char *line;  // %s: the path
};

const Impostor impostors[] = {
    {"fifo", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, EINVAL,
     "Not a regular file: %s\n"},
    {"link to /dev/zero", [](const std::string &p) { fs::create_symlink("/dev/zero", p); }, EINVAL,
     "Not a regular file: %s\n"},
    {"directory", [](const std::string &p) { fs::create_directory(p); }, EINVAL, "Not a regular file: %s\n"},
    {"file over 1 MiB",
     [](const std::string &p) {
         scratch::write(p, "name=x\n");
         fs::resize_file(p, FS_READ_LIMIT + 1);
     },
     EFBIG, "File too large (over 1048576 bytes): %s\n"},
};

std::string line_for(const Impostor &im, const std::string &path) {
    char buf[128];
    snprintf(buf, sizeof(buf), im.line, path.c_str());
    return buf;
}

TEST_F(HostFiles, ReadersTakeRegularFilesOfASaneSizeOnly) {
    for (const Impostor &im : impostors) {
        SCOPED_TRACE(im.what);
        const std::string path = "tx.ini";
        fs::remove_all(path);
        im.make(path);
        Console();
        errno = 0;
        EXPECT_EQ(FS_OpenRead(path.c_str(), "r"), nullptr);
        EXPECT_EQ(errno, im.err);
        EXPECT_EQ(Console(), line_for(im, path));
        EXPECT_FALSE(FS_IsFile(path.c_str()));
        EXPECT_FALSE(fexists(path.c_str())) << "a list must not offer it";
        EXPECT_EQ(CONFIG_IniParse(path.c_str(), accept_all, nullptr), -1);
        EXPECT_EQ(CONFIG_FileDamage(-1), -1) << "there, but unreadable: not the same as missing";
        EXPECT_EQ(Console(), line_for(im, path));
    }
    // The limit itself is still a file to read; a missing one is quietly missing.
    fs::remove_all("tx.ini");
    scratch::write("tx.ini", std::string(FS_READ_LIMIT - 1, '#') + "\n");
    FILE *fh = FS_OpenRead("tx.ini", "r");
    ASSERT_NE(fh, nullptr);
    fclose(fh);
    EXPECT_EQ(CONFIG_IniParse("tx.ini", accept_all, nullptr), 0);
    errno = 0;
    EXPECT_EQ(CONFIG_IniParse("nosuch.ini", accept_all, nullptr), -1);
    EXPECT_EQ(CONFIG_FileDamage(-1), 0);
    EXPECT_EQ(Console(), "");
}

// Every reader of the firmware and of the host layer goes through the check:
// a FIFO in place of its file is refused at once instead of waiting for a
// writer that never comes.
TEST_F(HostFiles, EveryReaderRefusesAFifo) {
    struct Reader {
        const char *path;
        std::function<void()> read;
    };
    const Reader readers[] = {
        {"tx.ini", [] { CONFIG_LoadTx(); }},
        {"hardware.ini", [] { CONFIG_LoadTx(); }},
        {"media/config.ini", [] { CONFIG_ReadDisplay(); }},
        {"models/model4.ini", [] { CONFIG_ReadModel(4); }},
        {"layout/mine.ini", [] { CONFIG_ReadLayout("layout/mine.ini"); }},
        {"template/mine.ini", [] { CONFIG_ReadTemplate("mine.ini"); }},
        {"language/lang.xx", [] { CONFIG_ReadLang(1); }},
        {"media/pic.bmp",
         [] {
             u16 w = 1, h = 1;
             EXPECT_EQ(LCD_ImageDimensions("media/pic.bmp", &w, &h), 0);
         }},
        {"datalog.bin", [] { DATALOG_Init(); }},
        {"joystick.ini",
         [] {
             JoyMap map;
             EXPECT_EQ(JOYMAP_Load("joystick.ini", "pad", &map), 0);
         }},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.path);
        ASSERT_EQ(mkfifo(r.path, 0644), 0);
        Console();
        r.read();
        EXPECT_NE(Console().find(std::string("Not a regular file: ") + r.path + "\n"), std::string::npos);
        fs::remove(r.path);
    }
    DATALOG_Close();
    CONFIG_ReadLang(0);
}

// ---------------------------------------------------------------- saving
struct Fault {
    const char *what;
    int err;       // what the save reports
    int injected;  // through the hook (0: a real condition made by `make`)
    std::function<void()> make;
};

TEST_F(HostFiles, AFailedCommitLeavesTheOldFileAndNoTemporary) {
    const Fault faults[] = {
        {"disk full", ENOSPC, ENOSPC, [] {}},
        {"read-only", EROFS, EROFS, [] {}},
        {"I/O error", EIO, EIO, [] {}},
        {"no directory", ENOENT, 0, [] { fs::remove_all("models"); }},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.what);
        fs::create_directory("models");
        scratch::write("models/a.ini", "old\n");
        f.make();
        EMU_FsFailWrites(f.injected);
        errno = 0;
        FILE *fh = FS_CreateTemp("models/a.ini.tmp");
        int err = fh ? 0 : errno;
        if (fh) {
            fputs("new\n", fh);
            err = FS_Commit(fh, "models/a.ini.tmp", "models/a.ini", "models/a.ini.bad");
        }
        EXPECT_EQ(err, f.err);
        EMU_FsFailWrites(0);
        if (fs::exists("models")) {
            EXPECT_EQ(Read("models/a.ini"), "old\n");
            EXPECT_FALSE(fs::exists("models/a.ini.tmp"));
            EXPECT_FALSE(fs::exists("models/a.ini.bad")) << "nothing was replaced";
        }
    }
}

TEST_F(HostFiles, ACommitReplacesWholeAndKeepsTheOldBytesWhenAsked) {
    scratch::write("models/a.ini", "first\n");
    // Something left under the temporary name is not written through.
    ASSERT_EQ(mkfifo("models/a.ini.tmp", 0644), 0);
    FILE *fh = FS_CreateTemp("models/a.ini.tmp");
    ASSERT_NE(fh, nullptr);
    fputs("second\n", fh);
    ASSERT_EQ(FS_Commit(fh, "models/a.ini.tmp", "models/a.ini", nullptr), 0);
    EXPECT_EQ(Read("models/a.ini"), "second\n");
    EXPECT_FALSE(fs::exists("models/a.ini.bad"));

    for (const char *next : {"third\n", "fourth\n"}) {
        fh = FS_CreateTemp("models/a.ini.tmp");
        ASSERT_NE(fh, nullptr);
        fputs(next, fh);
        const std::string before = Read("models/a.ini");
        ASSERT_EQ(FS_Commit(fh, "models/a.ini.tmp", "models/a.ini", "models/a.ini.bad"), 0);
        EXPECT_EQ(Read("models/a.ini"), next);
        EXPECT_EQ(Read("models/a.ini.bad"), before) << "one copy, the latest replaced file";
    }
    EXPECT_FALSE(fs::exists("models/a.ini.tmp"));
}
}  // namespace
