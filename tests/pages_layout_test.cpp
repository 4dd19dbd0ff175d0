// The main page layout editor: adding, moving with the buttons, deleting,
// choosing sources and quick pages, and leaving.
#include <gtest/gtest.h>

#include <string>

#include "config/layout.h"
#include "pages_env.h"
#include "telemetry.h"

namespace {

// Exercises the layout editor on a small known layout, mostly by touch and button, with selectors
// stepped through their callbacks. Edits go straight into Model.pagecfg2 with no confirming step,
// so the tests read the result there. The fixture boots the environment, replaces the loaded
// layout and leaves opening the editor to each test. A test that changes the layout or the model
// behind an open editor opens the page again, so that its widgets match.
struct mainlayout_obj *const lo = &gui_objs.u.mainlayout;

class LayoutEditor : public ::testing::Test {
   protected:
    pagesenv::Env env;
    void SetUp() override {
        env.start();
        // This must follow start(), which loads the trainer model and its layout. The tests rely
        // on the resulting order: 0 big box, 1 and 2 small boxes, 3 vertical trim. Source 67 is
        // Ch3, since channels begin at 65.
        memset(&Model.pagecfg2, 0, sizeof(Model.pagecfg2));
        add(ELEM_BIGBOX, 184, 46, 3);
        add(ELEM_SMALLBOX, 184, 90, 4);
        add(ELEM_SMALLBOX, 184, 118, 67);
        add(ELEM_VTRIM, 130, 75, 1);
    }
    void TearDown() override { env.stop(); }

