// The trim list and editor, the toggle icon table and page, and the reorder
// page, on the shipped data directory.
#include <algorithm>
#include <fstream>
#include <vector>

#include "config/layout.h"
#include "page_fixture.h"
#include "support/bmp_builder.h"

using namespace pagetest;

namespace {

// Drives the trim pages, the toggle icon page and the reorder page through touches, button taps
// and selector callbacks, then compares the widgets with the data behind them. Their widgets sit
// under gui_objs.u, so a test opens the page before it reads them. The pages commit edits
// differently: the trim list and the toggle icon page write to Model at once, the trim editor
// works on a copy in pagemem until Ok, and the reorder page edits the caller's array in place.
// Toggle tests that replace icon strips must reset the icon table before they count icons or
// reopen the page.
struct trim_obj &tl = gui_objs.u.trim;
struct trimedit_obj &te = gui_objs.u.trimedit;

// Steps a text selector through its value callback, as a held or tapped arrow would.
std::string step_by(guiTextSelect_t *s, int dir) {
    // Calling the callback directly bypasses touch handling and the enabled state. Copying its
    // text into a std::string keeps an earlier result intact when a later call reuses the buffer.
    // A dir of 0 reads the current text.
    return s->ValueCB(&s->header, dir, s->cb_data);
}

class Trims : public PageTest {};

// Stored numbers are tenths at the low end: 8 reads "0.8" and 100 reads "10". The scale is coarser
// above that, since 190 reads "100". Below 1 come the named modes, so 1 stepped down gives
// Momentary. The last case also expects the stored 0 to be rewritten, although dir is 0.
TEST_F(Trims, StepSelectorOrderAndLimits) {
    struct Case {
        u8 step;
        int dir;
        u8 stored;
        const char *text;
    } cases[] = {
        {TRIM_ONOFF, -1, TRIM_ONOFF, "On/Off"},  // the first position stays
        {TRIM_ONOFF, 1, TRIM_TOGGLE, "Toggle"},
        {TRIM_MOMENTARY, 1, 1, "0.1"},
        {TRIM_MOMENTARY, 2, 5, "0.5"},  // a long step of five
        {99, 1, 100, "10"},
        {9, -1, 8, "0.8"},
        {190, 1, 190, "100"},  // the last position stays
        {1, -1, TRIM_MOMENTARY, "Momentary"},
        {0, 0, TRIM_MOMENTARY, "Momentary"},  // a stored 0 is read as Momentary
    };
    show(PAGEID_TRIM);
    for (const Case &c : cases) {
        // The page is already open here, so this works because the callback looks at the model on
        // each call and keeps no value of its own.
        Model.trims[0].step = c.step;
        EXPECT_EQ(step_by(&tl.step[0], c.dir), c.text) << (int)c.step << " " << c.dir;
        EXPECT_EQ(Model.trims[0].step, c.stored) << "the list changes the model at once";
    }
}

TEST_F(Trims, ListRowsShowTheTrimAndOpenTheEditor) {
    show(PAGEID_TRIM);
    EXPECT_EQ(tl.scrollable.item_count, 10);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&tl.scrollable), 8);
    EXPECT_EQ(button_text(&tl.src[0]), "THR") << "left vertical stick in mode 2";
    EXPECT_EQ(label_text(&tl.neg[0]), "TRIMLV-");
    EXPECT_EQ(label_text(&tl.pos[0]), "TRIMLV+");
    // A toggling trim has no minus button; On/Off still shows it.
    step_by(&tl.step[1], 0);
    Model.trims[1].step = TRIM_ONOFF;
    step_by(&tl.step[1], 1);
    EXPECT_EQ(Model.trims[1].step, TRIM_TOGGLE);
    // The minus label belongs to another widget than the selector, so the step has to mark it
    // dirty or the old button name would stay on the screen.
    EXPECT_TRUE(OBJ_IS_DIRTY(&tl.neg[1].header));
    EXPECT_EQ(label_text(&tl.neg[1]), "None");
    Model.trims[1].step = TRIM_ONOFF;
    // No step was made after the model changed, so the label must work out its text from the
    // trim's current step.
    EXPECT_EQ(label_text(&tl.neg[1]), "TRIMRV-");

    touch(&tl.src[2].header);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIMEDIT);
    // The row number travels to the editor as its page argument, so the third row edits trim 2.
    EXPECT_EQ(pagemem.u.trim_page.index, 2);
    EXPECT_EQ(select_text(&te.src), "RUD");
}

