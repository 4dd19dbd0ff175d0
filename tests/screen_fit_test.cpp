// Nothing a widget draws may land outside its own box: a caption, a value or
// a name too long for its place runs over its neighbours on the screen. Every
// page is opened in every shipped language, and each widget is drawn alone on
// an empty screen; a pixel it changes outside its box is reported.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/language.h"
#include "support/page_fixture.h"
#include "support/golden.h"
#include "support/screen.h"

namespace {
constexpr u16 EMPTY = 0x07E0;  // a colour no page uses: pure green
// The selection frame is drawn around the box of the selected widget.
constexpr int FRAME = 2;

// Pages that open on their own from the main page with argument 0. Left out:
// the USB page (it hands the data directory to the host), the calibration
// and touch-test pages (they take over the buttons until finished) and the
// pages that edit something another page picked (limits, curves, the
// reorder list, trim and toggle editors).
constexpr PageID pages[] = {
    PAGEID_MAIN,     PAGEID_MENU,     PAGEID_SETTIMER, PAGEID_RTC,      PAGEID_MODELMNU,
    PAGEID_TXMENU,   PAGEID_DEBUGLOG, PAGEID_MODEL,    PAGEID_MIXER,    PAGEID_TIMER,
    PAGEID_TELEMCFG, PAGEID_TRIM,     PAGEID_DATALOG,  PAGEID_MAINCFG,  PAGEID_TXCFG,
    PAGEID_CHANMON,  PAGEID_TELEMMON, PAGEID_RANGE,    PAGEID_INPUTMON, PAGEID_BTNMON,
    PAGEID_SCANNER,  PAGEID_LANGUAGE, PAGEID_PROTOCFG, PAGEID_TYPECFG,  PAGEID_TRAINCFG,
};

const char *type_name(int t) {
    static const char *const names[] = {"unknown",  "button",    "label",      "image",    "checkbox",
                                        "dropdown", "dialog",    "xygraph",    "bargraph", "textselect",
                                        "keyboard", "scrollbar", "scrollable", "rect"};
    return t >= 0 && t < (int)(sizeof(names) / sizeof(names[0])) ? names[t] : "?";
}

std::string text_of(guiObject_t *o) {
    switch (o->Type) {
        case Label:
            return widget_text::label_text((guiLabel_t *)o);
        case Button:
            return widget_text::button_text((guiButton_t *)o);
        case TextSelect:
            return widget_text::select_text((guiTextSelect_t *)o);
        default:
            return "";
    }
}

class ScreenFit : public PageTest {
   protected:
    // The widgets of the page, those inside scrollable lists included.
    static std::vector<guiObject_t *> widgets() {
        std::vector<guiObject_t *> v;
        for (guiObject_t *o = GUI_ListHead(); o; o = o->next) {
            if (OBJ_IS_HIDDEN(o)) continue;
            if (o->Type == Scrollable) {
                for (guiObject_t *c = ((guiScrollable_t *)o)->head; c; c = c->next)
                    if (!OBJ_IS_HIDDEN(c)) v.push_back(c);
            } else {
                v.push_back(o);
            }
        }
        return v;
    }

    struct Extent {
        int x0 = LCD_WIDTH, y0 = LCD_HEIGHT, x1 = -1, y1 = -1;  // inclusive
        bool empty() const { return x1 < 0; }
        void add(int x, int y) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        bool meets(const Extent &o) const {  // overlapping or touching
            return !empty() && !o.empty() && x0 <= o.x1 + 1 && o.x0 <= x1 + 1 && y0 <= o.y1 + 1 &&
                   o.y0 <= y1 + 1;
        }
        std::string text() const {
            std::ostringstream s;
            s << "(" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
            return s.str();
        }
    };

    // A label given no size takes the size of its text: it has no box to
    // overflow, only neighbours to run into.
    static bool sized_by_text(guiObject_t *o) {
        return o->Type == Label && (o->box.width == 0 || o->box.height == 0);
    }

    // Draws `o` alone on an empty screen. `outside`: what it drew outside its
    // box; `all`: everything it drew.
    static void draw_alone(guiObject_t *o, Extent &outside, Extent &all) {
        screen::reset(EMPTY);
        GUI_DrawObject(o);
        const int x0 = o->box.x - FRAME, y0 = o->box.y - FRAME;
        const int x1 = o->box.x + o->box.width + FRAME, y1 = o->box.y + o->box.height + FRAME;
        for (int y = 0; y < LCD_HEIGHT; y++)
            for (int x = 0; x < LCD_WIDTH; x++) {
                if (screen::at(x, y) == EMPTY) continue;
                all.add(x, y);
                if (!(x >= x0 && x < x1 && y >= y0 && y < y1)) outside.add(x, y);
            }
    }

