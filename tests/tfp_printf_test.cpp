// The firmware's formatted print: every conversion, padding and the size limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "target.h"

namespace {

std::string fmt_int(const char *fmt, int v) {
    char buf[256];
    tfp_sprintf(buf, fmt, v);
    return buf;
}

TEST(TfpFormat, IntegerConversions) {
    struct Case {
        const char *fmt;
        int value;
        const char *out;
    } cases[] = {
        {"%d", 0, "0"},
        {"%d", 42, "42"},
        {"%d", -42, "-42"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%d", INT32_MAX, "2147483647"},
        {"%5d", -42, "  -42"},
        {"%05d", -42, "00-42"},  // zeros go in front of the sign
        {"%05d", 42, "00042"},
        {"%2d", 12345, "12345"},  // a longer value is not cut
        {"%ld", -7, "-7"},
        {"%08ld", 7, "00000007"},
        {"%u", -1, "4294967295"},
        {"%4u", 7, "   7"},
        {"%x", 0xBEEF, "beef"},
        {"%X", 0xBEEF, "BEEF"},
        {"%08x", 0x1000, "00001000"},
        {"%x", -1, "ffffffff"},
        {"%c", 'A', "A"},
        {"%3c", 'A', "  A"},
        {"[%d]", 5, "[5]"},
        {"%%d", 5, "%d"},
        {"100%%", 0, "100%"},
        {"a%qb", 9, "ab"},   // unknown conversion prints nothing
        {"a%q%d", 9, "a9"},  // ... and uses no argument
        {"%-5d", 3, "5d"},   // no left alignment: '-' is an unknown conversion
        {"%.2d", 3, "2d"},   // no precision either
        {"end%", 1, "end"},  // a format ending after % ends the output
        {"end%05", 1, "end"},
    };
    for (const Case &c : cases) EXPECT_EQ(fmt_int(c.fmt, c.value), c.out) << c.fmt;
}

TEST(TfpFormat, Texts) {
    struct Case {
        const char *fmt;
        const char *text;
        const char *out;
    } cases[] = {
        {"%s", "abc", "abc"},    {"%3s", "ab", " ab"},
        {"%05s", "ab", "   ab"},  // the zero flag does not apply to texts
        {"%1s", "abc", "abc"},   {"<%s>", "", "<>"},
        {"%s", nullptr, ""},
    };
    for (const Case &c : cases) {
        char buf[64];
        tfp_sprintf(buf, c.fmt, c.text);
        EXPECT_STREQ(buf, c.out) << c.fmt;
    }
    char buf[64];
    tfp_sprintf(buf, "%s=%d %s%c", "x", -3, "y", 'z');
    EXPECT_STREQ(buf, "x=-3 yz");
}

TEST(TfpFormat, SizeLimitKeepsTheCountAcrossConversions) {
    struct Case {
        int size;
        const char *out;
    } cases[] = {{1, ""}, {2, "a"}, {4, "abc"}, {6, "abc12"}, {9, "abc12345"}, {20, "abc12345xyz"}};
    for (const Case &c : cases) {
        char buf[32];
        memset(buf, '#', sizeof(buf));
        tfp_snprintf(buf, c.size, "abc%d%s", 12345, "xyz");
        EXPECT_STREQ(buf, c.out) << c.size;
        EXPECT_EQ(buf[c.size], '#') << "nothing written past the size";
    }
    char untouched[4] = "old";
    tfp_snprintf(untouched, 0, "%d", 1);
    EXPECT_STREQ(untouched, "old");
}

TEST(TfpFormat, HugeWidthIsBounded) {
    static char buf[4096];
    // Formats come from files and translations too, so not only from literals.
    const char *fmt = getenv("TARVIX_NO_SUCH_VARIABLE") ? "" : "%99999999999999d";
    tfp_snprintf(buf, sizeof(buf), fmt, 1);
    size_t len = strlen(buf);
    EXPECT_GT(len, 1u);
    EXPECT_LT(len, sizeof(buf) - 1);
    EXPECT_EQ(buf[len - 1], '1');
}

TEST(TfpFormat, ConsoleAndFile) {
    CONSOLE_CaptureBegin();
    std::string long_text(300, 'q');  // more than one chunk of console output
    tfp_printf("n=%03d %s|\n", 7, long_text.c_str());
    std::string out = CONSOLE_Captured();
    CONSOLE_CaptureEnd();
    EXPECT_EQ(out, "n=007 " + long_text + "|\n");

    FILE *fh = tmpfile();
    ASSERT_NE(fh, nullptr);
    tfp_fprintf(fh, "%s:%X\n", "id", 0x12AB);
    rewind(fh);
    char line[32] = {};
    ASSERT_NE(fgets(line, sizeof(line), fh), nullptr);
    fclose(fh);
    EXPECT_STREQ(line, "id:12AB\n");
}

}  // namespace
