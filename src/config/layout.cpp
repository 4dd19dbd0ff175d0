#include "config/layout.h"

#include <cstring>
#include <strings.h>

#include "config/ini.h"
#include "config/values.h"
#include "target.h"
#include "inputs.h"
#include "rtc_text.h"
#include "telemetry.h"
#include "timer.h"

namespace {
// File keys of the element types (never translated).
constexpr const char *ELEM_KEYS[ELEM_LAST] = {"Small-box", "Big-box", "Toggle",  "Bargraph", "V-trim",
                                              "H-trim",    "Model",   "Battery", "TxPower"};
constexpr const char SECTION_480[] = "gui-480x272";
constexpr const char SECTION_320[] = "gui-320x240";
constexpr int NUM_CLOCK_BOXES = 2;
constexpr int NUM_TELEM_BOXES = 58;
constexpr int BOX_TIMER = 3;
constexpr int BOX_TELEM = 7;
constexpr int BOX_SOURCE = 65;

// The section that supplied the elements: 2 for 480x272, 1 for 320x240. It outlives a file, which
// is why the 320 branch also tests element 0: after a clear, a leftover 2 blocks nothing.
u8 seen_res;

int free_elem() {
    int i = 0;
    while (i < NUM_ELEMS && ELEM_USED(&Model.pagecfg2.elem[i])) i++;
    // NUM_ELEMS means the table is full. ELEM_USED looks at x and y alone, so a slot at 0,0 counts
    // as free whatever its type.
    return i;
}

void read_quickpage(const char *section, const char *name, const char *value) {
    // Takes the one character after "quickpage": '1' gives slot 0, and a missing digit gives a
    // negative slot that is refused below.
    int slot = name[9] - '1';
    if (slot < 0 || slot >= NUM_QUICKPAGES) {
        tfp_printf("%s: Only %d quickpages are supported\n", section, NUM_QUICKPAGES);
        return;
    }
    int pages = PAGE_GetNumPages();
    for (int i = 0; i < pages; i++) {
        const char *page = PAGE_GetName(i);
        if (page && mapstrcasecmp(page, value) == 0) {
            Model.pagecfg2.quickpage[slot] = (u8)i;
            return;
        }
    }
    tfp_printf("%s: Unknown page '%s' for quickpage%d\n", section, value, slot + 1);
}

// Packs clocks, timers, telemetry items and mixer sources into one byte, trying them in that
// order; 0 means no match. Telemetry item 1 becomes 7 and item 58 becomes 64, just below
// BOX_SOURCE.
u8 box_source(const char *section, const char *value) {
    char buf[32];
    for (int i = 0; i < NUM_CLOCK_BOXES; i++) {
        buf[0] = '\0';
        if (mapstrcasecmp(RTC_Name(buf, i), value) == 0) return (u8)(1 + i);
    }
    for (int i = 0; i < NUM_TIMERS; i++) {
        buf[0] = '\0';
        if (mapstrcasecmp(TIMER_Name(buf, i), value) == 0) return (u8)(BOX_TIMER + i);
    }
    for (int i = 1; i <= NUM_TELEM_BOXES; i++) {
        buf[0] = '\0';
        const char *name = TELEMETRY_Name(buf, i);
        if (name && name[0] && mapstrcasecmp(name, value) == 0) return (u8)(BOX_TELEM - 1 + i);
    }
    u8 src = CONFIG_GetSource(section, value);
    // Plain inputs are refused. Other sources are stored 33 higher, so source 32 becomes 65;
    // box_source_name takes the 33 off again.
    return src >= NUM_TX_INPUTS + 1 && src <= NUM_SOURCES ? (u8)(src + 33) : 0;
}

const char *box_source_name(char *buf, u8 src) {
    buf[0] = '\0';
    if (src >= 1 && src < BOX_TIMER) return RTC_Name(buf, src - 1);
    if (src >= BOX_TIMER && src < BOX_TELEM) return TIMER_Name(buf, src - BOX_TIMER);
    if (src >= BOX_TELEM && src < BOX_SOURCE) return TELEMETRY_Name(buf, src - BOX_TELEM + 1);
    return INPUT_SourceNameReal(buf, src ? src - 33 : 0);
}
}  // namespace