    // A label drawn straight on the page background (no fill, no outline)
    // shows nothing but its text.
    static bool bare_text(guiObject_t *o) {
        if (o->Type != Label) return false;
        const LabelDesc &d = ((guiLabel_t *)o)->desc;
        return d.style != LABEL_FILL && d.style != LABEL_LISTBOX && d.fill_color == d.outline_color;
    }

    // Where a bare label's text lands: the pixels it changes on the page's
    // own background. Boxes of neighbouring names may overlap on purpose
    // (staggered names), their texts must not.
    static Extent ink(guiObject_t *o) {
        GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
        std::vector<u16> plain(LCD_WIDTH * LCD_HEIGHT);
        for (int y = 0; y < LCD_HEIGHT; y++)
            for (int x = 0; x < LCD_WIDTH; x++) plain[y * LCD_WIDTH + x] = screen::at(x, y);
        GUI_DrawObject(o);
        Extent e;
        for (int y = 0; y < LCD_HEIGHT; y++)
            for (int x = 0; x < LCD_WIDTH; x++)
                if (screen::at(x, y) != plain[y * LCD_WIDTH + x]) e.add(x, y);
        return e;
    }

    static std::string spill(guiObject_t *o) {
        Extent outside, all;
        draw_alone(o, outside, all);
        return outside.empty() ? "" : "drawn at " + outside.text();
    }

    // A text may take the style's narrow face to fit its place, but not the
    // tiny or micro one (unreadable beside its neighbours), and is never cut
    // short or broken over two lines.
    // The telemetry monitor is the exception: its name boxes are 40 pixels
    // wide by design, to keep three columns of values beside the GPS rows,
    // and a long name takes the face it fits.
    static std::string fit_problem(const GuiFitNote &note, PageID page) {
        std::string p;
        if (note.narrower >= 2 && page != PAGEID_TELEMMON)
            p += note.narrower == 2 ? " in the tiny face" : " in the micro face";
        if (note.cut) p += " cut with \"..\"";
        if (note.wrapped) p += " broken over two lines";
        return p.empty() ? p : "only fits" + p;
    }

