/*
 * Fills the global Display record from an INI style file. CONFIG_ReadDisplay clears the record,
 * sets two defaults and runs the INI reader, which calls display_handler for each name/value pair.
 * The handler sends font sections to read_font, flags to set_flag, the two bar sections to
 * read_bar, and looks the rest up in tables that pair a section and key with the address of a
 * Display field. Later lines overwrite earlier ones, so order within the file matters.
 */
#include "config/display.h"

#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/values.h"
#include "target.h"

namespace {
// Indexed by FontRole: the position of a name is the role it configures, so the order has to
// follow the enumeration.
constexpr const char *FONT_VAL[LAST_FONT] = {
    "default",     "modelname",  "title",     "bigbox",       "smallbox", "battery",   "batt_alarm",
    "tiny",        "micro",      "bold",      "narrow",       "small",    "bigboxneg", "smallboxneg",
    "dialogtitle", "dialogbody", "normalbox", "normalboxneg", "section",  "textsel",   "button"};
constexpr const char *BOX_TYPES[] = {"none", "center", "fill", "outline"};
// Parallel to BOX_TYPES: "outline" is entry 3 and selects LABEL_BOX. The other label styles cannot
// be chosen from the file.
constexpr u8 BOX_STYLES[] = {LABEL_NO_BOX, LABEL_CENTER, LABEL_FILL, LABEL_BOX};

// Tells store both how to parse the text and how many bytes to write.
enum Kind : u8 { K_COLOR, K_FONT8, K_FONT16, K_U8 };
struct StyleKey {
    const char *section;  // prefix of the section name
    const char *key;
    // Untyped, so the compiler cannot check it against kind. A two-byte kind on a u8 field would
    // overwrite its neighbour.
    void *field;
    Kind kind;
};

const StyleKey style_keys[] = {
    {"general", "header_height", &Display.metrics.header_height, K_U8},
    {"general", "header_widget_height", &Display.metrics.header_widget_height, K_U8},
    {"general", "line_height", &Display.metrics.line_height, K_U8},
    {"general", "line_space", &Display.metrics.line_space, K_U8},
    {"select", "width", &Display.select_width, K_U8},
    {"select", "color", &Display.select_color, K_COLOR},
    {"keyboard", "font", &Display.keyboard.font, K_FONT8},
    {"keyboard", "bg_key1", &Display.keyboard.bg_key1, K_COLOR},
    {"keyboard", "fg_key1", &Display.keyboard.fg_key1, K_COLOR},
    {"keyboard", "bg_key2", &Display.keyboard.bg_key2, K_COLOR},
    {"keyboard", "fg_key2", &Display.keyboard.fg_key2, K_COLOR},
    {"keyboard", "bg_key3", &Display.keyboard.bg_key3, K_COLOR},
    {"keyboard", "fg_key3", &Display.keyboard.fg_key3, K_COLOR},
    {"keyboard", "bg_color", &Display.keyboard.fill_color, K_COLOR},
    {"listbox", "font", &Display.listbox.font, K_FONT16},
    {"listbox", "bg_color", &Display.listbox.bg_color, K_COLOR},
    {"listbox", "fg_color", &Display.listbox.fg_color, K_COLOR},
    {"listbox", "bg_select", &Display.listbox.bg_select, K_COLOR},
    {"listbox", "fg_select", &Display.listbox.fg_select, K_COLOR},
    {"scrollbar", "bg_color", &Display.scrollbar.bg_color, K_COLOR},
    {"scrollbar", "fg_color", &Display.scrollbar.fg_color, K_COLOR},
};
// xygraph is an exact section name, unlike the prefixes above.
const StyleKey xygraph_keys[] = {
    {"xygraph", "bg_color", &Display.xygraph.bg_color, K_COLOR},
    {"xygraph", "fg_color", &Display.xygraph.fg_color, K_COLOR},
    {"xygraph", "axis_color", &Display.xygraph.axis_color, K_COLOR},
    {"xygraph", "grid_color", &Display.xygraph.grid_color, K_COLOR},
    {"xygraph", "point_color", &Display.xygraph.point_color, K_COLOR},
    {"xygraph", "outline_color", &Display.xygraph.outline_color, K_COLOR},
};

// A non-zero number sets the bit and zero clears it; the other flags keep their state.
void set_flag(u8 flag, const char *value) {
    if (CONFIG_ParseInt(value)) {
        Display.flags |= flag;
    } else {
        Display.flags &= (u8)~flag;
    }
}

void store(const StyleKey &k, const char *value) {
    switch (k.kind) {
        case K_COLOR:
            *(u16 *)k.field = CONFIG_ParseColor(value);
            break;
        case K_FONT8:
            *(u8 *)k.field = FONT_GetFromString(value);
            break;
        case K_FONT16:
            *(u16 *)k.field = FONT_GetFromString(value);
            break;
        case K_U8:
            *(u8 *)k.field = (u8)CONFIG_ParseInt(value);
            break;
    }
}

// Expects "font", one separator character and a role name: "font-title" gives role 2. A bad
// section name returns 0, which the INI reader counts as an error while it goes on reading. An
// unknown key inside a good section is ignored.
int read_font(const char *section, const char *name, const char *value) {
    // The test of section[4] keeps section + 5 from pointing past the terminator when the name is
    // just "font".
    int role = section[4] ? CONFIG_FindName(FONT_VAL, LAST_FONT, section + 5) : -1;
    if (strlen(section) < 6 || role < 0) {
        tfp_printf("Couldn't parse font: %s\n", section);
        return 0;
    }
    struct LabelDesc *desc = &Display.font[role];
    if (strcasecmp(name, "font") == 0) {
        desc->font = FONT_GetFromString(value);
    } else if (strcasecmp(name, "font_color") == 0) {
        desc->font_color = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "bg_color") == 0) {
        desc->fill_color = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "outline_color") == 0) {
        desc->outline_color = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "box_type") == 0) {
        int idx = CONFIG_FindName(BOX_TYPES, 4, value);
        // An unknown box type leaves the style as it was.
        if (idx >= 0) desc->style = BOX_STYLES[idx];
    }
    return 1;
}

