// The shipped translations against the texts the firmware marks for
// translation, and the string extraction tool that finds those texts.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/language.h"
#include "config_fixture.h"

namespace {
namespace fs = std::filesystem;

const fs::path source_dir = fs::path(TARVIX_SOURCE_DIR);

struct ToolRun {
    int status;
    std::string out;
};

// Runs the extraction tool; its diagnostics on stderr are kept apart.
ToolRun extract(const std::string &args, const fs::path &err_file = "/dev/null") {
    std::string cmd = "python3 '" + (source_dir / "tools" / "extract-strings").string() + "' " + args +
                      " 2>'" + err_file.string() + "'";
    ToolRun r{-1, ""};
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool have_python() {
    return std::system("python3 -c pass >/dev/null 2>&1") == 0;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// A language file line back into the text the program holds.
std::string unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 't')) {
            out += s[i + 1] == 'n' ? '\n' : '\t';
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

class LanguageStrings : public ConfigDir {
   protected:
    void SetUp() override {
        ConfigDir::SetUp();
        if (!have_python()) GTEST_SKIP() << "python3 is needed to run tools/extract-strings";
    }
    void TearDown() override {
        CONFIG_ReadLang(0);
        ConfigDir::TearDown();
    }
};

// Every language file shipped in the data directory, by file name.
std::vector<std::string> shipped_languages() {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(source_dir / "filesystem" / "zadu12" / "language"))
        if (e.path().filename().string().rfind("lang", 0) == 0) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ShippedLanguage : public LanguageStrings, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedLanguage, CoversEveryMarkedTextAndNoStaleOnes) {
    const fs::path file = source_dir / "filesystem" / "zadu12" / "language" / GetParam();
    ToolRun r =
        extract("--src '" + (source_dir / "src").string() + "' --collisions --check '" + file.string() + "'");
    EXPECT_EQ(r.status, 0) << "missing or stale translations, or texts sharing a hash:\n" << r.out;
    EXPECT_EQ(r.out, "");
}

TEST_P(ShippedLanguage, LoadsQuietlyAndTranslatesEveryMarkedText) {
    const std::string name = GetParam();
    fs::copy_file(source_dir / "filesystem" / "zadu12" / "language" / name, "language/" + name);
    CONFIG_ReadLang(1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Transmitter.language, 1);

    // The translations as the file gives them, keyed by the file's key text.
    std::map<std::string, std::string> file;
    std::vector<std::string> l = lines_of(Read("language/" + name));
    for (size_t i = 1; i + 1 < l.size(); i++) {
        if (l[i][0] == ':') {
            file[l[i].substr(1)] = l[i + 1];
            i++;
        }
    }

    ToolRun r = extract("--src '" + (source_dir / "src").string() + "'");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> keys = lines_of(r.out);
    ASSERT_GT(keys.size(), 100u) << r.out;
    for (const std::string &k : keys) {
        ASSERT_EQ(k[0], ':') << k;
        auto it = file.find(k.substr(1));
        if (it == file.end()) {
            ADD_FAILURE() << "no translation for " << k;
            continue;
        }
        // Through the real reader: the text as the program writes it must
        // find this very translation (escapes and hashing agree).
        EXPECT_EQ(std::string(_tr(unescape(k.substr(1)).c_str())), unescape(it->second)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguage, ::testing::ValuesIn(shipped_languages()),
                         [](const ::testing::TestParamInfo<std::string> &i) {
                             std::string n = i.param;
                             for (char &c : n)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return n;
                         });

TEST(ShippedLanguages, GermanFrenchSpanishAndRussianAreThere) {
    const std::vector<std::string> names = shipped_languages();
    for (const char *want : {"lang.de", "lang.es", "lang.fr", "lang.ru"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
}

TEST_F(LanguageStrings, ToolFindsMarkedLiteralsInSourceOrder) {
    Write("a.cpp",
          "// _tr(\"in a comment\")\n"
          "/* _tr(\"in a block\") */\n"
          "const char *_tr(const char *text);\n"
          "const char *a = _tr(\"Plain\");\n"
          "const char *b = _tr(on ? \"Yes\" : \"No\");\n"
          "const char *c = _tr(\"Two\\nlines\\tand a tab\");\n"
          "const char *d = _tr(\"Say \\\"hi\\\"\");\n"
          "const char *e = _tr(\"Jo\"\n    \"ined\");\n"
          "const char *t[] = {_tr_noop(\"Table\"), \"unmarked\"};\n"
          "const char *f = _tr(\"Plain\");\n"
          "const char *g = \"_tr(\\\"inside a string\\\")\";\n"
          "const char *h = _tr(\"\");\n"
          "char q = '\"'; const char *i = _tr(\"%d left\");\n"
          "const char *my_tr(const char *); const char *j = my_tr(\"other function\");\n");
    fs::create_directory("z");
    Write("z/late.h", "inline const char *late() { return _tr(\"Late\"); }\n");
    ToolRun r = extract("--src .");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              ":Plain\n:Yes\n:No\n:Two\\nlines\\tand a tab\n:Say \"hi\"\n:Joined\n:Table\n:%d left\n:Late\n");

    // The check against a language file: one text lacking, one entry the
    // sources no longer have, one translation with a different format.
    Write("lang.xx",
          "Test\n:Plain\nP\n:Yes\nJ\n:No\nN\n:Two\\nlines\\tand a tab\nZwei\\nZeilen\n:Say \"hi\"\nS\n"
          ":Joined\nV\n:Gone\nWeg\n:%d left\n%s frei\n:Late\nSpaet\n");
    r = extract("--src . --check lang.xx");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "format: line 17: :%d left -> %s frei\nmissing: :Table\nunused: line 14: :Gone\n");
}

TEST_F(LanguageStrings, ToolRefusesTextsALanguageFileCannotHold) {
    // A real backslash before "n" would read back from the file as a line
    // break, so no key line could ever match this text.
    Write("a.cpp", "const char *p = _tr(\"C:\\\\new\");\n");
    ToolRun r = extract("--src .", dir_ / "err.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(Read("err.txt").find("a.cpp:1"), std::string::npos) << Read("err.txt");
    Write("a.cpp", "const char *p = _tr(\"line\\r\");\n");
    EXPECT_EQ(extract("--src .").status, 2);
}
}  // namespace