    // Appends behind the last used element without checking for room, so the caller must keep the
    // count below NUM_ELEMS.
    static void add(int type, int x, int y, int src) {
        int i = MAINPAGE_ElemCount();
        ELEM_SET(&Model.pagecfg2.elem[i], x, y, type);
        Model.pagecfg2.elem[i].src = (u8)src;
    }
    static void enter() {
        // The menu is pushed first so that leaving the editor has a page to return to.
        PAGE_PushByID(PAGEID_MENU, 0);
        PAGE_PushByID(PAGEID_MAINCFG, 0);
        GUI_RefreshScreen();
    }
    static std::array<int, 3> elem(int i) {
        const struct elem *e = &Model.pagecfg2.elem[i];
        return {ELEM_X(e), ELEM_Y(e), ELEM_TYPE(e)};
    }
    static void pick(int i) {
        const guiBox &b = lo->elem[i].header.box;
        // Touches just inside the top left corner for 50 ms, too short for Env::touch to send any
        // repeat.
        pagesenv::Env::touch(b.x + 3, b.y + 3, 50);
    }
    static const char *step(guiTextSelect_t *ts, int dir) {
        // A dir of 0 returns the current text without stepping.
        return ts->ValueCB(&ts->header, dir, ts->cb_data);
    }
    static void open_add_dialog() { pagesenv::Env::touch(48, 15, 50); }
};

TEST_F(LayoutEditor, AddPlacesTheNewElementCentred) {
    enter();
    open_add_dialog();
    ASSERT_TRUE(GUI_IsModal());
    EXPECT_STREQ(step(&lo->dlgts[0], 1), "Big-box");
    env.tap(BUT_ENTER);  // the Add button is selected
    EXPECT_FALSE(GUI_IsModal());
    ASSERT_EQ(MAINPAGE_ElemCount(), 5);
    EXPECT_EQ(elem(4), (std::array<int, 3>{183, 132, ELEM_BIGBOX}));
    EXPECT_EQ(Model.pagecfg2.elem[4].src, 0);
    // The new element is the one being moved.
    EXPECT_EQ(GUI_GetSelected(), &lo->elem[4].header);
    EXPECT_FALSE(OBJ_IS_HIDDEN(&lo->editelem.header));

    // The type stops at the model icon; a full layout takes no more.
    open_add_dialog();
    // Eight steps are more than the list is long from any start, so this ends at its limit.
    // Battery and TxPower come after Model and can't be added here.
    for (int i = 0; i < 8; i++) step(&lo->dlgts[0], 1);
    EXPECT_STREQ(step(&lo->dlgts[0], 0), "Model");
    DialogClose(&lo->dialog.header, 1);
    while (MAINPAGE_ElemCount() < NUM_ELEMS) add(ELEM_TOGGLE, 10, 40, 0);
    // The elements were added behind the editor's back, so the page is opened again before the
    // dialog is tried on the full layout.
    PAGE_ChangeByID(PAGEID_MAINCFG, 0);
    open_add_dialog();
    env.tap(BUT_ENTER);
    EXPECT_EQ(MAINPAGE_ElemCount(), NUM_ELEMS);
}

TEST_F(LayoutEditor, ArrowsMoveTheElementWithinTheScreen) {
    enter();
    pick(1);  // the first small box at (184, 90)
    EXPECT_EQ(GUI_GetSelected(), &lo->elem[1].header);
    env.tap(BUT_RIGHT);
    EXPECT_EQ(elem(1)[0], 185);
    // The first step takes x from 185 to 186 and the repeats add tens, so x - 186 must be a
    // multiple of 10. The exact number of repeats is left open.
    env.hold(BUT_RIGHT, 700);  // one step, then ten per repeat once held
    int x = elem(1)[0];
    EXPECT_GT(x, 185 + 10);
    EXPECT_EQ((x - 186) % 10, 0) << x;
    env.hold(BUT_RIGHT, 5000);
    // The edge is reached exactly even when the last step of ten would go past it.
    EXPECT_EQ(elem(1)[0], 480 - BOX_W);
    env.hold(BUT_UP, 3000);
    // The header is out of bounds, so the upper limit is HEADER_Y and not 0.
    EXPECT_EQ(elem(1)[1], HEADER_Y);
    env.tap(BUT_DOWN);
    EXPECT_EQ(elem(1)[1], HEADER_Y + 1);
    env.hold(BUT_LEFT, 8000);
    EXPECT_EQ(elem(1)[0], 0);
    // The selectors show the place.
    EXPECT_STREQ(step(&lo->x, 0), "0");
    EXPECT_STREQ(step(&lo->y, 0), "33");
    EXPECT_EQ(elem(1)[2], ELEM_SMALLBOX);
    EXPECT_EQ(Model.pagecfg2.elem[1].src, 4);
}

TEST_F(LayoutEditor, DeletingTheSecondOfThreeBoxes) {
    enter();
    pick(0);
    env.tap(BUT_ENTER);  // element-config dialog: the three boxes
    ASSERT_TRUE(GUI_IsModal());
    // The dialog lists the elements of the picked one's kind. Big and small boxes count as one
    // kind, and the trim is left out.
    EXPECT_EQ(lo->scrollable.item_count, 3);
    EXPECT_EQ(GUI_GetSelected(), &lo->dlgts[0].header);
    pagesenv::Env::touch(lo->dlgbut[1].header.box.x + 4, lo->dlgbut[1].header.box.y + 4, 50);
    ASSERT_TRUE(GUI_IsModal());
    EXPECT_EQ(lo->scrollable.item_count, 2);
    DialogClose(&lo->dialog.header, 1);
    ASSERT_EQ(MAINPAGE_ElemCount(), 3);
    EXPECT_EQ(elem(0), (std::array<int, 3>{184, 46, ELEM_BIGBOX}));
    // Later elements move down one place with their sources. The list must have no gap, because
    // counting stops at the first unused element.
    EXPECT_EQ(elem(1), (std::array<int, 3>{184, 118, ELEM_SMALLBOX}));
    EXPECT_EQ(Model.pagecfg2.elem[1].src, 67);
    EXPECT_EQ(elem(2), (std::array<int, 3>{130, 75, ELEM_VTRIM}));
    EXPECT_FALSE(ELEM_USED(&Model.pagecfg2.elem[3]));
    // The main page shows the two boxes left.
    env.hold(BUT_EXIT, 800);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAIN);
    int boxes = 0;
    for (int i = 0; i < NUM_ELEMS; i++)
        if (OBJ_IS_USED(&gui_objs.u.mainpage.elem[i].box.header) &&
            gui_objs.u.mainpage.elem[i].box.header.Type == Label)
            boxes++;
    EXPECT_EQ(boxes, 2);
}