// Returns true for unknown keys too, so they pass without a message or an error.
bool read_bar(struct disp_bargraph *bar, u8 flag, const char *name, const char *value) {
    if (strcasecmp(name, "transparent") == 0) {
        set_flag(flag, value);
    } else if (strcasecmp(name, "fg_color") == 0) {
        // Sets all three shades at once, so a specific key such as fg_color_neg only has effect
        // when it comes after fg_color.
        bar->fg_color_pos = bar->fg_color_neg = bar->fg_color_zero = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "bg_color") == 0) {
        bar->bg_color = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "fg_color_pos") == 0) {
        bar->fg_color_pos = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "fg_color_neg") == 0) {
        bar->fg_color_neg = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "fg_color_zero") == 0) {
        bar->fg_color_zero = CONFIG_ParseColor(value);
    } else if (strcasecmp(name, "outline_color") == 0) {
        bar->outline_color = CONFIG_ParseColor(value);
    }
    return true;
}

// Returns 1 for accepted pairs and 0 only through read_font.
int display_handler(void *user, const char *section, const char *name, const char *value) {
    (void)user;
    if (strncasecmp(section, "font", 4) == 0) return read_font(section, name, value);
    if (strncasecmp(section, "general", 7) == 0) {
        if (strcasecmp(name, "bat_icon") == 0) {
            set_flag(SHOW_BAT_ICON, value);
            return 1;
        }
        if (strcasecmp(name, "header_time") == 0) {
            set_flag(SHOW_TIME, value);
            return 1;
        }
    }
    // Comparing just the length of the table's name makes it a prefix match: "listbox2" is handled
    // like "listbox". The first matching entry wins.
    for (const StyleKey &k : style_keys) {
        if (strncasecmp(section, k.section, strlen(k.section)) == 0 && strcasecmp(name, k.key) == 0) {
            store(k, value);
            return 1;
        }
    }
    for (const StyleKey &k : xygraph_keys) {
        if (strcasecmp(section, k.section) == 0 && strcasecmp(name, k.key) == 0) {
            store(k, value);
            return 1;
        }
    }
    if (strcasecmp(section, "bargraph") == 0)
        return read_bar(&Display.bargraph, BAR_TRANSPARENT, name, value);
    if (strcasecmp(section, "trim") == 0) return read_bar(&Display.trim, TRIM_TRANSPARENT, name, value);
    tfp_printf("Could not handle [%s] %s=%s\n", section, name, value);
    // An unknown key is reported but still accepted, so it does not turn the result of the read
    // into an error.
    return 1;
}
}  // namespace

u16 CONFIG_ParseColor(const char *value) {
    u32 rgb = CONFIG_ParseHex(value);
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF8040 gives 0xF800 | 0x0400 |
    // 0x0008 = 0xFC08.
    return (u16)(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

u8 CONFIG_ReadDisplay() {
    // The choice of file is made on the first call and kept, so a mymedia file added later is not
    // noticed while the program runs.
    static bool checked = false;
    static const char *file = "media/config.ini";
    // Whatever the file does not mention ends up zero, also on a repeated call. The defaults must
    // follow this clear and precede the parse, so that the file can override them.
    memset(&Display, 0, sizeof(Display));
    Display.font[DEFAULT_FONT].font = 7;
    Display.font[DEFAULT_FONT].font_color = 0xFFFF;
    if (!checked) {
        checked = true;
        if (fexists("mymedia/config.ini")) file = "mymedia/config.ini";
    }
    // The cast turns the reader's -1 for a file that cannot be opened into 255.
    return (u8)CONFIG_IniParse(file, display_handler, nullptr);
}
