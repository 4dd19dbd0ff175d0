/*
 * Feeds small texts to the ini reader and checks which pairs reach the handler and which line
 * number comes back. Most tests parse from memory with a handler that logs each call in a Recorder
 * and can refuse or stop at a chosen one. The result is 0 for a good text, the number of the first
 * bad line otherwise, and -1 for a file that cannot be opened. The tests with real files also
 * check that translation is off during a parse and back on after it.
 */
#include <cstring>
#include <string>

#include "config/ini.h"
#include "config/language.h"
#include "config_fixture.h"

namespace {
// State shared between a test and its handler through the user pointer. The two limits may stay 0,
// since count is at least 1 when they are compared.
struct Recorder {
    std::string calls;
    int stop_at_call = 0;  // 1-based call that returns -1
    int reject_call = 0;   // 1-based call that returns 0
    int count = 0;
};

// Logs the pair before deciding the result, so a refused or stopping call still appears in calls
// and in count.
int record(void *user, const char *section, const char *name, const char *value) {
    Recorder *r = static_cast<Recorder *>(user);
    r->count++;
    r->calls += std::string("[") + section + "]" + name + "=" + value + "\n";
    if (r->count == r->stop_at_call) return -1;
    if (r->count == r->reject_call) return 0;
    return 1;
}

// The stream reads straight from the buffer of text, so text must live until fclose. The size
// leaves out the end byte, which the parser would otherwise see as data.
int ParseText(const std::string &text, Recorder *r) {
    FILE *fh = fmemopen((void *)text.data(), text.size(), "r");
    int result = ini_parse_file(fh, record, r);
    fclose(fh);
    return result;
}

struct LineCase {
    const char *text;
    const char *calls;
    int result;
};

// googletest finds this by argument type and prints the line with escapes instead of the raw bytes
// of the struct.
void PrintTo(const LineCase &c, std::ostream *os) {
    *os << ::testing::PrintToString(std::string(c.text));
}

class IniLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(IniLines, SplitsIntoPairs) {
    Recorder r;
    EXPECT_EQ(ParseText(GetParam().text, &r), GetParam().result) << GetParam().text;
    EXPECT_EQ(r.calls, GetParam().calls) << GetParam().text;
}

// Rules pinned here: a byte order mark is dropped only at the start of the file; '=' is preferred
// to ':' as separator; ';' opens a comment only after white space, so "a;b" stays whole while "a
// ;= b" loses its '=' and is an error. An unclosed section header is an error and leaves the
// previous section in force. A section name is cut to 49 characters.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniLines,
    ::testing::Values(LineCase{"\xEF\xBB\xBFname=a\n", "[]name=a\n", 0},
                      LineCase{"x=1\n\xEF\xBB\xBFname=a\n", "[]x=1\n[]\xEF\xBB\xBFname=a\n", 0},
                      LineCase{"name : value\n", "[]name=value\n", 0}, LineCase{"a:b = c\n", "[]a:b=c\n", 0},
                      LineCase{"key = value ; note\n", "[]key=value\n", 0},
                      LineCase{"key = a;b\n", "[]key=a;b\n", 0},
                      LineCase{"key =\n= value\n", "[]key=\n[]=value\n", 0},
                      LineCase{"[ radio ]\nk=v\n", "[ radio ]k=v\n", 0},
                      LineCase{"[radio]\n[other\nk=v\n", "[radio]k=v\n", 2},
                      LineCase{"a ;= b\nk=v\n", "[]k=v\n", 1},
                      LineCase{"; c\n# c\n  \n\tk = v \r\n", "[]k=v\n", 0}, LineCase{"k # v\n", "", 1},
                      LineCase{"[s] ; trailing\nk=v\n", "[s]k=v\n", 0}, LineCase{"k=v#x\n", "[]k=v#x\n", 0},
                      LineCase{"[abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijXYZ]\nk=v\n",
                               "[abcdefghijabcdefghijabcdefghijabcdefghijabcdefghi]k=v\n", 0}));