TEST_F(LayoutEditor, BoxSourcesSkipTelemetryTheProtocolLacks) {
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_Load(1);
    Model.pagecfg2.elem[0].src = 6;  // Timer4
    enter();
    pick(0);
    env.tap(BUT_ENTER);
    guiTextSelect_t *ts = &lo->dlgts[0];
    // Telemetry is switched while the dialog is open, so the selector must ask for the protocol's
    // state at each step.
    Model.proto_opts[0] = 1;  // telemetry off
    ASSERT_NE(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    step(ts, 1);
    // Sources 7 to 64 are passed over in one step from Timer4 to Ch1.
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 65);
    EXPECT_STREQ(step(ts, 0), "Ch1");
    step(ts, -1);
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 6);
    EXPECT_STREQ(step(ts, 0), "Timer4");

    Model.proto_opts[0] = 0;  // telemetry on
    ASSERT_EQ(PROTOCOL_GetTelemetryState(), PROTO_TELEM_ON);
    step(ts, 1);
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 7);
    char name[32];
    EXPECT_STREQ(step(ts, 0), TELEMETRY_Name(name, 1));
    Model.pagecfg2.elem[0].src = 65;
    step(ts, -1);
    // Going down from Ch1 lands on the last value the protocol has, 6 plus their number, and skips
    // the unused numbers above it.
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 6 + TELEMETRY_GetNumTelemSrc());
    Model.pagecfg2.elem[0].src = (u8)(6 + TELEMETRY_GetNumTelemSrc());
    step(ts, 1);
    EXPECT_EQ(Model.pagecfg2.elem[0].src, 65);
}

TEST_F(LayoutEditor, QuickPageChoiceOffersOnlyPagesOfTheMixerMode) {
    enter();
    open_add_dialog();
    // The second selector of the add dialog sets the first quick page.
    guiTextSelect_t *menu1 = &lo->dlgts[1];
    u8 *q = Model.pagecfg2.quickpage;
    q[0] = PAGEID_MIXER;
    EXPECT_STREQ(step(menu1, 1), "Timers");  // 11..21 are standard-mixer pages
    EXPECT_EQ(q[0], PAGEID_TIMER);
    EXPECT_STREQ(step(menu1, -1), "Mixer");
    q[0] = PAGEID_SCANNER;
    step(menu1, 1);  // nothing valid above the scanner: unchanged
    EXPECT_EQ(q[0], PAGEID_SCANNER);
    q[0] = PAGEID_MODELMNU;
    EXPECT_STREQ(step(menu1, -1), "Main page");  // back to no quick page
    EXPECT_EQ(q[0], 0);
    DialogClose(&lo->dialog.header, 1);

    CONFIG_ReadModel(2);  // the standard-mixer heli
    // The same selector is now tried on a standard-mixer model, with the page opened again after
    // the model was replaced.
    PAGE_ChangeByID(PAGEID_MAINCFG, 0);
    open_add_dialog();
    q = Model.pagecfg2.quickpage;
    q[0] = PAGEID_MODEL;
    step(&lo->dlgts[1], 1);
    EXPECT_EQ(q[0], PAGEID_REVERSE);
}

