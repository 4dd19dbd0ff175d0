// Saving the model and the transmitter settings when things go wrong: a
// save that fails keeps the old file and the change, and a file that did not
// load cleanly is written back only for a real change, its old bytes kept.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "config/values.h"
#include "config_fixture.h"

namespace {
namespace fs = std::filesystem;

class Saving : public ConfigDir {
   public:
    // Writes the file first unless text is null (the file as it is).
    void LoadModel(const char *text, int n = 1) {
        if (text) Write("models/model" + std::to_string(n) + ".ini", text);
        CONFIG_ReadModel(n);
        Console();
    }
    void LoadTx(const char *text) {
        if (text) Write("tx.ini", text);
        CONFIG_LoadTx();
        Console();
    }
};

// One kind of file under test: how it is loaded, changed and saved.
struct Kind {
    const char *path;
    const char *clean;  // a file that loads without a bad line
    std::function<void(Saving *, const char *)> load;
    std::function<void(int)> change;
    std::function<int()> save;
};

const Kind kinds[] = {
    {"models/model1.ini", "name=Plane\n[radio]\nprotocol=None\n",
     [](Saving *s, const char *t) { s->LoadModel(t); }, [](int v) { Model.mixers[0].scalar = (s8)v; },
     [] { return CONFIG_SaveModelIfNeeded(); }},
    {"tx.ini", "volume=4\n", [](Saving *s, const char *t) { s->LoadTx(t); },
     [](int v) { Transmitter.volume = (u8)v; }, [] { return CONFIG_SaveTxIfNeeded(); }},
};

struct Failure {
    const char *what;
    int injected;  // through the host's fault hook; 0: a file size limit
    const char *reason;
};

const Failure failures[] = {
    {"disk full", ENOSPC, "No space left on device"},
    {"read-only directory", EROFS, "Read-only file system"},
    {"file size limit", 0, "File too large"},
};

TEST_F(Saving, AFailedSaveKeepsTheOldFileAndTheChangeUntilASaveWorks) {
    for (const Kind &k : kinds) {
        for (const Failure &f : failures) {
            SCOPED_TRACE(std::string(k.path) + ", " + f.what);
            CONFIG_SaveFailuresReset();
            k.load(this, k.clean);
            const std::string old = Read(k.path);
            k.change(42);
            EMU_FsFailWrites(f.injected);
            const int saved = f.injected ? k.save() : WithFileSizeLimit(8, [&] { return k.save(); });
            EMU_FsFailWrites(0);

            EXPECT_EQ(saved, 0);
            EXPECT_NE(Console().find(std::string("Couldn't save ") + k.path + ": " + f.reason + "\n"),
                      std::string::npos);
            EXPECT_EQ(Read(k.path), old) << "byte for byte";
            EXPECT_FALSE(fs::exists(std::string(k.path) + ".tmp"));
            ASSERT_EQ(CONFIG_SaveFailures(), 1);
            const char *reason = nullptr;
            EXPECT_STREQ(CONFIG_SaveFailure(0, &reason), k.path);
            EXPECT_STREQ(reason, f.reason);

            // Nothing counts as saved: the next save writes, and the failure is made good.
            EXPECT_EQ(k.save(), 1);
            EXPECT_EQ(CONFIG_SaveFailures(), 0);
            EXPECT_NE(Read(k.path), old);
            EXPECT_FALSE(fs::exists(std::string(k.path) + ".bad")) << "the old file was clean";
        }
    }
}

// How a file may be damaged, and the line the load reports for it.
struct Damage {
    const char *what;
    std::function<void(const std::string &)> make;
    int line;  // CONFIG_*Damage(): first bad line, or -1 unreadable
};

const Damage damages[] = {
    {"bad line",
     [](const std::string &p) { scratch::write(p, "; edited by hand\n\nthis line has no equals sign\n"); },
     3},
    {"binary junk",
     [](const std::string &p) { scratch::write(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }, 1},
    {"link to /dev/zero", [](const std::string &p) { fs::create_symlink("/dev/zero", p); }, -1},
};

TEST_F(Saving, ADamagedFileIsWrittenOnlyForARealChangeAndKeptAsBad) {
    for (const Kind &k : kinds) {
        for (const Damage &d : damages) {
            SCOPED_TRACE(std::string(k.path) + ", " + d.what);
            const std::string bad = std::string(k.path) + ".bad";
            fs::remove(k.path);
            fs::remove(bad);
            d.make(k.path);
            const bool is_link = fs::is_symlink(k.path);
            const std::string old = is_link ? "" : Read(k.path);
            k.load(this, nullptr);  // the damaged file as it is
            const int damage = std::string(k.path) == "tx.ini" ? CONFIG_TxDamage() : CONFIG_ModelDamage();
            EXPECT_EQ(damage, d.line);

            // Loading (a model's name filled in, defaults for what could not be read)
            // is no change: the file stays as it is.
            EXPECT_EQ(k.save(), 1);
            EXPECT_EQ(fs::is_symlink(k.path), is_link);
            if (!is_link) {
                EXPECT_EQ(Read(k.path), old);
            }
            EXPECT_FALSE(fs::exists(bad));

            // A real change writes, after keeping the old bytes.
            k.change(7);
            EXPECT_EQ(k.save(), 1);
            if (is_link)
                EXPECT_TRUE(fs::is_symlink(bad)) << "the link itself is kept, not what it points at";
            else
                EXPECT_EQ(Read(bad), old);
            EXPECT_FALSE(fs::is_symlink(k.path));
            k.load(this, nullptr);
            EXPECT_EQ(std::string(k.path) == "tx.ini" ? CONFIG_TxDamage() : CONFIG_ModelDamage(), 0)
                << "what was written loads cleanly";

            // The file is clean now: later saves leave the copy alone.
            const bool bad_is_link = fs::is_symlink(bad);
            const std::string kept = bad_is_link ? "" : Read(bad);
            k.change(9);
            EXPECT_EQ(k.save(), 1);
            EXPECT_EQ(fs::is_symlink(bad), bad_is_link);
            if (!bad_is_link) {
                EXPECT_EQ(Read(bad), kept);
            }
        }
    }
}

TEST_F(Saving, OnlyTheDamagedFileItselfIsKeptAndTheCopyIsReplacedEachTime) {
    LoadModel("name=First\nbroken\n");
    ASSERT_EQ(CONFIG_ModelDamage(), 2);
    // Copying the model elsewhere keeps nothing of the file it replaces there.
    Write("models/model2.ini", "name=Two\n");
    ASSERT_EQ(CONFIG_WriteModel(2), 1);
    EXPECT_FALSE(fs::exists("models/model2.ini.bad"));
    EXPECT_EQ(CONFIG_ModelDamage(), 2) << "model 1's file is still the damaged one";

    strcpy(Model.name, "Changed");
    ASSERT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(Read("models/model1.ini.bad"), "name=First\nbroken\n");

    LoadModel("name=Second\n[mixer]\nsrc=AIL\nnosuchkey=1\n");
    ASSERT_EQ(CONFIG_ModelDamage(), 4);
    strcpy(Model.name, "Again");
    ASSERT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(Read("models/model1.ini.bad"), "name=Second\n[mixer]\nsrc=AIL\nnosuchkey=1\n");
    EXPECT_FALSE(fs::exists("models/model1.ini.bad.tmp"));

    // A model without a file is not damaged: it is named and written at the next save.
    CONFIG_ReadModel(9);
    EXPECT_EQ(CONFIG_ModelDamage(), 0);
    EXPECT_TRUE(CONFIG_IsModelChanged());
    ASSERT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_EQ(Read("models/model9.ini").rfind("name=Model9\n", 0), 0u);
    EXPECT_FALSE(fs::exists("models/model9.ini.bad"));
}
}  // namespace
