// The shipped media: regenerating gives the committed bytes, every picture the
// pages draw exists at its size and form, every font respects the format's
// limits and covers its ranges, and the display style names only what exists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen.h"

namespace {
namespace fs = std::filesystem;

// Root of the committed data tree. Its media and modelico folders are what fresh output is
// compared with, and pictures and fonts are loaded relative to it.
std::string data_dir() {
    return screen::source_dir() + "/filesystem/zadu12";
}

// A file that cannot be opened gives an empty vector instead of an error. A missing committed file
// therefore shows up as a mismatch against a non-empty generated one, and a missing font fails the
// first check in parse_font.
std::vector<u8> slurp(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Compares in both directions: each generated file must equal its committed twin, and each
// committed .bmp or .fon must have been generated. The first direction alone would miss a picture
// the generator no longer makes.
TEST(Media, RegeneratingGivesTheCommittedFiles) {
    // The process id keeps test processes running at the same time out of each other's output.
    fs::path out = fs::temp_directory_path() / ("tarvix-media-" + std::to_string(getpid()));
    // Leftovers under a reused process id would otherwise be compared and counted as fresh output.
    fs::remove_all(out);
    // The generator takes the output directory and a separate path for the logo include. Both are
    // quoted so that spaces in them survive the shell.
    std::string cmd = std::string("\"") + TARVIX_MEDIA_GEN + "\" \"" + out.string() + "\" \"" +
                      (out / "usb_logo.inc").string() + "\" 2>/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    int files = 0;
    for (const char *sub : {"media", "modelico"}) {
        for (const auto &e : fs::directory_iterator(out / sub)) {
            fs::path committed = fs::path(data_dir()) / sub / e.path().filename();
            // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors; the
            // message names the file instead.
            EXPECT_TRUE(slurp(e.path()) == slurp(committed))
                << committed << " differs from a fresh generation";
            files++;
        }
        // Nothing stale: every committed picture and font comes from the generator.
        for (const auto &e : fs::directory_iterator(fs::path(data_dir()) / sub)) {
            std::string ext = e.path().extension().string();
            // Files with other extensions, such as config.ini, may exist without a generated
            // counterpart.
            if (ext == ".bmp" || ext == ".fon") {
                EXPECT_TRUE(fs::exists(out / sub / e.path().filename())) << e.path() << " is not generated";
            }
        }
    }
    // The first loop checks only what was generated, so a short output needs its own guard. The
    // files named by the tests below already come to 45: 31 pictures, 4 toggle strips, the splash
    // and 9 fonts.
    EXPECT_GT(files, 40);
    // The logo is compiled from the source tree, not loaded from the data directory, so the loop
    // above does not reach it.
    EXPECT_TRUE(slurp(out / "usb_logo.inc") ==
                slurp(screen::source_dir() + "/src/screen/480x272x16/usb_logo.inc"));
    fs::remove_all(out);
}

// Changes the current directory for one scope, because the LCD and font calls use relative paths
// such as media/exit.bmp. The destructor restores it even when a failed ASSERT returns early. The
// old path is captured by the member initialiser, before the constructor body changes directory.
struct InDataDir {
    fs::path old = fs::current_path();
    InDataDir() { fs::current_path(data_dir()); }
    ~InDataDir() { fs::current_path(old); }
};

TEST(Media, PicturesHaveTheSizesAndFormsThePagesUse) {
    struct Pic {
        const char *file;
        u16 w, h;
        bool transparent;
    };
    const Pic pics[] = {
        {"media/backgrnd.bmp", 480, 272, false}, {"media/btn_menu.bmp", 440, 48, true},
        {"media/btn96_24.bmp", 96, 48, true},    {"media/btn48_24.bmp", 48, 48, true},
        {"media/btn96_16.bmp", 96, 32, true},    {"media/btn64_16.bmp", 64, 32, true},
        {"media/btn48_16.bmp", 48, 32, true},    {"media/btn32_16.bmp", 32, 32, true},
        {"media/spin192.bmp", 192, 16, true},    {"media/spin96.bmp", 96, 16, true},
        {"media/spin64.bmp", 64, 16, true},      {"media/spin32.bmp", 32, 16, true},
        {"media/spinp96.bmp", 96, 16, true},     {"media/spinp64.bmp", 64, 16, true},
        {"media/spinp32.bmp", 32, 16, true},     {"media/arrows16.bmp", 64, 32, true},
        {"media/exit.bmp", 32, 62, true},        {"media/options.bmp", 32, 62, true},
        {"media/prevpage.bmp", 32, 62, true},    {"media/nextpage.bmp", 32, 62, true},
        {"media/chansico.bmp", 32, 62, true},    {"media/modelico.bmp", 32, 62, true},
        {"media/orderico.bmp", 32, 62, true},    {"media/lay_add.bmp", 32, 62, true},
        {"media/lay_cfg.bmp", 32, 62, true},     {"media/bat.bmp", 48, 22, true},
        {"media/txpower.bmp", 384, 24, true},    {"media/noicon.bmp", 96, 96, true},
        {"modelico/heli.bmp", 96, 96, true},     {"modelico/plane.bmp", 96, 96, true},
        {"modelico/multi.bmp", 96, 96, true},
    };
    InDataDir here;
    CONSOLE_CaptureBegin();
    for (const Pic &p : pics) {
        u16 w = 0, h = 0;
        // A fatal check, since the sizes mean nothing if the header could not be read.
        ASSERT_EQ(LCD_ImageDimensions(p.file, &w, &h), 1) << p.file;
        EXPECT_EQ(w, p.w) << p.file;
        EXPECT_EQ(h, p.h) << p.file;
        EXPECT_EQ(LCD_ImageIsTransparent(p.file), p.transparent) << p.file;
        // Drawn for its error messages only: no pixels are compared, but text on the console fails
        // the check at the end.
        LCD_DrawImageFromFile(0, 0, p.file);
    }
    // Toggle strips: 32 x 31 icons side by side; the first icon of the first
    // strip stands for "no icon".
    for (const char *t :
         {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp", "media/toggle3.bmp"}) {
        u16 w = 0, h = 0;
        ASSERT_EQ(LCD_ImageDimensions(t, &w, &h), 1) << t;
        EXPECT_EQ(h, 31) << t;
        // The width must be a whole number of 32-pixel icons. With the 8 to 64 icons required
        // below, a strip is 256 to 2048 pixels wide.
        EXPECT_EQ(w % 32, 0) << t;
        EXPECT_GE(w / 32, 8) << t;
        EXPECT_LE(w / 32, 64) << t;
        LCD_DrawImageFromFile(0, 0, t);
    }
    u16 w, h;
    ASSERT_EQ(LCD_ImageDimensions("media/splash.bmp", &w, &h), 1);
    EXPECT_LT(w, 470);
    EXPECT_LE(h, 251);
    LCD_DrawImageFromFile(0, 0, "media/splash.bmp");
    CONSOLE_CaptureEnd();
    // The captured text stays readable after the capture has ended.
    EXPECT_STREQ(CONSOLE_Captured(), "");
}

// Reads a font file the way the format defines it.
struct FontFile {
    int height = 0;
    // First and last code point, both inclusive.
    std::vector<std::pair<unsigned, unsigned>> ranges;
    // Glyph i occupies the bytes from offsets[i] up to, but not including, offsets[i + 1], so
    // there is one more entry than there are glyphs.
    std::vector<u32> offsets;
    size_t size = 0;
};
// Reads the height byte, then little-endian 16-bit range pairs up to a 0, 0 pair, then 24-bit
// little-endian offsets. Returns false if the data ends early, in which case f may be partly
// filled. Glyph bytes are not examined here.
bool parse_font(const std::vector<u8> &b, FontFile *f) {
    if (b.empty()) return false;
    f->height = b[0];
    size_t pos = 1;
    for (;;) {
        if (pos + 4 > b.size()) return false;
        unsigned first = b[pos] | b[pos + 1] << 8, last = b[pos + 2] | b[pos + 3] << 8;
        pos += 4;
        if (first == 0 && last == 0) break;
        f->ranges.push_back({first, last});
    }
    // Starts at 1 for the closing offset. The three shipped ranges hold 95 + 224 + 96 = 415
    // glyphs, giving 416 offsets; the tables then take 1 + 4 * 4 + 3 * 416 = 1265 bytes.
    size_t n = 1;
    for (auto r : f->ranges) n += r.second - r.first + 1;
    for (size_t i = 0; i < n; i++, pos += 3) {
        if (pos + 3 > b.size()) return false;
        f->offsets.push_back(b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16);
    }
    f->size = b.size();
    return true;
}

TEST(Media, FontsFitTheFormatAndCoverTheirScripts) {
    const std::map<std::string, int> heights = {{"micro", 9},    {"tiny", 12},  {"small", 13},
                                                {"default", 14}, {"bold", 14},  {"narrow", 14},
                                                {"medium", 17},  {"title", 18}, {"bigbox", 23}};
    // Printable ASCII, Latin-1 Supplement with Latin Extended-A, and the first 96 code points of
    // the Cyrillic block.
    const std::vector<std::pair<unsigned, unsigned>> want_ranges = {{32, 126}, {160, 383}, {0x400, 0x45F}};
    for (const auto &[name, height] : heights) {
        SCOPED_TRACE(name);
        FontFile f;
        // Fatal, because offsets.back() below needs a completed parse.
        ASSERT_TRUE(parse_font(slurp(data_dir() + "/media/" + name + ".fon"), &f));
        EXPECT_EQ(f.height, height);
        // The font loader rejects a table of 21 ranges.
        EXPECT_LE(f.ranges.size(), 20u);
        EXPECT_EQ(f.ranges, want_ranges);
        // Bytes per glyph column, rounded up: height 9 needs 2, heights 17 and 23 need 3.
        int b = (f.height - 1) / 8 + 1;
        for (size_t i = 0; i + 1 < f.offsets.size(); i++) {
            // Unsigned, so a falling pair of offsets would wrap to a huge length; the ASSERT on
            // the next line stops there.
            u32 len = f.offsets[i + 1] - f.offsets[i];
            ASSERT_GE(f.offsets[i + 1], f.offsets[i]);
            EXPECT_GT(len, 0u) << "glyph " << i << " empty";
            // At 3 bytes a column this allows 26 columns (78 bytes), at 2 bytes 40 columns.
            EXPECT_LE(len, 80u) << "glyph " << i << " larger than the glyph buffer";
            EXPECT_EQ(len % (u32)b, 0u) << "glyph " << i;
        }
        // Offsets count from the start of the file, so the closing one must equal its length: no
        // glyph data cut off and no bytes left over.
        EXPECT_EQ(f.offsets.back(), f.size);
    }
}

TEST(Media, ShippedFontsMeasureSensibly) {
    InDataDir here;
    // Starts from an empty name registry, so names used by earlier tests take up no slots.
    FONT_Reset();
    CONSOLE_CaptureBegin();
    u8 def = FONT_GetFromString("default"), big = FONT_GetFromString("bigbox");
    LCD_SetFont(def);
    u16 wi, wm, h;
    LCD_GetCharDimensions('i', &wi, &h);
    LCD_GetCharDimensions('M', &wm, &h);
    EXPECT_EQ(h, 14);
    EXPECT_LT(wi, wm);
    EXPECT_GE(wi, 1);
    u16 w1, w2;
    LCD_SetFont(big);
    // Digits share one width, so changing numbers do not jump about.
    LCD_GetCharDimensions('0', &w1, &h);
    for (char c = '1'; c <= '9'; c++) {
        LCD_GetCharDimensions((u32)c, &w2, &h);
        EXPECT_EQ(w2, w1) << c;
    }
    // Deselects the font before the registry is cleared.
    LCD_SetFont(0);
    CONSOLE_CaptureEnd();
    EXPECT_STREQ(CONSOLE_Captured(), "");
    FONT_Reset();
}

// The display style: every section and key is one the style reader knows, all
// 21 text roles are styled, colours are RRGGBB, fonts exist.
TEST(Media, DisplayStyleIsCompleteAndConsistent) {
    const std::set<std::string> roles = {
        "default",     "modelname",  "title",     "bigbox",       "smallbox", "battery",   "batt_alarm",
        "tiny",        "micro",      "bold",      "narrow",       "small",    "bigboxneg", "smallboxneg",
        "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section",  "textsel",   "button"};
    // Allowed keys by kind of section. The font sections of the separate roles share the one
    // "font" entry.
    const std::map<std::string, std::set<std::string>> keys = {
        {"font", {"font", "font_color", "bg_color", "outline_color", "box_type"}},
        {"general",
         {"bat_icon", "header_time", "header_height", "header_widget_height", "line_height", "line_space"}},
        {"select", {"width", "color"}},
        {"keyboard", {"font", "bg_key1", "fg_key1", "bg_key2", "fg_key2", "bg_key3", "fg_key3", "bg_color"}},
        {"listbox", {"font", "bg_color", "fg_color", "bg_select", "fg_select"}},
        {"scrollbar", {"bg_color", "fg_color"}},
        {"xygraph", {"bg_color", "fg_color", "axis_color", "grid_color", "point_color", "outline_color"}},
        {"bargraph",
         {"transparent", "fg_color", "bg_color", "fg_color_pos", "fg_color_neg", "fg_color_zero",
          "outline_color"}},
        {"trim",
         {"transparent", "fg_color", "bg_color", "fg_color_pos", "fg_color_neg", "fg_color_zero",
          "outline_color"}},
    };
    std::ifstream in(data_dir() + "/media/config.ini");
    ASSERT_TRUE(in.good());
    std::string line, section, kind;
    std::set<std::string> seen_roles, font_names;
    int lineno = 0;
    // Strips both ends, including the carriage return that getline leaves on CRLF lines. The cast
    // matters because isspace is undefined for negative char values.
    auto trim = [](std::string s) {
        while (!s.empty() && isspace((unsigned char)s.back())) s.pop_back();
        size_t i = 0;
        while (i < s.size() && isspace((unsigned char)s[i])) i++;
        return s.substr(i);
    };
    while (std::getline(in, line)) {
        lineno++;
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        SCOPED_TRACE("line " + std::to_string(lineno) + ": " + line);
        ASSERT_LT(line.size(), 199u);
        if (line[0] == '[') {
            ASSERT_EQ(line.back(), ']');
            section = line.substr(1, line.size() - 2);
            if (section.rfind("font", 0) == 0) {
                // The role starts at index 5, after "font" and one separator character, so six
                // characters is the shortest name with a non-empty role. A bare "font" would make
                // substr throw.
                ASSERT_GE(section.size(), 6u);
                std::string role = section.substr(5);
                EXPECT_TRUE(roles.count(role)) << role;
                // insert reports false in second when the role was already there.
                EXPECT_TRUE(seen_roles.insert(role).second) << "role styled twice: " << role;
                kind = "font";
            } else {
                kind = section;
                EXPECT_TRUE(keys.count(kind)) << section;
            }
            continue;
        }
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos);
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        // Also catches a key placed before the first section, where kind is still empty. Without
        // this stop, keys.at would throw.
        ASSERT_TRUE(keys.count(kind));
        EXPECT_TRUE(keys.at(kind).count(key)) << key;
        // An exact match, so font_color falls through to the colour branch.
        if (key == "font") {
            font_names.insert(value);
            EXPECT_TRUE(fs::exists(data_dir() + "/media/" + value + ".fon")) << value;
            // The registry cuts names to 8 characters, so a longer one would not lead to its file.
            EXPECT_LE(value.size(), 8u);
        } else if (key.find("color") != std::string::npos || key.rfind("fg_", 0) == 0 ||
                   key.rfind("bg_", 0) == 0) {
            // Exactly six hex digits. The prefix tests above bring in names without "color", such
            // as bg_key1 and fg_select.
            EXPECT_EQ(value.size(), 6u);
            EXPECT_EQ(value.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
        } else if (key == "box_type") {
            EXPECT_TRUE(value == "none" || value == "center" || value == "fill" || value == "outline");
        } else {
            // The remaining keys, such as line_height and transparent, take decimal digits only; a
            // sign or a unit fails.
            EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos);
        }
    }
    // Unknown roles were reported in the loop; equality here also catches a role that was never
    // styled.
    EXPECT_EQ(seen_roles, roles);
    EXPECT_LE(font_names.size(), 10u);  // the font registry holds ten names
}

}  // namespace