TEST_F(Trims, EditorSelectorsFollowTheStep) {
    // neg and sw say whether the minus and the switch selector are usable. A numeric step uses
    // both, On/Off just the minus button, and Toggle and Momentary neither.
    struct Case {
        u8 step;
        bool neg, sw;
    } cases[] = {{10, true, true},
                 {TRIM_ONOFF, true, false},
                 {TRIM_TOGGLE, false, false},
                 {TRIM_MOMENTARY, false, false}};
    for (const Case &c : cases) {
        Model.trims[0].step = c.step;
        // With a real switch stored, a "None" in the selector can come only from the step and not
        // from an empty setting.
        Model.trims[0].sw = INP_GEAR1;
        PAGE_ChangeByID(PAGEID_TRIMEDIT, 0);
        GUI_RefreshScreen();
        EXPECT_EQ(GUI_IsTextSelectEnabled(&te.neg.header) != 0, c.neg) << (int)c.step;
        EXPECT_EQ(GUI_IsTextSelectEnabled(&te.sw.header) != 0, c.sw) << (int)c.step;
        EXPECT_EQ(select_text(&te.neg), c.neg ? "TRIMLV-" : "None");
        EXPECT_EQ(select_text(&te.sw), c.sw ? "GEAR1" : "None");
        EXPECT_TRUE(GUI_IsTextSelectEnabled(&te.pos.header));
    }
    // Stepping the editor's step selector switches them at once.
    Model.trims[0].step = 10;
    PAGE_ChangeByID(PAGEID_TRIMEDIT, 0);
    // The open editor reads its own copy of the trim, so changing Model.trims[0] here would have
    // no effect on the selectors.
    pagemem.u.trim_page.trim.step = TRIM_ONOFF;
    step_by(&te.step, 1);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&te.neg.header));
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&te.sw.header));
    // A long step from Toggle lands among the numeric steps, where both selectors are usable
    // again.
    step_by(&te.step, 2);
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&te.neg.header));
    EXPECT_TRUE(GUI_IsTextSelectEnabled(&te.sw.header));
}

TEST_F(Trims, EditorChangesLandInTheModelOnlyOnOk) {
    show(PAGEID_TRIM);
    show(PAGEID_TRIMEDIT, 0);
    const struct Trim before = Model.trims[0];
    // Plus button: TRIMLV+ (2) down to TRIM_L+ is eight steps up.
    for (int i = 0; i < 8; i++) step(&te.pos, 1);
    EXPECT_EQ(select_text(&te.pos), "TRIM_L+");
    step(&te.step, 1);
    step(&te.src, -1);
    // Comparing the whole struct also catches a change to a field this test never steps.
    EXPECT_EQ(memcmp(&Model.trims[0], &before, sizeof(before)), 0) << "nothing changes before Ok";

    tap(BUT_EXIT);  // leaving drops the copy
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_EQ(memcmp(&Model.trims[0], &before, sizeof(before)), 0);

    show(PAGEID_TRIMEDIT, 0);
    // Reopening took a fresh copy of the model, so the same eight steps are needed again from
    // TRIMLV+.
    for (int i = 0; i < 8; i++) step(&te.pos, 1);
    step(&te.step, 1);
    touch(&gui_objs.page.nextico.header);  // Ok
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_EQ(Model.trims[0].pos, BUT_TRIM_L_POS);
    EXPECT_EQ(Model.trims[0].step, 2);
    EXPECT_EQ(Model.trims[0].neg, before.neg);
    // The trim buttons were registered again: the new plus button moves the trim.
    Model.trims[0].value[0] = 0;
    tap(BUT_TRIM_L_POS);
    // The size of the move doesn't matter. It is kept so that the tap of the old button can be
    // shown to add nothing.
    const s8 moved = Model.trims[0].value[0];
    EXPECT_GT(moved, 0);
    tap(BUT_TRIM_LV_POS);
    EXPECT_EQ(Model.trims[0].value[0], moved) << "the old plus button no longer trims";
}

// ---------------------------------------------------------------- toggle icons
struct toggle_obj &tg = gui_objs.u.toggle;

