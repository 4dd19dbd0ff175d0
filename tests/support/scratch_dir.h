// A fresh temporary directory as the current directory, for tests and
// benchmarks: the firmware reads and writes its data files relative to the
// current directory, and must never do so in the source tree. Also the
// small file helpers that go with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace scratch {

namespace fs = std::filesystem;

// The data directory the transmitter ships with.
inline const fs::path shipped_data = fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12";

// The whole file, or "" when it cannot be read.
inline std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write(const fs::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
}

class Cwd {
   public:
    // Makes /tmp/PREFIX-XXXXXX, fills it with a copy of the shipped data
    // directory when asked, and makes it the current directory. False, with
    // nothing changed, when it cannot be made: the caller must stop then
    // rather than run where it is.
    bool enter(const std::string &prefix, bool with_shipped_data = false) {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(tmpl.data())) return false;
        old_ = fs::current_path();
        dir_ = tmpl;
        if (with_shipped_data) fs::copy(shipped_data, dir_, fs::copy_options::recursive);
        fs::current_path(dir_);
        return true;
    }
    // Back to the directory it was entered from; the scratch directory goes,
    // with all in it. Nothing happens when it is not entered.
    void leave() {
        if (dir_.empty()) return;
        std::error_code ec;
        fs::current_path(old_, ec);
        fs::remove_all(dir_, ec);
        dir_.clear();
    }
    ~Cwd() { leave(); }
    const fs::path &dir() const { return dir_; }

   private:
    fs::path old_, dir_;
};

}  // namespace scratch
