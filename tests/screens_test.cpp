// Screen tests: every automation script under tests/scripts/ boots a fresh
// copy of the shipped data directory in the headless emulator. Each
// screenshot it takes must match tests/scripts/golden/ pixel for pixel
// (TARVIX_UPDATE_GOLDEN=1 rewrites the goldens, to be reviewed as pictures),
// and the lines of NAME.expect, when present, must appear in its output in
// that order. Files under NAME.data/, when present, replace or add to the
// copy of the data directory (a model of the script's own).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"
#include "support/golden.h"
#include "support/png_io.h"

namespace fs = std::filesystem;

namespace {
const fs::path scripts_dir = fs::path(TARVIX_SOURCE_DIR) / "tests" / "scripts";

std::vector<std::string> script_names() {
    return emurun::script_names(scripts_dir);
}

using emurun::slurp;

// The screenshots a script asks for, in the order it takes them.
std::vector<std::string> screenshots_of(const std::string &script) {
    std::vector<std::string> shots;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string cmd, file;
        if (words >> cmd >> file && cmd == "screenshot") shots.push_back(file);
    }
    return shots;
}

::testing::AssertionResult same_picture(const fs::path &got, const fs::path &want) {
    pngio::Image a, b;
    if (!pngio::read(got.string(), &a)) return ::testing::AssertionFailure() << "no screenshot " << got;
    if (golden::updating()) {
        fs::create_directories(want.parent_path());
        fs::copy_file(got, want, fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess();
    }
    if (!pngio::read(want.string(), &b))
        return ::testing::AssertionFailure() << "no golden " << want << " (run with TARVIX_UPDATE_GOLDEN=1)";
    if (a.w != b.w || a.h != b.h) return ::testing::AssertionFailure() << want.filename() << ": size differs";
    size_t diffs = 0, first = 0;
    for (size_t i = 0; i < a.rgb.size(); i++)
        if (a.rgb[i] != b.rgb[i] && !diffs++) first = i / 3;
    if (!diffs) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << want.filename() << ": " << diffs << " channel values differ, first at (" << first % (size_t)a.w
           << ", " << first / (size_t)a.w << ")";
}

class Screens : public ::testing::TestWithParam<std::string> {};

TEST_P(Screens, ScriptMatchesItsGoldensAndExpectations) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const std::string name = GetParam();
    const fs::path dir = emurun::fresh_dir("tarvix-screens");
    emurun::copy_shipped_data(dir / "data");
    const fs::path overlay = scripts_dir / (name + ".data");
    if (fs::is_directory(overlay))
        fs::copy(overlay, dir / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    const std::string script = slurp(scripts_dir / (name + ".script"));
    const emurun::EmuResult r =
        emurun::run(dir, "--mute --data data --script '" + (scripts_dir / (name + ".script")).string() + "'");
    const std::string &out = r.out;
    ASSERT_EQ(r.status, 0) << "status " << r.status << "\n" << r.err << out;

    for (const std::string &shot : screenshots_of(script))
        EXPECT_TRUE(same_picture(dir / shot, scripts_dir / "golden" / fs::path(shot).filename()));

    std::ifstream expect(scripts_dir / (name + ".expect"));
    size_t at = 0;
    for (std::string line; std::getline(expect, line);) {
        if (line.empty()) continue;
        const size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing (in order): " << line << "\n--- output:\n" << out;
        if (found == std::string::npos) break;
        at = found + line.size();
    }
    if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Screens, ::testing::ValuesIn(script_names()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string n = info.param;
                             for (char &c : n)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Screens);
}  // namespace