TEST_F(LayoutEditor, ExitEndsTheMoveThenLeaves) {
    enter();
    pick(3);  // the trim
    const LabelDesc look = lo->desc[1];
    // While moved the box keeps the fill of its kind and gains an outline in
    // its text colour.
    EXPECT_EQ(lo->elem[3].desc.fill_color, look.fill_color);
    EXPECT_EQ(lo->elem[3].desc.outline_color, look.font_color);
    // Makes sure the two colours differ in this style, as otherwise the check before it would pass
    // without any change of outline.
    EXPECT_NE(lo->elem[3].desc.outline_color, look.outline_color);
    EXPECT_FALSE(OBJ_IS_HIDDEN(&lo->editelem.header));
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&lo->x.header));
    env.tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    // The first Exit just ends the move and must give the element back its exact former look.
    EXPECT_EQ(memcmp(&lo->elem[3].desc, &look, sizeof(look)), 0);
    EXPECT_TRUE(OBJ_IS_HIDDEN(&lo->editelem.header));
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&lo->x.header));
    env.tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MENU);
}

TEST_F(LayoutEditor, ToggleIconPageReturnsToTheOpenDialog) {
    add(ELEM_TOGGLE, 20, 60, INP_GEAR0);
    add(ELEM_TOGGLE, 20, 100, 0);
    enter();
    pick(4);
    env.tap(BUT_ENTER);
    ASSERT_TRUE(GUI_IsModal());
    EXPECT_EQ(lo->dialog.header.box.x, 91);  // toggles: the wider dialog
    EXPECT_EQ(lo->scrollable.item_count, 2);
    // A toggle without a source has no icons to choose: Edit only closes.
    pagesenv::Env::touch(lo->dlgbut2[1].header.box.x + 4, lo->dlgbut2[1].header.box.y + 4, 50);
    EXPECT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    EXPECT_FALSE(GUI_IsModal());
    // The Edit touch closed the dialog, so the toggle has to be picked again to reopen it.
    pick(4);
    env.tap(BUT_ENTER);
    pagesenv::Env::touch(lo->dlgbut2[0].header.box.x + 4, lo->dlgbut2[0].header.box.y + 4, 50);
    ASSERT_EQ(PAGE_GetID(), PAGEID_TGLEDIT);
    env.tap(BUT_EXIT);
    ASSERT_EQ(PAGE_GetID(), PAGEID_MAINCFG);
    // Back with the element-config dialog open on the same toggle.
    EXPECT_TRUE(GUI_IsModal());
    EXPECT_EQ(lo->scrollable.item_count, 2);
    EXPECT_EQ(GUI_GetSelected(), &lo->dlgts[0].header);
}

TEST_F(LayoutEditor, NamesOfSourcesAndElements) {
    char str[32], name[32];
    struct Case {
        int src;
        std::string want;
    };
    // The expected texts are copied into strings, which lets two entries share the name buffer.
    // Telemetry sources are offset by 6 and channels by 64, so 7 is the first telemetry value and
    // 76 is Ch12.
    const Case cases[] = {
        {1, "Clock"},
        {2, "Date"},
        {3, "Timer1"},
        {6, "Timer4"},
        {7, TELEMETRY_Name(name, 1)},
        {65, "Ch1"},
        {76, "Ch12"},
        {0, INPUT_SourceName(name, 0)},
    };
    for (const Case &c : cases) EXPECT_EQ(GetBoxSource(str, c.src), c.want) << c.src;
    // The order must follow the element type numbers, because the loop uses the type as the index.
    const char *names[] = {"Small-box", "Big-box", "Toggle",  "Bargraph", "V-trim",
                           "H-trim",    "Model",   "Battery", "TxPower"};
    for (int t = 0; t < ELEM_LAST; t++) EXPECT_STREQ(GetElemName(t), names[t]);
    EXPECT_STREQ(GetElemName(ELEM_LAST), "");
    EXPECT_STREQ(GetElemName(-1), "");
    // The search includes the start index itself, and it returns -1 when no element of the kind
    // follows.
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_BIGBOX, 1), 1);  // big and small boxes are one kind
    // Horizontal and vertical trims are one kind too, so this finds the vertical trim.
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_HTRIM, 0), 3);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_TOGGLE, 0), -1);
}

}  // namespace
