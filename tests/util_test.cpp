// Checksum, generator, UTF-8 decoding, string and number helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "target.h"

namespace {

TEST(Util, CrcIsIeee8023) {
    struct Case {
        const char *data;
        u32 crc;
    } cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},  // the standard check value
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    // The length comes from strlen, so the terminator is not summed and the empty string is a
    // zero-length input, whose checksum is 0.
    for (const Case &c : cases) EXPECT_EQ(Crc(c.data, (u32)strlen(c.data)), c.crc) << c.data;
    // Zero bytes need an array and an explicit length, because strlen would stop at the first one.
    // The nonzero result shows that leading zeros still affect the checksum.
    const u8 zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(Crc(zeros, 4), 0x2144DF1Cu);
}

TEST(Util, GeneratorSteps) {
    // Expected states worked out separately from the feedback rule (bits of the
    // byte lowest first; a 0 bit XORs in 0xFFFFFFFF, a 1 bit 0x7FFFFFFF).
    struct Case {
        u32 state;
        u8 byte;
        u32 expect;
    } cases[] = {
        {0x00000000u, 0x00, 0x24238003u}, {0x00000000u, 0x01, 0x25238003u}, {0x00000000u, 0xFF, 0xDB238003u},
        {0x12345678u, 0x00, 0xEC03B457u}, {0xFFFFFFFFu, 0xA5, 0xC8CE3FFDu},
    };
    // From state 0 the byte shows up XORed into the top byte of the result: 0x24 ^ 0x01 = 0x25 and
    // 0x24 ^ 0xFF = 0xDB. rand32_r must both return the new state and store it, and update_lfsr
    // must take the same step.
    for (const Case &c : cases) {
        u32 s = c.state;
        EXPECT_EQ(rand32_r(&s, c.byte), c.expect) << std::hex << c.state << " " << (int)c.byte;
        EXPECT_EQ(s, c.expect);
        u32 t = c.state;
        update_lfsr(&t, c.byte);
        EXPECT_EQ(t, c.expect);
    }
}

TEST(Util, GeneratorIsRepeatableAndUsesItsOwnSeed) {
    u32 a = 0xCAFEF00Du, b = 0xCAFEF00Du;
    for (int i = 0; i < 50; i++) EXPECT_EQ(rand32_r(&a, (u8)i), rand32_r(&b, (u8)i));
    // Saved before rand32() runs, because that call advances rand_seed. The expected value is one
    // step with byte 0 from whatever state is current, so earlier draws do not matter.
    u32 seed = rand_seed;
    u32 expect = seed;
    update_lfsr(&expect, 0);
    EXPECT_EQ(rand32(), expect);
    EXPECT_EQ(rand_seed, expect);
    EXPECT_NE(seed, 0u);
}

TEST(Util, Utf8Decoding) {
    struct Case {
        const char *bytes;
        // Number of bytes consumed. For C3 A9 the code is (0x03 << 6) | 0x29 = 0xE9, with an
        // advance of 2.
        int advance;  // 0: no result
        u32 code;
    } cases[] = {
        {"A", 1, 0x41},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF8\x88\x80\x80\x80", 5, 0x200000},
        {"\xFC\x84\x80\x80\x80\x80", 6, 0x4000000},
        {"\x80", 0, 0},
        {"\xBF", 0, 0},
        {"\xFE", 0, 0},
        {"\xFF", 0, 0},
        {"\xC3", 0, 0},      // cut short by the end of the text
        {"\xE2\x82", 0, 0},  // likewise
    };
    for (const Case &c : cases) {
        // A marker that no case expects, so a failed decode that writes to the output is noticed.
        u32 code = 0x5555;
        const char *next = utf8_to_u32(c.bytes, &code);
        if (c.advance) {
            // Must stop the test here, since the next line subtracts from next.
            ASSERT_NE(next, nullptr) << c.code;
            EXPECT_EQ(next - c.bytes, c.advance);
            EXPECT_EQ(code, c.code);
        } else {
            EXPECT_EQ(next, nullptr);
            EXPECT_EQ(code, 0x5555u) << "the code is left unchanged";
        }
    }
}

