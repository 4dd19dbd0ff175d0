// A scratch data directory for configuration tests: each test runs inside a
// fresh temporary directory, so the committed data files are never touched.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_reader.h"
#include "support/scratch_dir.h"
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
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        scratch_.leave();
    }
    static void Write(const std::string &path, const std::string &text) { scratch::write(path, text); }
    static std::string Read(const std::string &path) { return scratch::slurp(path); }
    // Console output since the last call.
    std::string Console() { return console_.fresh(); }

    scratch::Cwd scratch_;
    std::filesystem::path dir_;
    ConsoleReader console_;
};
