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
#include "target.h"

namespace fs = std::filesystem;

namespace {
const fs::path fixtures = fs::path(TARVIX_SOURCE_DIR) / "tests" / "fixtures" / "monkey";

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> script_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(fixtures, ec))
        if (e.path().extension() == ".script") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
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
    std::string Console() {
        std::string all = CONSOLE_Captured();
        std::string fresh = all.substr(std::min(seen_, all.size()));
        seen_ = all.size();
        return fresh;
    }

   private:
    fs::path old_;
    size_t seen_ = 0;
};

class Monkey : public ::testing::TestWithParam<std::string> {};

TEST_P(Monkey, RunEndsCleanlyAndEverySavedFileLoadsAgain) {
    if (std::string(TARVIX_EMU).empty()) GTEST_SKIP() << "emulator not built";
    const std::string name = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("tarvix-monkey-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12", dir / "data",
             fs::copy_options::recursive);
    const std::string cmd = "cd '" + dir.string() +
                            "' && timeout 60 '" TARVIX_EMU "' --headless --mute --data data --script '" +
                            (fixtures / (name + ".script")).string() + "' >out.txt 2>err.txt";
    const int st = system(cmd.c_str());
    const std::string out = slurp(dir / "out.txt"), err = slurp(dir / "err.txt");
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << st << "\n" << err << out;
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