// Returns 1 on every path, so a bad layout line is skipped without failing the file. Quick pages
// are taken before the section is looked at, hence from either resolution.
int layout_ini_handler(void *user, const char *section, const char *name, const char *value) {
    (void)user;
    CLOCK_ResetWatchdog();
    if (strncasecmp(name, "quickpage", 9) == 0) {
        read_quickpage(section, name, value);
        return 1;
    }
    int xoff = 0, yoff = 0;
    if (strcasecmp(section, SECTION_480) == 0) {
        // The 480x272 section wins in either order: here it throws out elements read from a
        // 320x240 one, and a later 320x240 section is skipped.
        if (seen_res == 1) memset(Model.pagecfg2.elem, 0, sizeof(Model.pagecfg2.elem));
        seen_res = 2;
    } else if (strcasecmp(section, SECTION_320) == 0) {
        if (ELEM_USED(&Model.pagecfg2.elem[0]) && seen_res == 2) return 1;
        seen_res = 1;
        // Centres the smaller screen in the larger: (480-320)/2 = 80 and (272-240)/2 = 16, so
        // 10,10 lands on 90,26.
        xoff = 80;
        yoff = 16;
    } else {
        return 1;
    }
    int slot = free_elem();
    if (slot == NUM_ELEMS) {
        tfp_printf("No free element available (max = %d)\n", NUM_ELEMS);
        return 1;
    }
    int type = CONFIG_MapFindName(ELEM_KEYS, ELEM_LAST, name);
    if (type < 0) return 1;
    s32 num[5] = {0, 0, 0, 0, 0};
    const char *rest;
    int count = CONFIG_ParseList(value, num, 5, &rest);
    if (count < 2) {
        tfp_printf("Could not parse coordinates from %s=%s\n", name, value);
        return 1;
    }
    // True when a name follows the last number's comma, as in "10,20,Timer1". The cases below also
    // check the count, so a line with too many or too few numbers is dropped.
    bool named = *rest && rest > value && rest[-1] == ',';
    u8 src = 0;
    u8 extra[3] = {0, 0, 0};
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            if (count != 2 || !named) return 1;
            src = box_source(section, rest);
            break;
        case ELEM_TOGGLE: {
            if (count != 5 || !named) return 1;
            for (int i = 0; i < 3; i++) extra[i] = (u8)num[2 + i];
            int sw = CONFIG_FindSwitch(rest);
            // An unknown switch is stored as 0, and the toggle still keeps its place on the
            // screen.
            src = sw > 0 ? (u8)sw : 0;
            break;
        }
        case ELEM_BAR: {
            if (count != 2 || !named) return 1;
            u8 s = CONFIG_GetSource(section, rest);
            // Counted from the first source after the inputs, which becomes 1; CONFIG_WriteLayout
            // adds NUM_TX_INPUTS back.
            src = s > NUM_TX_INPUTS && s <= NUM_SOURCES ? (u8)(s - NUM_TX_INPUTS) : 0;
            break;
        }
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            // Numbers the line does not give are still 0 from the initialisation of num.
            src = (u8)num[2];
            extra[1] = (u8)num[3];
            extra[2] = (u8)num[4];
            break;
        default:
            for (int i = 0; i < 3; i++) extra[i] = (u8)num[2 + i];
            break;
    }
    struct elem *e = &Model.pagecfg2.elem[slot];
    ELEM_SET(e, num[0] + xoff, num[1] + yoff, type);
    e->src = src;
    memcpy(e->extra, extra, sizeof(extra));
    return 1;
}

int CONFIG_ReadLayout(const char *filename) {
    // The clear comes before the name check, so a refused name also leaves an empty layout.
    memset(&Model.pagecfg2, 0, sizeof(Model.pagecfg2));
    if (!CONFIG_IsSafeFileName(filename)) return 0;
    CONFIG_SourceCacheInvalidate();
    if (CONFIG_IniParse(filename, layout_ini_handler, nullptr)) {
        tfp_printf("Failed to parse Layout file: %s\n", filename);
        return 0;
    }
    return 1;
}

void CONFIG_WriteLayout(FILE *fh) {
    char name[40];
    tfp_fprintf(fh, "[%s]\n", SECTION_480);
    for (const struct elem &e : Model.pagecfg2.elem) {
        if (!ELEM_USED(&e)) break;
        int type = ELEM_TYPE(&e);
        // Such a type has no entry in ELEM_KEYS and so no key to write.
        if (type >= ELEM_LAST) continue;
        const char *key = ELEM_KEYS[type];
        int x = ELEM_X(&e), y = ELEM_Y(&e);
        switch (type) {
            case ELEM_SMALLBOX:
            case ELEM_BIGBOX:
                tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, box_source_name(name, e.src));
                break;
            case ELEM_TOGGLE: {
                // A two-position switch has no third state, so its third value is written as 0.
                int third = INPUT_NumSwitchPos(e.src) == 2 ? 0 : e.extra[2];
                name[0] = '\0';
                tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%s\n", key, x, y, e.extra[0], e.extra[1], third,
                            INPUT_SourceNameAbbrevSwitchReal(name, e.src));
                break;
            }
            case ELEM_BAR:
                tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y,
                            INPUT_SourceNameReal(name, e.src + NUM_TX_INPUTS));
                break;
            case ELEM_VTRIM:
            case ELEM_HTRIM:
                tfp_fprintf(fh, "%s=%d,%d,%d\n", key, x, y, e.src);
                break;
            default:
                tfp_fprintf(fh, "%s=%d,%d\n", key, x, y);
                break;
        }
    }
    for (int i = 0; i < NUM_QUICKPAGES; i++) {
        u8 page = Model.pagecfg2.quickpage[i];
        // 0 means no page is assigned to this quick page.
        if (!page) continue;
        const char *pname = PAGE_GetName(page);
        tfp_fprintf(fh, "%s%d=%s\n", "quickpage", i + 1, pname ? pname : "");
    }
}
