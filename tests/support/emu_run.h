// Whole runs of the headless emulator from tests: a fresh scratch directory
// per test (never the source tree), a copy of the shipped data directory in
// it on request, and one run with its exit status and console output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace emurun {

namespace fs = std::filesystem;

using scratch::shipped_data;
using scratch::slurp;

// False where the emulator is not part of the build; the callers skip then.
inline bool built() {
    return TARVIX_EMU[0] != '\0';
}

// An empty directory of its own for the running test: named after the
// process and the test, so parallel test processes never share one.
inline fs::path fresh_dir(const std::string &prefix) {
    std::string name = prefix + "-" + std::to_string(getpid());
    if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = name + "-" + info->test_suite_name() + "-" + info->name();
    for (char &c : name)
        if (c == '/') c = '-';  // parameterised tests
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A copy of the shipped data directory at `to`.
inline void copy_shipped_data(const fs::path &to) {
    fs::copy(shipped_data, to, fs::copy_options::recursive);
}

struct EmuResult {
    int status;  // the exit code; -1 when the emulator did not end normally
    std::string out, err;
};

// `tarvix-emu --headless ARGS` with `dir` as the current directory, its
// standard output kept in dir/out.txt and its errors in dir/err.txt (or in
// out.txt too, interleaved, with `merge_err`). A run given `timeout_s` is
// stopped after that many seconds (status 124), so a hang fails the test
// instead of holding up the suite.
inline EmuResult run(const fs::path &dir, const std::string &args, bool merge_err = false,
                     int timeout_s = 0) {
    const std::string cmd = "cd '" + dir.string() + "' && " +
                            (timeout_s > 0 ? "timeout " + std::to_string(timeout_s) + " " : std::string()) +
                            "'" TARVIX_EMU "' --headless " + args +
                            (merge_err ? " >out.txt 2>&1" : " >out.txt 2>err.txt");
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(dir / "out.txt"),
            merge_err ? "" : slurp(dir / "err.txt")};
}

// Writes `script` to dir/script.txt and runs it on the data directory `data`
// (relative to `dir` or absolute), with any `extra` options.
inline EmuResult run_script(const fs::path &dir, const std::string &script, const std::string &data = "data",
                            const std::string &extra = "", bool merge_err = false) {
    std::ofstream(dir / "script.txt") << script;
    return run(dir, "--data '" + data + "' --script script.txt" + (extra.empty() ? "" : " " + extra),
               merge_err);
}

// The names (without ".script") of the automation scripts in `dir`, sorted.
inline std::vector<std::string> script_names(const fs::path &dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".script") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tests that run the emulator: skipped where it is not built, each with its
// own scratch directory `dir`, removed afterwards.
class EmuTest : public ::testing::Test {
   protected:
    fs::path dir;
    void SetUp() override {
        if (!built()) GTEST_SKIP() << "emulator not built";
        dir = fresh_dir("tarvix-run");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

}  // namespace emurun
