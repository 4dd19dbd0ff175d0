// The scroll bar and the scrollable list: rows built on demand, scrolling by
// selection and by the bar, remembered positions.
#include <vector>

#include "gui_harness.h"

using namespace guitest;

namespace {

// Backing store for the list under test. Labels are indexed by position on screen and reused as
// the list scrolls, while rows is indexed by absolute row, so a list may show at most 16 rows of
// two columns and hold at most 64 items.
struct ListFixture {
    guiLabel_t labels[16][2];
    // Each entry holds its own index. A label's callback data points at its entry, which lets
    // row_of tell which row a reused label stands for.
    int rows[64];
    int columns = 1;
    bool selectable = true;
    std::vector<int> built;  // absolute rows built, in order
    std::vector<int> pressed;
} lst;

// Only press type -1 is recorded, so other press types do not add entries.
void row_pressed(guiObject_t *, s8 press_type, const void *data) {
    if (press_type == -1) lst.pressed.push_back(*(const int *)data);
}

int build_row(int absrow, int relrow, int y, void *) {
    static const LabelDesc desc = {0, LABEL_LISTBOX, 0xFFFF, 0, 0};
    lst.built.push_back(absrow);
    // A label without a press callback is not selectable, and that is how lst.selectable takes
    // effect.
    for (int c = 0; c < lst.columns; c++)
        GUI_CreateLabelBox(&lst.labels[relrow][c], (u16)(10 + 100 * c), (u16)y, 90, 29, &desc, nullptr,
                           lst.selectable ? row_pressed : nullptr, &lst.rows[absrow]);
    return 1;
}

// Has to find the same label that build_row filled for this position and column.
guiObject_t *get_obj(int relrow, int col, void *) {
    return &lst.labels[relrow][col].header;
}

// Valid only for labels made by build_row, since it reads their callback data as a row number;
// null gives -1.
int row_of(guiObject_t *obj) {
    return obj ? *(const int *)((guiLabel_t *)obj)->cb_data : -1;
}
// Compares addresses, so null or an object outside the fixture gives -1.
int col_of(guiObject_t *obj) {
    for (auto &row : lst.labels)
        for (int c = 0; c < 2; c++)
            if (&row[c].header == obj) return c;
    return -1;
}

class GuiLists : public GuiTest {
   protected:
    guiScrollable_t sc;
    void SetUp() override {
        GuiTest::SetUp();
        // Done after the base class has dropped all objects, because this overwrites labels that
        // an earlier list may have used.
        lst = ListFixture();
        for (int i = 0; i < 64; i++) lst.rows[i] = i;
    }
    // Builds the first rows at once, so lst.columns and lst.selectable must be set before. The
    // default height holds 232 / 29 = 8 rows.
    void make(u8 items, u16 height = 232) {
        GUI_CreateScrollable(&sc, 0, 20, 320, height, 29, items, build_row, get_obj, nullptr, nullptr);
    }
};

TEST_F(GuiLists, ShowsWhatFitsAndScrollsOneRowPastTheEdge) {
    make(20);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&sc), 8);
    EXPECT_EQ(lst.built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The bar takes 16 of the 320 columns.
    EXPECT_EQ(sc.header.box.width, 304);
    EXPECT_FALSE(OBJ_IS_HIDDEN(&sc.scrollbar.header));
    EXPECT_EQ(GUI_GetSelected(), nullptr);  // rows are selectable, so the list itself is not selected

    // The first press only selects row 0, so eight presses end on row 7 without scrolling.
    for (int i = 0; i < 8; i++) tap(BUT_DOWN);
    EXPECT_EQ(row_of(GUI_GetSelected()), 7);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 0);
    tap(BUT_DOWN);
    EXPECT_EQ(row_of(GUI_GetSelected()), 8);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 1);
    EXPECT_EQ(GUI_GetSelected(), &lst.labels[7][0].header);  // the new last shown row
    // Away from the ends the bar marks the middle of the shown rows: first row 1 plus half of 8.
    EXPECT_EQ(sc.scrollbar.cur_pos, 1 + 8 / 2);
    EXPECT_EQ(GUI_FullRedrawPending(), REDRAW_IF_NOT_MODAL);  // the old rows were removed
}

TEST_F(GuiLists, UpAndDownWrapThroughTheWholeList) {
    make(20);
    tap(BUT_UP);  // nothing selected: the first
    EXPECT_EQ(row_of(GUI_GetSelected()), 0);
    tap(BUT_UP);  // wraps to the last row, scrolling to the end
    EXPECT_EQ(row_of(GUI_GetSelected()), 19);
    // The last first row is 20 - 8 = 12.
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 12);
    // At the end the bar takes the last item, not 12 + 4, so that its mark reaches the end of the
    // track; at the top it takes 0.
    EXPECT_EQ(sc.scrollbar.cur_pos, 19);
    tap(BUT_DOWN);  // and back to the top
    EXPECT_EQ(row_of(GUI_GetSelected()), 0);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 0);
    EXPECT_EQ(sc.scrollbar.cur_pos, 0);
}

