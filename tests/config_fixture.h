// A scratch data directory for configuration tests: each test runs inside a
// fresh temporary directory, so the committed data files are never touched.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "target.h"

class ConfigDir : public ::testing::Test {
   protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/tarvix-config-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
        for (const char *d : {"models", "layout", "template", "language", "media", "mymedia", "modelico"}) {
            std::filesystem::create_directory(d);
        }
        CONSOLE_CaptureBegin();
    }
    void TearDown() override {
        CONSOLE_CaptureEnd();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void Write(const std::string &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Console output since the last call.
    std::string Console() {
        std::string all = CONSOLE_Captured();
        std::string fresh = all.substr(seen_ < all.size() ? seen_ : all.size());
        seen_ = all.size();
        return fresh;
    }

    std::filesystem::path old_, dir_;
    size_t seen_ = 0;
};