TEST(IniReader, FirstErrorLineIsReported) {
    Recorder r;
    EXPECT_EQ(ParseText("a=1\nb=2\nbad\nc=3\nd=4\ne=5\n[x\nf=6\n", &r), 3);
    EXPECT_EQ(r.count, 6) << "lines after an error are still read";

    Recorder reject;
    // A handler result of 0 marks its line as bad but does not end the reading, so the third pair
    // still arrives.
    reject.reject_call = 2;
    EXPECT_EQ(ParseText("a=1\nb=2\nc=3\n", &reject), 2);
    EXPECT_EQ(reject.count, 3);
}

TEST(IniReader, HandlerStopEndsReading) {
    Recorder r;
    r.stop_at_call = 5;
    EXPECT_EQ(ParseText("a=1\nb=2\nc=3\nd=4\ne=5\nf=6\ng=7\n", &r), 5);
    EXPECT_EQ(r.count, 5);

    Recorder earlier;
    earlier.stop_at_call = 3;
    EXPECT_EQ(ParseText("a=1\nbad\nb=2\nc=3\nd=4\n", &earlier), 2) << "an earlier error wins";
    EXPECT_EQ(earlier.count, 3);
}

TEST(IniReader, LongLineIsReadInPieces) {
    std::string text = "k=" + std::string(248, 'x') + "\nbad\n";
    Recorder r;
    // 199 characters, then the rest (which has no '=') as line 2; "bad" is line 3.
    EXPECT_EQ(ParseText(text, &r), 2);
    EXPECT_EQ(r.calls, "[]k=" + std::string(197, 'x') + "\n");

    std::string ok = "k=" + std::string(200, 'x') + "=y\nbad\n";
    Recorder r2;
    EXPECT_EQ(ParseText(ok, &r2), 3) << "the physical line 2 is counted as line 3";
}

TEST(IniReader, BinaryGarbageDoesNotCrash) {
    std::string text;
    // 37 is odd, so the bytes run through all 256 values before they repeat, zero bytes and line
    // ends included.
    for (int i = 0; i < 4000; i++) text += (char)((i * 37) & 0xFF);
    Recorder r;
    EXPECT_GE(ParseText(text, &r), 1);
}

class IniFiles : public ConfigDir {};

TEST_F(IniFiles, MissingFileGivesMinusOneWithoutCalls) {
    Recorder r;
    EXPECT_EQ(ini_parse("nope.ini", record, &r), -1);
    EXPECT_EQ(r.count, 0);
}

// Stores what _tr gives while the parser is running; the pair itself does not matter.
int check_translation_off(void *user, const char *, const char *, const char *) {
    *static_cast<std::string *>(user) = _tr("Load...");
    return 1;
}

TEST_F(IniFiles, TranslationIsOffWhileParsing) {
    Write("language/lang.xx", "Test\n:Load...\nLaden...\n");
    CONFIG_ReadLang(1);
    ASSERT_STREQ(_tr("Load..."), "Laden...");
    Write("a.ini", "k=v\n");
    std::string seen;
    EXPECT_EQ(CONFIG_IniParse("a.ini", check_translation_off, &seen), 0);
    EXPECT_EQ(seen, "Load...");
    EXPECT_STREQ(_tr("Load..."), "Laden...");
    // The failed open must restore the translation too, not just the normal end of a parse.
    EXPECT_EQ(CONFIG_IniParse("missing.ini", check_translation_off, &seen), -1);
    EXPECT_STREQ(_tr("Load..."), "Laden...");
    // The table is global and this fixture does not reset it, so later tests would see the
    // translation.
    CONFIG_ReadLang(0);
}

TEST(IniText, SmallRoutines) {
    char s[] = "  abc \t\r\n";
    // rstrip cuts s in place, which is why lskip below finds no trailing blanks either.
    EXPECT_STREQ(rstrip(s), "  abc");
    EXPECT_STREQ(lskip(s), "abc");
    EXPECT_STREQ(find_char_or_comment("ab;c=d", '='), "=d");
    EXPECT_STREQ(find_char_or_comment("ab ;c=d", '='), ";c=d");
    EXPECT_STREQ(find_char_or_comment("abc", 0), "");
    char hi[] = "x\xA0";
    EXPECT_STREQ(rstrip(hi), "x\xA0") << "bytes above 127 are not white space";
}
}  // namespace