    // Every spill of every page in the language loaded now.
    std::vector<std::string> check_pages(const std::string &language) {
        std::vector<std::string> found;
        for (PageID id : pages) {
            Open(id);
            Tick(2);
            const std::vector<guiObject_t *> objs = widgets();
            std::vector<Extent> drawn(objs.size());
            auto name = [&](guiObject_t *o) {
                std::ostringstream line;
                std::string text = text_of(o);
                for (size_t k; (k = text.find('\n')) != std::string::npos;) text.replace(k, 1, "\\n");
                line << type_name(o->Type) << " \"" << text << "\" box (" << o->box.x << "," << o->box.y
                     << ") " << o->box.width << "x" << o->box.height;
                return line.str();
            };
            const std::string where =
                language + ": page \"" + PAGE_GetName(id) + "\" (" + std::to_string(id) + "): ";
            for (size_t i = 0; i < objs.size(); i++) {
                Extent outside;
                GUI_FitNote = {};
                draw_alone(objs[i], outside, drawn[i]);
                if (!sized_by_text(objs[i]) && !outside.empty())
                    found.push_back(where + name(objs[i]) + " drawn at " + outside.text());
                const std::string fit = fit_problem(GUI_FitNote, id);
                if (!fit.empty()) found.push_back(where + name(objs[i]) + " " + fit);
            }
            // The texts of bare labels keep clear of each other.
            std::vector<Extent> inks(objs.size());
            for (size_t i = 0; i < objs.size(); i++)
                if (bare_text(objs[i])) inks[i] = ink(objs[i]);
            for (size_t i = 0; i < objs.size(); i++)
                for (size_t j = i + 1; j < objs.size(); j++)
                    if (inks[i].meets(inks[j]))
                        found.push_back(where + name(objs[i]) + " text at " + inks[i].text() + " meets " +
                                        name(objs[j]) + " text at " + inks[j].text());
            // A text-sized label must keep clear of every other widget.
            for (size_t i = 0; i < objs.size(); i++) {
                if (!sized_by_text(objs[i])) continue;
                for (size_t j = 0; j < objs.size(); j++)
                    if (j != i && drawn[i].meets(drawn[j]))
                        found.push_back(where + name(objs[i]) + " drawn at " + drawn[i].text() + " meets " +
                                        name(objs[j]) + " drawn at " + drawn[j].text());
            }
        }
        return found;
    }
};

TEST_F(ScreenFit, EveryWidgetOfEveryPageKeepsInsideItsBoxInEveryLanguage) {
    std::vector<std::string> all = check_pages("English");
    // Languages are numbered by their file's place in the directory listing.
    for (int n = 1; n <= 4; n++) {
        CONFIG_ReadLang((u8)n);
        ASSERT_EQ(Transmitter.language, n);
        const std::vector<std::string> found = check_pages(_tr("Main menu"));
        all.insert(all.end(), found.begin(), found.end());
    }
    CONFIG_ReadLang(0);
    std::ostringstream report;
    for (const std::string &s : all) report << s << "\n";
    EXPECT_TRUE(all.empty()) << all.size() << " widgets draw outside their box:\n" << report.str();
}

TEST_F(ScreenFit, CheckSeesATextRunningOutOfItsBox) {
    // A right-aligned name far too long for its box grows to the left: the
    // check must report it.
    Open(PAGEID_MAIN);
    PAGE_RemoveAllObjects();
    static guiLabel_t label;
    static const char *const text = "A text far too long for a box of forty pixels";
    LabelDesc right = Display.font[DEFAULT_FONT];
    right.style = LABEL_RIGHT;
    GUI_CreateLabelBox(&label, 300, 100, 40, 16, &right, nullptr, nullptr, text);
    EXPECT_NE(spill(&label.header), "");
    PAGE_RemoveAllObjects();
    GUI_CreateLabelBox(&label, 100, 100, 400, 16, &Display.font[DEFAULT_FONT], nullptr, nullptr, "Fits");
    EXPECT_EQ(spill(&label.header), "");
}

TEST_F(ScreenFit, CheckSeesTinyFacesCutTextsAndTouchingNames) {
    Open(PAGEID_MAIN);
    PAGE_RemoveAllObjects();
    static guiLabel_t narrow, roomy, upper, lower;
    LabelDesc left = Display.font[DEFAULT_FONT];
    left.style = LABEL_LEFT;
    // Too long for 40 pixels in any face: cut, after trying the narrower ones.
    GUI_CreateLabelBox(&narrow, 100, 100, 40, 16, &left, nullptr, nullptr, "Prealert interval");
    GUI_FitNote = {};
    GUI_DrawObject(&narrow.header);
    EXPECT_NE(fit_problem(GUI_FitNote, PAGEID_MAIN).find("cut"), std::string::npos);
    GUI_CreateLabelBox(&roomy, 100, 130, 200, 16, &left, nullptr, nullptr, "Prealert interval");
    GUI_FitNote = {};
    GUI_DrawObject(&roomy.header);
    EXPECT_EQ(fit_problem(GUI_FitNote, PAGEID_MAIN), "");
    // Two names on lines that touch, though each keeps inside its own box.
    LabelDesc micro = Display.font[MICRO_FONT];
    GUI_CreateLabelBox(&upper, 100, 160, 60, 19, &micro, nullptr, nullptr, "RUD DR0");
    GUI_CreateLabelBox(&lower, 120, 160, 60, 19, &micro, nullptr, nullptr, "\nRUD DR1");
    ASSERT_TRUE(bare_text(&upper.header) && bare_text(&lower.header));
    EXPECT_TRUE(ink(&upper.header).meets(ink(&lower.header)));
    PAGE_RemoveAllObjects();
}
}  // namespace

namespace {
// The main menu and the model setup page in each shipped language, as
// pictures (TARVIX_UPDATE_GOLDEN=1 rewrites them; review them as pictures).
class LanguagePictures : public PageTest, public ::testing::WithParamInterface<int> {};

TEST_P(LanguagePictures, MainMenuAndModelSetup) {
    static const char *const codes[] = {"en", "de", "es", "fr", "ru"};
    const int n = GetParam();
    CONFIG_ReadLang((u8)n);
    ASSERT_EQ(Transmitter.language, n);
    Open(PAGEID_MENU);
    Tick();
    EXPECT_TRUE(golden::matches(std::string("lang_") + codes[n] + "_menu"));
    Open(PAGEID_MODEL);
    Tick();
    EXPECT_TRUE(golden::matches(std::string("lang_") + codes[n] + "_model"));
    CONFIG_ReadLang(0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguagePictures, ::testing::Range(0, 5));
}  // namespace
