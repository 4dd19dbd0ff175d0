// tools/include-cycles: the firmware's modules include one another in
// layers, never round in a circle; and the checker itself finds a circle
// (direct, long, through a folder-relative include) in a small tree, while
// a layered tree and a file including its own header pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/emu_run.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // path, text

void write_tree(const fs::path &root, const Files &files) {
    for (const auto &[path, text] : files) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
}

}  // namespace

TEST(IncludeCycles, FirmwareSourcesHaveNone) {
    TOOLRUN_NEED_PYTHON();
    const auto r = toolrun::tool("include-cycles", toolrun::quote(fs::path(TARVIX_SOURCE_DIR) / "src"), true);
    EXPECT_EQ(r.status, 0) << "a lower layer includes a higher one:\n" << r.out;
    EXPECT_EQ(r.out, "");
}

TEST(IncludeCycles, SmallTrees) {
    TOOLRUN_NEED_PYTHON();
    struct Case {
        const char *what;
        Files files;
        int status;
        const char *first_line;  // of the output; "" for none
    } cases[] = {
        {"layered: the source includes its own header and the lower one",
         {{"a.h", "#include \"b.h\"\n"},
          {"a.cpp", "#include \"a.h\"\n#include \"b.h\"\n"},
          {"b.h", "#include <cstdio>\n"},
          {"b.cpp", "#include \"b.h\"\n"}},
         0,
         ""},
        {"two modules through their sources",
         {{"a.h", ""},
          {"a.cpp", "#include \"a.h\"\n#include \"b.h\"\n"},
          {"b.h", ""},
          {"b.cpp", "  # include \"a.h\"\n"}},
         1,
         "circle: a -> b -> a"},
        {"three modules, one include in a folder and relative to it",
         {{"x/a.h", ""},
          {"x/a.cpp", "#include \"b.h\"\n"},
          {"x/b.h", ""},
          {"x/b.cpp", "#include \"../c.h\"\n"},
          {"c.h", ""},
          {"c.cpp", "#include \"x/a.h\"\n"},
          {"d.cpp", "#include \"c.h\"\n"}},
         1,
         "circle: c -> x/a -> x/b -> c"},
        {"an include of a file outside the tree is no dependency",
         {{"a.cpp", "#include \"gtest/gtest.h\"\n"}, {"gtest.h", "#include \"a.h\"\n"}, {"a.h", ""}},
         0,
         ""},
    };
    for (const Case &c : cases) {
        const fs::path dir = emurun::fresh_dir("tarvix-include-cycles");
        write_tree(dir, c.files);
        const auto r = toolrun::tool("include-cycles", toolrun::quote(dir), true);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line) << c.what << "\n" << r.out;
        fs::remove_all(dir);
    }
}
