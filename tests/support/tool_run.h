// Runs of the Python developer tools and the outside programs their tests
// need (sigrok-cli, matplotlib). A missing program skips the test on a
// developer's machine; in CI (CI=true), where .ci/run installs them, it
// fails instead, so a broken install cannot pass as a skip.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "png_io.h"

namespace toolrun {

namespace fs = std::filesystem;

struct Result {
    int status;  // exit code, -1 when the tool did not end normally
    std::string out;
};

// `cmd` through the shell; its standard output (and its errors with
// `merge_err`, else they are dropped).
inline Result shell(const std::string &cmd, bool merge_err = false) {
    Result r{-1, ""};
    FILE *p = popen((cmd + (merge_err ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string quote(const fs::path &p) {
    return "'" + p.string() + "'";
}

// python3 TOOL ARGS for tools/TOOL of the checkout.
inline Result tool(const std::string &name, const std::string &args, bool merge_err = false) {
    return shell("python3 " + quote(fs::path(TARVIX_SOURCE_DIR) / "tools" / name) + " " + args, merge_err);
}

inline bool in_ci() {
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

inline bool have(const std::string &probe) {
    return std::system(("(" + probe + ") >/dev/null 2>&1").c_str()) == 0;
}

// Empty when `probe` runs; otherwise the reason to skip (or, in CI, fail).
inline std::string missing(const std::string &what, const std::string &probe) {
    return have(probe) ? std::string() : what + " is not installed";
}

#define TOOLRUN_NEED(what, probe)                                                 \
    do {                                                                          \
        const std::string why_ = toolrun::missing(what, probe);                   \
        if (!why_.empty()) {                                                      \
            if (toolrun::in_ci()) FAIL() << why_ << " (CI installs it: .ci/run)"; \
            GTEST_SKIP() << why_;                                                 \
        }                                                                         \
    } while (0)

#define TOOLRUN_NEED_PYTHON() TOOLRUN_NEED("python3", "python3 -c pass")
#define TOOLRUN_NEED_MATPLOTLIB()                           \
    TOOLRUN_NEED("matplotlib (Debian: python3-matplotlib)", \
                 "python3 -c 'import matplotlib' || /usr/bin/python3 -c 'import matplotlib'")
#define TOOLRUN_NEED_SIGROK() TOOLRUN_NEED("sigrok-cli", "sigrok-cli --version")

// A PNG of exactly `w` x `h` pixels with something drawn on it (more than a
// handful of colours: axes, text and marks, not a blank or one-colour page).
inline ::testing::AssertionResult picture_of_size(const fs::path &png, int w, int h) {
    pngio::Image img;
    if (!pngio::read(png.string(), &img)) return ::testing::AssertionFailure() << png << " is no PNG";
    if (img.w != w || img.h != h)
        return ::testing::AssertionFailure()
               << png << " is " << img.w << "x" << img.h << ", not " << w << "x" << h;
    std::set<unsigned> colours;
    for (size_t i = 0; i + 2 < img.rgb.size() && colours.size() < 64; i += 3)
        colours.insert(img.rgb[i] << 16 | img.rgb[i + 1] << 8 | img.rgb[i + 2]);
    if (colours.size() < 8)
        return ::testing::AssertionFailure() << png << " has only " << colours.size() << " colours";
    return ::testing::AssertionSuccess();
}

}  // namespace toolrun
