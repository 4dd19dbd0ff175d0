// A scratch data directory for configuration tests: each test runs inside a
// fresh temporary directory, so the committed data files are never touched.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "support/console_reader.h"
#include "support/scratch_dir.h"
#include "config/values.h"
#include "target.h"

class ConfigDir : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.enter("tarvix-config"));
        dir_ = scratch_.dir();
        for (const char *d : {"models", "layout", "template", "language", "media", "mymedia", "modelico"}) {
            std::filesystem::create_directory(d);
        }
        CONSOLE_CaptureBegin();
        CONFIG_SaveFailuresReset();
    }
    void TearDown() override {
        EMU_FsFailWrites(0);
        CONFIG_SaveFailuresReset();
        CONSOLE_CaptureEnd();
        scratch_.leave();
    }
    static void Write(const std::string &path, const std::string &text) { scratch::write(path, text); }
    static std::string Read(const std::string &path) { return scratch::slurp(path); }
    // Runs `write` with every file write past `bytes` failing, as on a full
    // disk, and gives its result.
    template <typename Write>
    static int WithFileSizeLimit(rlim_t bytes, Write write) {
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit tiny = saved;
        tiny.rlim_cur = bytes;
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        const int result = write();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        return result;
    }
    // Console output since the last call.
    std::string Console() { return console_.fresh(); }

    scratch::Cwd scratch_;
    std::filesystem::path dir_;
    ConsoleReader console_;
};