TEST_F(GuiLists, ColumnsAreVisitedInOrder) {
    lst.columns = 2;
    make(10);
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 5; i++) {
        tap(BUT_DOWN);
        seen.push_back({row_of(GUI_GetSelected()), col_of(GUI_GetSelected())});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    // From row 2 column 0, two steps back pass row 1 column 1 and stop at row 1 column 0.
    tap(BUT_UP);
    tap(BUT_UP);
    EXPECT_EQ(row_of(GUI_GetSelected()), 1);
    EXPECT_EQ(col_of(GUI_GetSelected()), 0);
    EXPECT_EQ(GUI_GetScrollableObj(&sc, 1, 1), &lst.labels[1][1].header);
    EXPECT_EQ(GUI_GetScrollableObj(&sc, 9, 0), nullptr);  // not shown
}

TEST_F(GuiLists, ListWhoseRowsAllShowHidesItsBar) {
    // Five rows need 145 of the 232 pixels.
    make(5);
    EXPECT_EQ(GUI_ScrollableVisibleRows(&sc), 5);
    EXPECT_TRUE(OBJ_IS_HIDDEN(&sc.scrollbar.header));
    EXPECT_EQ(touch_down(sc.scrollbar.header.box.x + 2, 22), 0);  // a hidden bar takes no touch
    touch_up();
}

TEST_F(GuiLists, ListWithoutSelectableRowsScrollsOneRowPerButton) {
    lst.selectable = false;
    make(20);
    EXPECT_EQ(GUI_GetSelected(), &sc.header);
    tap(BUT_DOWN);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 1);
    tap(BUT_DOWN);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 2);
    tap(BUT_UP);
    tap(BUT_UP);
    // Unlike a list with selectable rows, this one does not wrap.
    tap(BUT_UP);  // row 0 stays
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 0);
    EXPECT_EQ(GUI_GetSelected(), &sc.header);
}

TEST_F(GuiLists, TouchReachesRowWidgets) {
    make(20);
    // Row 3 starts at y = 20 + 87 = 107, so the touch lands five pixels into it.
    tap_at(20, 20 + 29 * 3 + 5);
    EXPECT_EQ(lst.pressed, (std::vector<int>{3}));
    EXPECT_EQ(row_of(GUI_GetSelected()), 3);
}

TEST_F(GuiLists, ScrollBarArrowsPageAndKeepTheSelectionOnScreen) {
    make(20);
    tap(BUT_DOWN);  // row 0
    const u16 bx = sc.scrollbar.header.box.x;
    tap_at(bx + 4, 20 + 232 - 5);  // down arrow: one row
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 1);
    EXPECT_EQ(row_of(GUI_GetSelected()), 1);  // row 0 scrolled off: first shown row
    // 500 ms gives exactly one repeat, which moves a page of 8 rows from 1 to 9; the release adds
    // no single step.
    long_touch(bx + 4, 20 + 232 - 5, 500);    // one long step: a page
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 9);
    EXPECT_EQ(row_of(GUI_GetSelected()), 9);
    // Two repeats ask for more than is left, and the first row stops at 12.
    long_touch(bx + 4, 20 + 232 - 5, 600);  // clamped at the end
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 12);
    tap_at(bx + 4, 22);  // up arrow
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 11);
    // Row 12 was the first shown row and is still on screen after one step up, so the selection
    // stays on it.
    EXPECT_EQ(row_of(GUI_GetSelected()), 12);
    EXPECT_EQ(sc.scrollbar.state, 2);
}

TEST_F(GuiLists, RememberedPositionsRoundTrip) {
    lst.columns = 2;
    make(20);
    guiObject_t *obj = GUI_ShowScrollableRowCol(&sc, 14, 1);
    EXPECT_EQ(row_of(obj), 14);
    EXPECT_EQ(col_of(obj), 1);
    // The list scrolls just far enough to make row 14 the last shown: 14 - 8 + 1.
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 7);
    int pos = GUI_ScrollableGetObjRowOffset(&sc, obj);
    // The position packs the first shown row times 256 with the object's index among those shown:
    // 7 rows of 2 columns before it, plus column 1.
    EXPECT_EQ(pos, 7 * 256 + 15);
    // Scrolls away first, so that restoring the position has to move the list back.
    GUI_ShowScrollableRowOffset(&sc, 0);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 0);
    guiObject_t *back = GUI_ShowScrollableRowOffset(&sc, pos);
    EXPECT_EQ(row_of(back), 14);
    EXPECT_EQ(col_of(back), 1);
    EXPECT_EQ(row_of(GUI_ShowScrollableRowOffset(&sc, 7 * 256 + 200)), 14);  // fewer: the last one
    EXPECT_EQ(GUI_ShowScrollableRowCol(&sc, 20, 0), nullptr);
}

