// End-to-end radio runs: a scratch data directory with one model and a
// hardware file, a headless run of a script with --trace-radio, and the
// trace read back line by line.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emu_run.h"

namespace radiotrace {

namespace fs = std::filesystem;

struct Line {
    unsigned ms;
    std::string module;
    std::vector<unsigned> tx, rx;
};

inline std::vector<unsigned> bytes(std::istringstream &in, std::string &next) {
    std::vector<unsigned> v;
    std::string w;
    next.clear();
    while (in >> w) {
        if (w.size() != 2 || !isxdigit((unsigned char)w[0]) || !isxdigit((unsigned char)w[1])) {
            next = w;
            break;
        }
        v.push_back((unsigned)std::stoul(w, nullptr, 16));
    }
    return v;
}

// "<ms> <MODULE> tx <hex bytes> rx <hex bytes>"
inline bool parse(const std::string &text, Line &l) {
    std::istringstream in(text);
    std::string tx, rx;
    if (!(in >> l.ms >> l.module >> tx) || tx != "tx") return false;
    l.tx = bytes(in, rx);
    if (rx != "rx") return false;
    std::string rest;
    l.rx = bytes(in, rest);
    return rest.empty() && l.rx.size() == l.tx.size();
}

// Mixers that put the four sticks on channels 1 to 4 unchanged.
inline std::string stick_mixers() {
    std::string s;
    const char *src[4] = {"AIL", "ELE", "THR", "RUD"};
    for (int i = 0; i < 4; i++) {
        const std::string ch = std::to_string(i + 1);
        s += "[channel" + ch + "]\ntemplate=simple\n[mixer]\nsrc=" + src[i] + "\ndest=Ch" + ch + "\n";
    }
    return s;
}

struct Run {
    int status;
    std::string out;
    std::vector<Line> lines;
};

// Writes data/models/model1.ini (`model_ini`) and a hardware file for the
// built-in CYRF6936 into `dir`, runs `script` with the radio traced, and
// reads the trace. Every line must parse and come from the CYRF6936.
inline Run run(const fs::path &dir, const std::string &model_ini, const std::string &script) {
    fs::create_directories(dir / "data" / "models");
    std::ofstream(dir / "data" / "models" / "model1.ini") << model_ini;
    std::ofstream(dir / "data" / "hardware.ini") << "[modules]\nforce=0\nhas_pa-CYRF6936=1\n";
    emurun::EmuResult r = emurun::run_script(dir, script, "data", "--mute --trace-radio trace", true);
    Run out{r.status, r.out, {}};
    std::ifstream in(dir / "trace");
    std::string text;
    while (std::getline(in, text)) {
        Line l;
        EXPECT_TRUE(parse(text, l)) << text;
        EXPECT_EQ(l.module, "CYRF6936");
        out.lines.push_back(l);
    }
    return out;
}

// Lines that write a whole packet of `len` bytes to the transmit buffer.
inline std::vector<Line> packets(const std::vector<Line> &lines, unsigned len) {
    std::vector<Line> v;
    for (const auto &l : lines)
        if (l.tx.size() == len + 1 && l.tx[0] == 0xA0) v.push_back(l);
    return v;
}

// The values in order with repeats collapsed: 0 0 5 5 7 gives 0 5 7.
inline std::vector<int> steps(const std::vector<int> &v) {
    std::vector<int> s;
    for (int x : v)
        if (s.empty() || s.back() != x) s.push_back(x);
    return s;
}

// Two stick steps right on the aileron and one up on the throttle (the left
// vertical stick in the shipped stick mode 2), `gap` ms
// apart (protocol microseconds count as milliseconds here, so a gap must hold
// several packet frames).
inline std::string stick_script(unsigned gap) {
    const std::string w = "wait " + std::to_string(gap) + "\n";
    return w + "key r\n" + w + "key r\n" + w + "key q\n" + w;
}

}  // namespace radiotrace