// A strip of n icons (n x 32 by 31 pixels).
void write_strip(const char *path, int icons) {
    bmp::Layout pic;
    pic.w = 32 * icons;
    pic.h = 31;
    // The colour wraps at 16 bits and so repeats every 1024 columns, or 32 icons. That does no
    // harm because these tests compare files and offsets, not pixels.
    std::vector<u8> b = bmp::build(pic, [](int x, int) { return (uint16_t)(x * 64); });
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

// Gives the index of the first toggle in the loaded layout, or -1 if there is none. Callers must
// check for -1 before they index elem with it.
int first_toggle() {
    for (int i = 0; i < NUM_ELEMS; i++)
        if (ELEM_USED(&Model.pagecfg2.elem[i]) && ELEM_TYPE(&Model.pagecfg2.elem[i]) == ELEM_TOGGLE) return i;
    return -1;
}

class Toggles : public PageTest {};

// An icon number holds the strip in its top two bits and the icon within the strip in the low six.
// So 0x81 is icon 1 of toggle2, at offset 32, and 0x40 is icon 0 of toggle1, which is missing here
// and falls back to the first icon of toggle0.
TEST_F(Toggles, IconTableCountsTheStripsInOrder) {
    for (int f = 0; f < 4; f++) fs::remove("media/toggle" + std::to_string(f) + ".bmp");
    write_strip("media/toggle0.bmp", 3);
    write_strip("media/toggle2.bmp", 2);
    // The count is kept between calls, so the table must be reset after strips change on disk. A
    // count of 0 is the exception, as shown further down.
    TGLICO_Reset();
    EXPECT_EQ(TGLICO_Count(), 5);
    struct Case {
        int icon;
        const char *file;
        int x_off;
    } cases[] = {
        {2, "media/toggle0.bmp", 64},
        {3, "media/toggle0.bmp", 0},  // beyond the icons of its file: icon 0
        {0x81, "media/toggle2.bmp", 32},
        {0x40, "media/toggle0.bmp", 0},  // an empty file
    };
    for (const Case &c : cases) {
        struct ImageMap m = TGLICO_GetImage(c.icon);
        EXPECT_STREQ(m.file, c.file) << c.icon;
        EXPECT_EQ(m.x_off, c.x_off) << c.icon;
        EXPECT_EQ(m.y_off, 0);
    }
    // Without any strip the count is looked for again at the next use.
    for (int f = 0; f < 4; f++) fs::remove("media/toggle" + std::to_string(f) + ".bmp");
    TGLICO_Reset();
    EXPECT_EQ(TGLICO_Count(), 0);
    write_strip("media/toggle1.bmp", 4);
    EXPECT_EQ(TGLICO_Count(), 4);
    // A user's own fourth strip stands in for a missing shipped one.
    fs::create_directories("mymedia");
    write_strip("mymedia/toggle3.bmp", 2);
    TGLICO_Reset();
    EXPECT_EQ(TGLICO_Count(), 6);
    EXPECT_STREQ(TGLICO_GetImage(0xC1).file, "mymedia/toggle3.bmp");
}

// The grid has 5 rows of 11, so 55 icons fit without a scrollbar. Beyond that there is one
// position for each row that doesn't fit, plus one: 56 icons fill 6 rows and give 2 positions, 67
// fill 7 rows and give 3.
TEST_F(Toggles, GridScrollsByRowsOfElevenOnlyWhenNeeded) {
    struct Case {
        int icons;  // in toggle0 and toggle1
        int positions;
    } cases[] = {{55, 0}, {56, 2}, {66, 2}, {67, 3}, {0, 0}};
    int e = first_toggle();
    ASSERT_GE(e, 0);
    for (const Case &c : cases) {
        for (int f = 0; f < 4; f++) fs::remove("media/toggle" + std::to_string(f) + ".bmp");
        if (c.icons) {
            // Counts above 40 are split over two strips, for example 56 into 40 and 16, so the
            // grid has to run on from one file into the next.
            write_strip("media/toggle0.bmp", c.icons > 40 ? 40 : c.icons);
            if (c.icons > 40) write_strip("media/toggle1.bmp", c.icons - 40);
        }
        TGLICO_Reset();
        PAGE_ChangeByID(PAGEID_TGLEDIT, (s8)e);
        EXPECT_EQ(OBJ_IS_USED(&tg.scrollbar.header) != 0, c.positions > 0) << c.icons;
        if (c.positions) {
            EXPECT_EQ(GUI_GetScrollbarNumItems(&tg.scrollbar), c.positions);
        }
        int cells = 0;
        for (auto &img : tg.symbolicon) cells += OBJ_IS_USED(&img.header) ? 1 : 0;
        // With no icons at all, one cell is still in use.
        EXPECT_EQ(cells, c.icons == 0 ? 1 : std::min(c.icons, 55)) << c.icons;
    }
    // 56 icons: the second position starts the grid at the twelfth icon.
    for (int f = 0; f < 4; f++) fs::remove("media/toggle" + std::to_string(f) + ".bmp");
    write_strip("media/toggle0.bmp", 40);
    write_strip("media/toggle1.bmp", 16);
    TGLICO_Reset();
    PAGE_ChangeByID(PAGEID_TGLEDIT, (s8)e);
    guiObject_t *sb = &tg.scrollbar.header;
    touch(sb->box.x + 8, sb->box.y + sb->box.height - 8);  // the down arrow
    EXPECT_EQ(tg.symbolicon[0].x_off, 11 * 32);
    EXPECT_STREQ(tg.symbolicon[0].file, "media/toggle0.bmp");
    // Counting from 0, cell 29 shows icon 11 + 29 = 40, and the first strip holds icons 0 to 39.
    EXPECT_STREQ(tg.symbolicon[29].file, "media/toggle1.bmp") << "icon 41 is the first of the second strip";
    EXPECT_EQ(tg.symbolicon[29].x_off, 0);
    EXPECT_FALSE(OBJ_IS_USED(&tg.symbolicon[45].header)) << "45 icons from the twelfth";
}

TEST_F(Toggles, ChoosingRevertingAndPositions) {
    int e = first_toggle();  // the trainer's GEAR toggle
    ASSERT_GE(e, 0);
    struct elem *el = &Model.pagecfg2.elem[e];
    // Each switch position keeps its icon number in its own byte of extra, and Revert is checked
    // against these three.
    const u8 orig[3] = {el->extra[0], el->extra[1], el->extra[2]};
    PAGE_PushByID(PAGEID_TGLEDIT, e);
    EXPECT_EQ(label_text(&gui_objs.page.title), "GEAR");
    EXPECT_TRUE(OBJ_IS_USED(&tg.toggleicon[1].header));
    EXPECT_FALSE(OBJ_IS_USED(&tg.toggleicon[2].header)) << "a two-position switch";
    EXPECT_EQ(tg.toggleframe.header.box.x, 80);

    touch(&tg.symbolicon[5].header);
    EXPECT_EQ(el->extra[0], 5);
    touch(&tg.toggleicon[1].header);  // another position: only switches to it
    EXPECT_EQ(el->extra[1], orig[1]);
    EXPECT_EQ(tg.toggleframe.header.box.x, 160);
    touch(&tg.symbolicon[7].header);
    EXPECT_EQ(el->extra[1], 7);
    // Cells are 40 pixels apart starting at x 8 and the frame begins one pixel further left, so
    // cell 7 puts it at 287.
    EXPECT_EQ(tg.symbolframe.header.box.x, 8 + 40 * 7 - 1) << "the chosen icon is marked";
    touch(&tg.toggleicon[1].header);  // the position being edited: clears it
    EXPECT_EQ(el->extra[1], 0);

    touch(&tg.revert.header);
    EXPECT_EQ(memcmp(el->extra, orig, 3), 0);
    EXPECT_EQ(tg.toggleframe.header.box.x, 80) << "starts over at position 0";

    // A three-position switch offers three positions.
    el->src = INP_MIX0;
    // The page is opened again so that it sets up its positions and title for the new source.
    PAGE_ChangeByID(PAGEID_TGLEDIT, (s8)e);
    EXPECT_TRUE(OBJ_IS_USED(&tg.toggleicon[2].header));
    EXPECT_EQ(label_text(&gui_objs.page.title), "MIX");

    // An element without a source opens nothing.
    el->src = 0;
    PAGE_Pop();
    const int before = PAGE_GetID();
    // The element index is passed in the pointer argument itself; it must not be dereferenced.
    TGLICO_Select(nullptr, (const void *)(intptr_t)e);
    EXPECT_EQ(PAGE_GetID(), before);
    el->src = INP_GEAR0;
    // The same call with a source opens the page, which shows that the missing source was what
    // stopped it before.
    TGLICO_Select(nullptr, (const void *)(intptr_t)e);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TGLEDIT);
}

