// The radio trace in a file of its own, as --trace-radio writes it, for tests
// that run the firmware in this process: the trace is open while the object
// lives, and the lines of one module can be read back at any time.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "target.h"

class RadioTraceFile {
   public:
    RadioTraceFile() {
        char tmpl[] = "/tmp/tarvix-trace-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path_ = tmpl;
        ok_ = fd >= 0 && EMU_TraceRadioOpen(path_.c_str());
    }
    ~RadioTraceFile() {
        EMU_TraceRadioClose();
        unlink(path_.c_str());
    }
    RadioTraceFile(const RadioTraceFile &) = delete;
    RadioTraceFile &operator=(const RadioTraceFile &) = delete;

    bool ok() const { return ok_; }
    // Every line whose module field (the second) is `module`, without its end.
    std::vector<std::string> lines(const std::string &module) const {
        std::vector<std::string> v;
        EMU_TraceRadioFlush();
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string ms, name;
            if (fields >> ms >> name && name == module) v.push_back(line);
        }
        return v;
    }

   private:
    std::string path_;
    bool ok_ = false;
};