TEST(Util, Strlcpy) {
    char buf[8];
    memset(buf, 'x', sizeof(buf));
    // The result is the full source length, 10, although size 4 leaves room for only three
    // characters and the terminator. A result not below the size therefore means the text was cut.
    EXPECT_EQ(strlcpy(buf, "abcdefghij", 4), 10u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x') << "nothing written past size";
    EXPECT_EQ(strlcpy(buf, "hi", sizeof(buf)), 2u);
    EXPECT_STREQ(buf, "hi");
    // Refilled because the earlier copies overwrote buf[0], which the size 0 check relies on.
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(strlcpy(buf, "abc", 0), 3u);
    EXPECT_EQ(buf[0], 'x') << "size 0 writes nothing";
    EXPECT_EQ(strlcpy(buf, "abc", 1), 3u);
    EXPECT_STREQ(buf, "");
}

TEST(Util, TempstringCopyIsBounded) {
    std::string big(1000, 'z');
    EXPECT_EQ(tempstring_cpy(big.c_str()), 1000u);
    // This holds only while TEMPSTRING_SIZE is at most 1001, as the source has 1000 characters.
    EXPECT_EQ(strlen(tempstring), (size_t)TEMPSTRING_SIZE - 1);
    EXPECT_EQ(tempstring_cpy("ok"), 2u);
    EXPECT_STREQ(tempstring, "ok");
}

TEST(Util, ExactAtoi) {
    struct Case {
        const char *text;
        // 0 is also the result for rejected text, so a caller cannot tell "0" from "12a". Leading
        // spaces are accepted, trailing ones are not, and values outside int give 0.
        int value;
    } cases[] = {
        {"12", 12},
        {"-5", -5},
        {" 7", 7},
        {"  -30", -30},
        {"+4", 4},
        {"0", 0},
        {"12a", 0},
        {"", 0},
        {"-", 0},
        {"a1", 0},
        {"1 2", 0},
        {"12 ", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"99999999999999999999", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(exact_atoi(c.text), c.value) << '"' << c.text << '"';
}

TEST(Util, Fexists) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("tarvix_util_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "here.ini";
    FILE *fh = fopen(file.c_str(), "w");
    ASSERT_NE(fh, nullptr);
    fclose(fh);
    EXPECT_EQ(fexists(file.c_str()), 1);
    EXPECT_EQ(fexists((dir / "missing.ini").c_str()), 0);
    EXPECT_EQ(fexists(dir.c_str()), 0) << "a directory is not a readable file";
    fs::remove_all(dir);
}

TEST(Util, WaitForEnter) {
    memset(&gui, 0, sizeof(gui));
    CONSOLE_CaptureBegin();
    gui.buttons = 0x10000;  // Enter held
    wait_press();
    // Bit 16 alone is clear, so a wait that looked for any held button would not return here.
    gui.buttons = 0x0FFFF;  // every other button held, Enter up
    wait_release();
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    gui.buttons = 0;
    // The word is printed with "ed" appended, as the console has always shown it.
    EXPECT_EQ(out, "Wait Press\nPressed\nWait Release\nReleaseed\n");
}

}  // namespace

namespace {

TEST(UtilDeathTest, PowerKeyEndsTheWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs inside the death test's child process, so the exit and the changes to gui do not reach
    // the parent.
    auto with_power = [](void (*wait)()) {
        memset(&gui, 0, sizeof(gui));
        gui.powerdown = 1;
        wait();
    };
    // Enter never comes, so only the power key can end these.
    EXPECT_EXIT(with_power(wait_press), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(with_power([] {
                    // Enter has to be set inside the lambda, after with_power has cleared gui.
                    // With Enter up, wait_release could return normally, and the expected exit
                    // would not happen.
                    gui.buttons = 0x10000;
                    wait_release();
                }),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(with_power([] { USB_Connect(); }), testing::ExitedWithCode(0), "");
}

}  // namespace