TEST_F(GuiLists, RemovingTheListRemovesItsRowsAndBar) {
    make(20);
    tap(BUT_DOWN);
    // The label lives in lst, so it can still be inspected after the list is gone.
    guiObject_t *row = GUI_GetSelected();
    GUI_RemoveObj(&sc.header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_FALSE(OBJ_IS_USED(row));
    EXPECT_FALSE(OBJ_IS_USED(&sc.scrollbar.header));
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    hold(BUT_DOWN, 700);  // the bar's button registration is gone too
    GUI_RefreshScreen();
}

// A page that builds its list again without removing it first gets one list
// with one bar, showing from the top, and keeps working.
TEST_F(GuiLists, ListCreatedAgainInPlaceReplacesTheOldOne) {
    // An object ahead of the list, to show that the new list goes after it.
    guiLabel_t before;
    GUI_CreateLabelBox(&before, 0, 0, 10, 10, nullptr, nullptr, nullptr, "x");
    make(20);
    for (int i = 0; i < 9; i++) tap(BUT_DOWN);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 1);
    lst.built.clear();
    make(20);
    std::vector<guiObject_t *> order;
    // The limit of 10 ends the walk even if the links form a loop. The row labels are not expected
    // in this chain, only the list and its bar.
    for (guiObject_t *o = GUI_ListHead(); o && order.size() < 10; o = o->next) order.push_back(o);
    EXPECT_EQ(order, (std::vector<guiObject_t *>{&before.header, &sc.header, &sc.scrollbar.header}));
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 0);
    EXPECT_EQ(lst.built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    for (int i = 0; i < 9; i++) tap(BUT_DOWN);
    EXPECT_EQ(row_of(GUI_GetSelected()), 8);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 1);
    GUI_RefreshScreen();
}

int bar_answer;
std::vector<int> bar_dirs;
// Stands in for a list: it logs the direction, 1 for a step and 2 for a page with the sign giving
// up or down, and its answer becomes the bar's position unless negative.
int bar_cb(guiObject_t *, u8, s8 dir, void *) {
    bar_dirs.push_back(dir);
    return bar_answer;
}

TEST_F(GuiLists, ScrollBarDrawing) {
    guiScrollbar_t one, bar;
    GUI_CreateScrollbar(&one, 0, 0, 100, 1, nullptr, bar_cb, nullptr);
    GUI_CreateScrollbar(&bar, 100, 20, 232, 11, nullptr, bar_cb, nullptr);
    GUI_SetScrollbar(&bar, 10);
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(5, 50), SCREEN);  // one item: not drawn
    // An arrow of 16 rows at each end leaves a track of 200; for the last of 11 items the mark
    // covers its final ten rows.
    EXPECT_EQ(pixel(108, 20 + 16 + 190), SB_FG);
    EXPECT_EQ(pixel(108, 20 + 16 + 199), SB_FG);
    EXPECT_EQ(pixel(108, 20 + 16 + 189), SB_BG);
    EXPECT_EQ(pixel(108, 20 + 16), SB_BG);  // the mark fills the track to its end
    EXPECT_EQ(GUI_GetScrollbarNumItems(&bar), 11);
}

TEST_F(GuiLists, ScrollBarTouchAsksItsCallback) {
    guiScrollbar_t bar;
    bar_dirs.clear();
    GUI_CreateScrollbar(&bar, 100, 20, 200, 5, nullptr, bar_cb, nullptr);
    bar_answer = 3;
    tap_at(104, 20 + 200 - 3);
    EXPECT_EQ(bar.cur_pos, 3);
    EXPECT_EQ(bar.state, 8);
    bar_answer = -1;
    // Repeats at 500 and 600 ms give two page steps, and neither the first touch nor the release
    // adds a -1.
    long_touch(104, 22, 600);
    EXPECT_EQ(bar.cur_pos, 3);  // negative: no change
    EXPECT_EQ(bar.state, 2);
    EXPECT_EQ(touch_down(104, 100), 0);  // the track does nothing
    touch_up();
    EXPECT_EQ(bar_dirs, (std::vector<int>{1, -2, -2}));
}
}  // namespace
