/*
 * Loads small language files from the scratch directory and checks what _tr returns for their
 * keys. A file starts with its display name; after that a line beginning with ':' is a key and the
 * next line its translation. CONFIG_ReadLang picks a file by its 1-based position and replaces the
 * global table, and 0 goes back to English. The tests cover the hash and the escape handling on
 * their own first, then the lookup, and then the limits on keys, text and line length.
 */
#include <cstring>
#include <string>

#include "config/language.h"
#include "config_fixture.h"

namespace {
// The 32-bit FNV-1 hash is folded to 16 bits by xoring its halves. The empty text leaves the start
// value 0x811C9DC5, and 0x811C ^ 0x9DC5 = 0x1CD9.
TEST(LanguageHash, FoldedFnv1) {
    // Reference values computed independently of this code.
    struct {
        const char *text;
        u16 hash;
    } cases[] = {{"", 0x1CD9}, {"a", 0x5872}, {"Load...", 0x786E}, {"Touch target %d", 0x1A9B}};
    for (const auto &c : cases) EXPECT_EQ(fnv_16_str(c.text), c.hash) << c.text;
}

// fix_crlf works in place and returns the new length. A backslash with n or t becomes one
// character, a real CR or LF ends the text, and an unknown escape or a lone backslash at the end
// stays as it is.
TEST(LanguageEscapes, FixCrlf) {
    struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "plain"}, {"two\\nlines", "two\nlines"}, {"a\\tb", "a\tb"},       {"keep\\x", "keep\\x"},
        {"end\\", "end\\"}, {"cut\r\nrest", "cut"},        {"cut\nrest\\n", "cut"}, {"\\n\\n", "\n\n"}};
    for (const auto &c : cases) {
        char buf[64];
        strcpy(buf, c.in);
        EXPECT_EQ(fix_crlf(buf), (int)strlen(c.out)) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

class Language : public ConfigDir {
   protected:
    // The table and the language number outlive a test, so they are reset before the base class
    // leaves the directory.
    void TearDown() override {
        CONFIG_ReadLang(0);
        ConfigDir::TearDown();
    }
};

TEST_F(Language, LoadsPairsAndTranslates) {
    // The stray line follows a complete pair and has no ':', so it is skipped without disturbing
    // the next pair.
    Write("language/lang.de",
          "Deutsch\n:Load...\nLaden...\n:Touch target %d\nBeruehrungsziel %d\nstray line\n"
          ":Two words\nZwei\\nWorte\n");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Load..."), "Laden...");
    char buf[64];
    tfp_sprintf(buf, _tr("Touch target %d"), 3);
    EXPECT_STREQ(buf, "Beruehrungsziel 3");
    EXPECT_STREQ(_tr("Two words"), "Zwei\nWorte");
    EXPECT_STREQ(_tr("Untranslated"), "Untranslated");
    EXPECT_STREQ(_tr("Deutsch"), "Deutsch") << "the display name is no key";
}

TEST_F(Language, EnableLanguageSwitchesOffAndBack) {
    Write("language/lang.de", "Deutsch\n:Load...\nLaden...\n");
    CONFIG_ReadLang(1);
    CONFIG_EnableLanguage(0);
    EXPECT_STREQ(_tr("Load..."), "Load...");
    CONFIG_EnableLanguage(0);  // a second "off" must not lose the table
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Load..."), "Laden...");
}

TEST_F(Language, NumberPastTheLastFileLeavesEnglish) {
    Write("language/lang.de", "Deutsch\n:Load...\nLaden...\n");
    Write("language/lang.fr", "Francais\n:Load...\nCharger...\n");
    Write("language/other.txt", ":Load...\nX\n");
    // A value that is neither 0 nor a valid file, to show that the failed read itself sets the
    // number to 0.
    Transmitter.language = 7;
    // other.txt does not count as a language, so only two files exist and 3 is past the end.
    CONFIG_ReadLang(3);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Load..."), "Load...");
    CONFIG_ReadLang(2);
    EXPECT_EQ(Transmitter.language, 2);
    // Directory order is not fixed, so file 2 may be either language; the check only asks for some
    // translation.
    EXPECT_NE(std::string(_tr("Load...")), "Load...");
}

TEST_F(Language, MissingDirectoryLeavesEnglish) {
    std::filesystem::remove_all("language");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 0);
    EXPECT_STREQ(_tr("Load..."), "Load...");
}

TEST_F(Language, FullTableStopsAtThe430thKey) {
    std::string text = "Big\n";
    for (int i = 1; i <= 500; i++) text += ":key" + std::to_string(i) + "\nval" + std::to_string(i) + "\n";
    Write("language/lang.big", text);
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr("key1"), "val1");
    EXPECT_STREQ(_tr("key429"), "val429");
    // The table has room for 429 usable keys: the 430th is the one that is reported, and reading
    // stops there with what was loaded kept.
    EXPECT_STREQ(_tr("key430"), "key430");
    EXPECT_EQ(Console(), "Only 430 strings are supported aborting @ :key430\n");
    EXPECT_EQ(Transmitter.language, 1);
}

TEST_F(Language, FullTextStoreKeepsWhatFits) {
    std::string text = "Long\n";
    std::string body(250, 'x');
    for (int i = 1; i <= 100; i++) text += ":k" + std::to_string(i) + "\n" + body + std::to_string(i) + "\n";
    Write("language/lang.long", text);
    CONFIG_ReadLang(1);
    // Each translation takes 252 or 253 bytes with its end byte: count how
    // many fit into the store.
    int fit = 0;
    // Keys 1 to 9 need 250 + 1 + 1 = 252 bytes and keys 10 to 99 need 253. The loop adds them up
    // as long as the sum stays within LANG_STRINGS_SIZE.
    for (int used = 0, i = 1;; i++) {
        const int size = 250 + (int)std::to_string(i).size() + 1;
        if (used + size > LANG_STRINGS_SIZE) break;
        used += size;
        fit = i;
    }
    // Makes sure the text really overfills the store; otherwise the message expected below could
    // not appear.
    ASSERT_LT(fit, 100);
    const std::string last = std::to_string(fit), first_out = std::to_string(fit + 1);
    EXPECT_EQ(std::string(_tr(("k" + last).c_str())), body + last);
    EXPECT_STREQ(_tr(("k" + first_out).c_str()), ("k" + first_out).c_str());
    EXPECT_EQ(Console(), "Out of space processing " + body + first_out + "\n");
}

TEST_F(Language, OverlongLinesDoNotBecomeKeys) {
    std::string longline(400, 'y');
    longline[320] = ':';
    Write("language/lang.x", "X\n:Load...\n" + longline + "\n:Save\nSichern\n");
    CONFIG_ReadLang(1);
    // Only 299 characters of the line are kept. The ':' at index 320 lies in the part cut off, and
    // the pair after it must still load.
    EXPECT_EQ(std::string(_tr("Load...")), longline.substr(0, 299));
    EXPECT_STREQ(_tr("Save"), "Sichern");
}
}  // namespace
