// The guides name files of the tree by path; a file moved or renamed without
// the guide must fail here instead of leaving a dead reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/emu_run.h"

namespace fs = std::filesystem;

namespace {
const fs::path root = fs::path(TARVIX_SOURCE_DIR);

std::string read(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Top-level directories and files a path of the tree can start with.
bool names_tree_path(const std::string &t) {
    static const char *const heads[] = {"src/",
                                        "tests/",
                                        "tools/",
                                        "scripts/",
                                        "bench/",
                                        "fuzz/",
                                        "assets/",
                                        "docs/",
                                        "cmake/",
                                        ".ci/",
                                        "filesystem/",
                                        "CMakeLists.txt",
                                        "CMakePresets.json",
                                        "README.md",
                                        "CONTRIBUTING.md",
                                        ".clang-format"};
    for (const char *h : heads)
        if (t.rfind(h, 0) == 0) return true;
    return false;
}

// Placeholders (`src/protocol/<name>.cpp`), globs and commands are not paths.
bool concrete(const std::string &t) {
    return t.find_first_of("<>*{} ") == std::string::npos;
}

struct Reference {
    std::string text;  // as written
    fs::path path;     // resolved in the tree
};

// Markdown link targets, resolved from the document's directory, and
// back-quoted paths of the tree, resolved from the root.
std::vector<Reference> references(const fs::path &doc) {
    const std::string text = read(doc);
    std::vector<Reference> refs;
    static const std::regex link(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
        const std::string target = (*it)[1];
        if (target.find("://") != std::string::npos) continue;
        refs.push_back({target, (doc.parent_path() / target).lexically_normal()});
    }
    static const std::regex quoted("`([^`\\n]+)`");
    for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
        std::string t = (*it)[1];
        if (!names_tree_path(t) || !concrete(t)) continue;
        refs.push_back({t, (root / t).lexically_normal()});
    }
    // Commands in indented code lines: the first word when it is a path of
    // the tree (scripts/fuzz 60, tools/monkey ...).
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) != 0) continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first.find('=') != std::string::npos) words >> first;  // VAR=value command
        if (names_tree_path(first) && concrete(first))
            refs.push_back({first, (root / first).lexically_normal()});
    }
    return refs;
}
}  // namespace

TEST(Guides, EveryPathTheyNameExists) {
    for (const char *name : {"docs/architecture.md", "CONTRIBUTING.md"}) {
        const fs::path doc = root / name;
        ASSERT_TRUE(fs::exists(doc)) << name;
        const std::vector<Reference> refs = references(doc);
        EXPECT_GT(refs.size(), 20u) << name << ": the guide should link to the files it describes";
        for (const Reference &r : refs) EXPECT_TRUE(fs::exists(r.path)) << name << " names " << r.text;
    }
}

TEST(Guides, ReaderFindsMissingPaths) {
    // The check itself must see a dead link and a dead back-quoted path.
    const fs::path dir = fs::temp_directory_path() / ("tarvix-docs-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path doc = dir / "guide.md";
    std::ofstream(doc) << "See [the mixer](../no/such/file.cpp) and `src/no_such_module.cpp`, "
                          "`src/protocol/<name>.cpp` is a placeholder.\n"
                          "    tools/no-such-tool --flag\n";
    std::set<std::string> missing;
    for (const Reference &r : references(doc))
        if (!fs::exists(r.path)) missing.insert(r.text);
    EXPECT_EQ(missing,
              (std::set<std::string>{"../no/such/file.cpp", "src/no_such_module.cpp", "tools/no-such-tool"}));
    fs::remove_all(dir);
}

TEST(Guides, ReadmePointsToBoth) {
    const std::string readme = read(root / "README.md");
    EXPECT_NE(readme.find("(docs/architecture.md)"), std::string::npos);
    EXPECT_NE(readme.find("(CONTRIBUTING.md)"), std::string::npos);
}

// The README's first script says it moves the throttle up two steps: run as
// written, it must do that and nothing else to the sticks.
TEST(Guides, ReadmeExampleScriptDoesWhatItSays) {
    if (!emurun::built()) GTEST_SKIP() << "emulator not built";
    const std::string readme = read(root / "README.md");
    const std::string head = "Example (`example.txt`):\n\n";
    const size_t at = readme.find(head);
    ASSERT_NE(at, std::string::npos);
    std::string script;
    std::istringstream block(readme.substr(at + head.size()));
    for (std::string line; std::getline(block, line) && line.rfind("    ", 0) == 0;)
        script += line.substr(4) + "\n";
    ASSERT_NE(script.find("throttle up two steps"), std::string::npos) << script;

    const fs::path dir = emurun::fresh_dir("tarvix-readme");
    emurun::copy_shipped_data(dir / "data");
    const emurun::EmuResult r = emurun::run_script(dir, script);
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t in = r.out.find("inputs:");
    ASSERT_NE(in, std::string::npos) << r.out;
    std::istringstream values(r.out.substr(in + 7));
    int stick[4];
    for (int &v : stick) values >> v;
    // Stick mode 2, as shipped: input 2 (LEFT_V) is the throttle, from the bottom.
    EXPECT_EQ(stick[1], -10000 + 2 * 2000) << r.out;
    EXPECT_EQ(stick[0], 0);
    EXPECT_EQ(stick[2], 0);
    EXPECT_EQ(stick[3], 0);
}

// Where the guides show a script with its arguments, they show all of them,
// as its own usage line (`# usage: scripts/NAME ARGS`) gives them.
TEST(Guides, ScriptArgumentsMatchTheirUsageLines) {
    const std::regex usage_line("^# usage: (scripts/[a-z-]+) ((\\[[^\\]]+\\] ?)+)");
    int compared = 0;
    for (const char *guide : {"README.md", "CONTRIBUTING.md"}) {
        const std::string text = read(root / guide);
        for (const auto &e : fs::directory_iterator(root / "scripts")) {
            std::istringstream in(read(e.path()));
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (!std::regex_search(line, m, usage_line)) continue;
                std::string args = m[2];
                while (!args.empty() && args.back() == ' ') args.pop_back();
                const std::regex shown("`" + m[1].str() + " (\\[[^`]*)`");
                for (auto it = std::sregex_iterator(text.begin(), text.end(), shown);
                     it != std::sregex_iterator(); ++it) {
                    EXPECT_EQ((*it)[1].str(), args) << guide << " shows " << m[1];
                    compared++;
                }
            }
        }
    }
    EXPECT_GT(compared, 0) << "no script invocation found to compare";
}