// ---------------------------------------------------------------- reorder
struct reorder_obj &ro = gui_objs.u.reorder;
// The return callback takes nothing but the list, so its result and the number of calls are kept
// in globals.
u8 returned[10];
int returns;

// The text is in a static buffer that the next call overwrites. Number 255 stands for a newly
// inserted entry. A 0 would give "e0", but the tests expect a blank label, so the page must not
// show this text for empty places.
const char *entry_text(u8 entry) {
    static char s[8];
    snprintf(s, sizeof(s), entry == 255 ? "new" : "e%d", entry);
    return s;
}
void got_list(u8 *list) {
    // Copies ten bytes whatever the entry count, so the array given to the page must be at least
    // that long.
    memcpy(returned, list, sizeof(returned));
    returns++;
}

class Reorder : public PageTest {
   protected:
    u8 list[10];
    void open(u8 count, u8 selected, u8 max) {
        // The filler differs from any entry number used here, so a place the page failed to set up
        // would show in the comparison.
        memset(list, 0xEE, sizeof(list));
        returns = 0;
        PAGE_ShowReorderList(list, count, selected, max, entry_text, got_list);
        GUI_RefreshScreen();
    }
    std::vector<int> entries(int n) { return std::vector<int>(list, list + n); }
};

// The steps build on each other, so the order matters. The page numbers the entries from 1 and
// fills the free places up to max with 0. Insert puts 255 at the selection and pushes the rest
// down, while Remove closes the gap and leaves a 0 at the end.
TEST_F(Reorder, InsertRemoveMoveAndCopy) {
    open(3, 0, 10);
    EXPECT_EQ(entries(10), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(label_text(&ro.name[2]), "e3");
    EXPECT_EQ(label_text(&ro.name[3]), "") << "a place without an entry stays blank";
    touch(&ro.insert.header);
    EXPECT_EQ(entries(4), (std::vector<int>{255, 1, 2, 3}));
    touch(&ro.remove.header);
    EXPECT_EQ(entries(4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(select_text(&ro.value), "e1");

    touch(&ro.down.header);
    touch(&ro.down.header);
    touch(&ro.down.header);  // already last: stays
    // The selection travels with the moved entry: 1,2,3 becomes 2,1,3 and then 2,3,1, with e1
    // still selected.
    EXPECT_EQ(entries(3), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(select_text(&ro.value), "e1");
    EXPECT_EQ(ro.name[2].desc.style, LABEL_FILL) << "the moving entry's row stands out";
    EXPECT_EQ(ro.name[0].desc.style, LABEL_LISTBOX);
    touch(&ro.up.header);
    EXPECT_EQ(entries(3), (std::vector<int>{2, 1, 3}));

    // The copy selector names the place to be overwritten, not the source. The selected e1 is in
    // the second place, so Apply turns 2,1,3 into 1,1,3.
    step(&ro.copy, -1);  // copy the selected entry over the first one
    EXPECT_EQ(select_text(&ro.copy), "e2");
    touch(&ro.apply.header);
    EXPECT_EQ(entries(3), (std::vector<int>{1, 1, 3}));

    // Removing the last entry moves the selection up one.
    step(&ro.value, 1);
    touch(&ro.remove.header);
    EXPECT_EQ(entries(3), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(select_text(&ro.value), "e1");
    touch(&ro.remove.header);
    touch(&ro.remove.header);  // one entry left: nothing happens
    EXPECT_EQ(entries(3), (std::vector<int>{1, 0, 0}));

    touch(&ro.save.header);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(std::vector<int>(returned, returned + 3), (std::vector<int>{1, 0, 0}));
}

TEST_F(Reorder, ExitLeavesWithoutReturningAndFullListsTakeNoInsert) {
    show(PAGEID_TRIM);
    // Four entries with room for four make a full list, so Insert has nowhere to put a new one.
    open(4, 1, 4);
    touch(&ro.insert.header);
    EXPECT_EQ(entries(4), (std::vector<int>{1, 2, 3, 4})) << "no room";
    touch(&ro.up.header);
    tap(BUT_EXIT);
    EXPECT_EQ(PAGE_GetID(), PAGEID_TRIM);
    EXPECT_EQ(returns, 0);
    // Exit skips the callback but doesn't undo the move, so a caller that wants to be able to
    // cancel must pass a copy.
    EXPECT_EQ(entries(4), (std::vector<int>{2, 1, 3, 4})) << "the array itself was edited";

    // A requested capacity of 0 (the channel order) has no Insert or Remove.
    open(5, 0, 0);
    EXPECT_FALSE(OBJ_IS_USED(&ro.insert.header));
    EXPECT_FALSE(OBJ_IS_USED(&ro.remove.header));
    EXPECT_EQ(entries(5), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Reorder, SteppingTheSelectionScrollsTheList) {
    open(10, 0, 10);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&ro.scrollable), 0);
    for (int i = 0; i < 9; i++) step(&ro.value, 1);
    EXPECT_EQ(select_text(&ro.value), "e10");
    // The top row moves by one, just enough to bring the tenth entry into view.
    EXPECT_EQ(GUI_ScrollableCurrentRow(&ro.scrollable), 1) << "the tenth row comes into view";
    for (int i = 0; i < 9; i++) step(&ro.value, -1);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&ro.scrollable), 0);
}

}  // namespace
