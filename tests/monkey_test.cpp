// Random use: fixed-seed scripts from tools/monkey (minutes of key presses,
// held buttons, trims, stick and switch moves, touches and drags on every
// page they reach, ending with the power key) run in the headless emulator.
// The run must end cleanly with no fault report, and every file it saved must
// load again without a complaint and say the same when written back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/model.h"
#include "config/tx.h"
#include "support/console_reader.h"
#include "support/emu_run.h"
#include "target.h"

namespace fs = std::filesystem;

namespace {
const fs::path fixtures = fs::path(TARVIX_SOURCE_DIR) / "tests" / "fixtures" / "monkey";

using emurun::slurp;

std::vector<std::string> script_names() {
    return emurun::script_names(fixtures);
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// Output lines that mean something went wrong: sanitizer reports, drawing
// outside the screen, a file the readers could not take.
constexpr const char *fault_marks[] = {
    "runtime error",   "AddressSanitizer", "LeakSanitizer",   "out of bounds",
    "Failed to parse", "Couldn't parse",   "Could not parse", "Unknown",
    "Invalid",         "No mixer",         "are supported",   "too long",
};

std::string fault_lines(const std::string &text) {
    std::string found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char *mark : fault_marks)
            if (line.find(mark) != std::string::npos) {
                found += line + "\n";
                break;
            }
    return found;
}

// Runs the firmware's readers inside the data directory, then goes back.
class InDir {
   public:
    explicit InDir(const fs::path &dir) : old_(fs::current_path()) {
        fs::current_path(dir);
        CONSOLE_CaptureBegin();
    }
    ~InDir() {
        CONSOLE_CaptureEnd();
        fs::current_path(old_);
    }
    std::string Console() { return console_.fresh(); }

   private:
    fs::path old_;
    ConsoleReader console_;
};

class Monkey : public ::testing::TestWithParam<std::string> {};

TEST_P(Monkey, RunEndsCleanlyAndEverySavedFileLoadsAgain) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const std::string name = GetParam();
    const fs::path dir = emurun::fresh_dir("tarvix-monkey");
    emurun::copy_shipped_data(dir / "data");
    const emurun::EmuResult r = emurun::run(
        dir, "--mute --data data --script '" + (fixtures / (name + ".script")).string() + "'", false, 60);
    const std::string &out = r.out, &err = r.err;
    ASSERT_EQ(r.status, 0) << "status " << r.status << "\n" << err << out;
    EXPECT_EQ(fault_lines(out + err), "");
    // Every `print page` of the script answered: the run went to its end.
    EXPECT_EQ(count_of(out, "page: "), count_of(slurp(fixtures / (name + ".script")), "print page")) << out;

    {
        InDir in(dir / "data");
        CONFIG_LoadHardware();
        CONFIG_LoadTx();
        EXPECT_EQ(fault_lines(in.Console()), "") << "tx.ini:\n" << slurp("tx.ini");
        std::vector<int> models;
        for (const auto &e : fs::directory_iterator("models")) {
            int n = 0;
            if (sscanf(e.path().filename().c_str(), "model%d.ini", &n) == 1 && n > 0) models.push_back(n);
        }
        ASSERT_FALSE(models.empty());
        for (int n : models) {
            const std::string file = "models/model" + std::to_string(n) + ".ini";
            const std::string text = slurp(file);
            CONFIG_ReadModel(n);
            EXPECT_EQ(fault_lines(in.Console()), "") << file << ":\n" << text;
            // Writing the model read back and reading that again must give
            // the same model: nothing saved is lost or taken differently.
            static struct Model first;
            memcpy(&first, &Model, sizeof(Model));
            ASSERT_EQ(CONFIG_WriteModel(n), 1) << file;
            CONFIG_ReadModel(n);
            EXPECT_EQ(memcmp(&first, &Model, sizeof(Model)), 0) << file << ":\n"
                                                                << text << "\nwritten:\n"
                                                                << slurp(file);
            in.Console();
        }
    }
    if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Monkey, ::testing::ValuesIn(script_names()),
                         [](const ::testing::TestParamInfo<std::string> &p) { return p.param; });

TEST(MonkeyFixtures, ArePresent) {
    EXPECT_FALSE(script_names().empty()) << fixtures;
}
}  // namespace
