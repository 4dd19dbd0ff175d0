// The scrollable list: a window of rows of a longer list. Only the shown rows
// have widgets; they live in the list's own object list and are rebuilt by
// the row callback whenever the first shown row changes.
#include <cstring>

#include "gui/gui.h"

namespace {
// Shows a movable window over a longer list and keeps the selection and the scroll bar in step
// with it. Scrolling, selection moves and row lookups all go through create_scrollable_objs, which
// picks the first row, removes the old widgets, collects new ones from row_cb and updates the bar.
// A widget pointer taken before such a call may be stale afterwards, so positions are carried
// across as an absolute row and a column, counted over selectable, unhidden widgets.
constexpr u16 BAR_WIDTH = 16;

// The size callback counts in units of row_height: size 2 at a row_height of 20 is 40 pixels.
// Sizes below 1 count as 1, so that rows take up height and the layout loop moves down.
int row_pixels(const guiScrollable_t *sc, int row) {
    int n = sc->size_cb ? sc->size_cb(row, sc->cb_data) : 1;
    if (n < 1) n = 1;
    return n * sc->row_height;
}

u8 is_shown(const guiScrollable_t *sc, int row) {
    return row >= sc->cur_row && row < sc->cur_row + sc->visible_rows;
}

// The first row to show so that row r is fully visible, moving as little as possible.
int adjust_row(const guiScrollable_t *sc, int r) {
    // For an empty list this gives -1, which the next line lifts to 0, so the order of the two
    // limits matters.
    if (r > sc->item_count - 1) r = sc->item_count - 1;
    if (r < 0) r = 0;
    if (r < sc->cur_row) return r;
    int first = sc->cur_row;
    // Drops rows from the top until rows first to r fit. With a box of 100, rows of 20 and cur_row
    // 0, r = 6 needs 140, then 120, then 100 pixels, so first becomes 2. A row taller than the box
    // ends up as the first row.
    while (first < r) {
        int total = 0;
        for (int i = first; i <= r; i++) total += row_pixels(sc, i);
        if (total <= sc->header.box.height && r - first + 1 <= sc->max_visible_rows) break;
        first++;
    }
    return first;
}

void update_scrollbar(guiScrollable_t *sc) {
    guiScrollbar_t *bar = &sc->scrollbar;
    if (sc->visible_rows >= sc->item_count) {
        GUI_SetHidden(&bar->header, 1);
        return;
    }
    GUI_SetHidden(&bar->header, 0);
    // The mark sits exactly at an end when the window does, and otherwise at the window's middle
    // row: with 20 items, 5 shown and cur_row 4 it is at 6.
    if (sc->cur_row == 0)
        GUI_SetScrollbar(bar, 0);
    else if (sc->cur_row + sc->visible_rows >= sc->item_count)
        GUI_SetScrollbar(bar, (u8)(sc->item_count - 1));
    else
        GUI_SetScrollbar(bar, (u8)(sc->cur_row + sc->visible_rows / 2));
}

guiObject_t *last_of(guiObject_t *head) {
    while (head && head->next) head = head->next;
    return head;
}

// Bring row r into view (r >= 0) or show from row -r (r < 0), building the rows.
void create_scrollable_objs(guiScrollable_t *sc, int r) {
    int first;
    // A caller passing -first for row 0 lands here too, and adjust_row also answers 0 for it.
    if (r >= 0) {
        first = adjust_row(sc, r);
    } else {
        first = -r;
        if (first > sc->item_count - 1) first = sc->item_count - 1;
        if (first < 0) first = 0;
    }
    // With the first row unchanged the widgets stay as they are, so pointers to them remain
    // usable.
    if (sc->head && first == sc->cur_row) return;
    GUI_RemoveScrollableObjs(&sc->header);
    sc->cur_row = (u8)first;

    // While the list is swapped out, the widgets row_cb creates gather in a chain of their own;
    // the swap back below must follow on every path.
    guiObject_t *outer = GUI_SwapList(nullptr);
    const int bottom = sc->header.box.y + sc->header.box.height;
    int y = sc->header.box.y, count = 0;
    for (int row = first; y < bottom && row < sc->item_count && count < sc->max_visible_rows; row++) {
        guiObject_t *before = last_of(GUI_ListHead());
        sc->row_cb(row, count, y, sc->cb_data);
        // The row's first widget is the one after the former tail. Later code counts rows by this
        // mark, so row_cb has to create at least one widget per row.
        guiObject_t *start = before ? before->next : GUI_ListHead();
        if (start) start->flags |= OBJ_ROW_START;
        y += row_pixels(sc, row);
        // y is now the row's lower edge. With a row_height of 20, a row reaching 16 pixels below
        // the box still counts as shown, one reaching 17 does not.
        if (y - bottom > sc->row_height - 4) break;  // mostly below the box: not a shown row
        count++;
    }
    sc->head = GUI_SwapList(outer);
    sc->visible_rows = sc->selectable_rows = (u8)count;
    for (guiObject_t *obj = sc->head; obj; obj = obj->next) obj->flags |= OBJ_SCROLLABLE;
    update_scrollbar(sc);
}

u8 usable(const guiObject_t *obj) {
    return OBJ_IS_SELECTABLE(obj) && !OBJ_IS_HIDDEN(obj);
}

// Selectable object number col (col < 0: the last) of shown row rel, or none; *count gets how many there are.
guiObject_t *nth_in_row(const guiScrollable_t *sc, int rel, int col, int *count) {
    int row = -1, n = 0;
    guiObject_t *found = nullptr, *last = nullptr;
    for (guiObject_t *obj = sc->head; obj; obj = obj->next) {
        // The row mark is tested before the filter, so a hidden or unselectable first widget still
        // opens its row.
        if (OBJ_IS_ROWSTART(obj)) row++;
        if (row != rel || !usable(obj)) continue;
        if (n == col) found = obj;
        last = obj;
        n++;
    }
    if (count) *count = n;
    return col < 0 ? last : found;
}

u8 has_selectable(const guiScrollable_t *sc) {
    for (guiObject_t *obj = sc->head; obj; obj = obj->next)
        if (usable(obj)) return 1;
    return 0;
}

void position_of(const guiScrollable_t *sc, const guiObject_t *target, int *absrow, int *col) {
    int row = -1, c = 0;
    for (guiObject_t *obj = sc->head; obj; obj = obj->next) {
        if (OBJ_IS_ROWSTART(obj)) {
            row++;
            c = 0;
        }
        // Leaves after the row mark was handled but before counting the target, so col is the
        // number of usable widgets ahead of it in its row.
        if (obj == target) break;
        if (usable(obj)) c++;
    }
    *absrow = sc->cur_row + (row < 0 ? 0 : row);
    *col = c;
}

// The object at (row, col), scrolling as needed. A negative col means the
// last selectable object; a row without one passes on to the next row going
// forward, or the previous row going backward.
guiObject_t *object_at(guiScrollable_t *sc, int row, int col) {
    while (row >= 0 && row < sc->item_count) {
        if (!is_shown(sc, row)) create_scrollable_objs(sc, row);
        // A rebuild can leave the row uncounted when it hangs too far below the box; giving up
        // here avoids using a wrong relative row.
        if (!is_shown(sc, row)) return nullptr;
        int n = 0;
        guiObject_t *obj = nth_in_row(sc, row - sc->cur_row, col, &n);
        if (obj) return obj;
        if (col < 0) {
            row--;
        } else {
            // A column past the row's end continues at the start of the next row, which is how
            // stepping by col + 1 crosses rows.
            row++;
            col = 0;
        }
    }
    return nullptr;
}

int scroll_cb(guiObject_t *parent, u8 pos, s8 direction, void *data) {
    (void)pos;
    (void)data;
    guiScrollable_t *sc = (guiScrollable_t *)parent;
    int first = sc->cur_row;
    if (direction >= 2)
        first += sc->visible_rows;
    else if (direction <= -2)
        first -= sc->visible_rows;
    else
        first += direction;
    // A page down from row 12 with 20 items and 5 shown asks for 17 and gets 15. If the list is
    // shorter than the window the result is negative, and the next line makes it 0.
    if (first > sc->item_count - sc->visible_rows) first = sc->item_count - sc->visible_rows;
    if (first < 0) first = 0;

    int row = -1, col = 0;
    guiObject_t *sel = GUI_GetSelected();
    if (sel && OBJ_IS_SCROLLABLE(sel) && GUI_FindScrollableParent(sel) == sc) {
        // The rebuild removes the selected widget, so its place is noted first and looked up again
        // afterwards; a place outside the new window moves to the nearest shown row.
        position_of(sc, sel, &row, &col);
        if (row < first) {
            row = first;
            col = 0;
        }
    }
    create_scrollable_objs(sc, -first);
    if (row >= 0) {
        if (row >= sc->cur_row + sc->visible_rows) {
            row = sc->cur_row + sc->visible_rows - 1;
            col = 0;
        }
        guiObject_t *obj = object_at(sc, row, col);
        if (obj) GUI_SetSelected(obj);
    }
    // A negative answer tells the bar to keep its position, which update_scrollbar has already
    // set.
    return -1;
}
}  // namespace

guiObject_t *GUI_CreateScrollable(guiScrollable_t *scrollable, u16 x, u16 y, u16 width, u16 height,
                                  u8 row_height, u8 item_count, scroll_row_cb row_cb,
                                  scroll_getobj_cb getobj_cb, scroll_size_cb size_cb, void *data) {
    GUI_ClearRecord(&scrollable->header, sizeof(*scrollable));
    // The height is divided by row_height below, so zero is not allowed through.
    if (row_height == 0) row_height = 1;
    guiObject_t *obj = &scrollable->header;
    obj->box = {x, y, (u16)(width > BAR_WIDTH ? width - BAR_WIDTH : 0), height};
    obj->Type = Scrollable;
    obj->flags = OBJ_SELECTABLE;
    scrollable->item_count = item_count;
    scrollable->row_height = row_height;
    // Rounds to the nearest row: with rows of 20, a height of 110 gives 6 rows and 109 gives 5.
    int max_rows = (height + row_height / 2) / row_height;
    scrollable->max_visible_rows = (u8)(max_rows < item_count ? max_rows : item_count);
    scrollable->row_cb = row_cb;
    scrollable->getobj_cb = getobj_cb;
    scrollable->size_cb = size_cb;
    scrollable->cb_data = data;
    connect_object(obj);
    // The bar must be set up before the rows, because building them ends in update_scrollbar,
    // which changes it.
    GUI_CreateScrollbar(&scrollable->scrollbar, (u16)(x + width - BAR_WIDTH), y, height, item_count, obj,
                        scroll_cb, nullptr);
    if (row_cb) create_scrollable_objs(scrollable, 0);
    // Without selectable rows the list itself takes the selection, so Up and Down scroll it.
    if (!has_selectable(scrollable)) GUI_SelectQuiet(obj);
    return obj;
}

// Emptying head also makes the next create_scrollable_objs rebuild even when the first row is the
// same.
void GUI_RemoveScrollableObjs(guiObject_t *obj) {
    guiScrollable_t *sc = (guiScrollable_t *)obj;
    while (sc->head) GUI_RemoveObjFrom(&sc->head, sc->head);
}

void GUI_DrawScrollable(guiObject_t *obj) {
    guiScrollable_t *sc = (guiScrollable_t *)obj;
    if (!sc->head) {
        GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
        return;
    }
    for (guiObject_t *o = sc->head; o; o = o->next) {
        if (OBJ_IS_HIDDEN(o)) {
            OBJ_SET_DIRTY(o, 0);
            continue;
        }
        if (OBJ_IS_TRANSPARENT(o)) GUI_DrawBackground(o->box.x, o->box.y, o->box.width, o->box.height);
        GUI_DrawObject(o);
    }
}

guiObject_t *GUI_GetScrollableObj(guiScrollable_t *scrollable, int row, int col) {
    // Takes an absolute row, but getobj_cb gets one relative to the window: row 6 with cur_row 4
    // is passed as 2.
    if (!scrollable->getobj_cb || !is_shown(scrollable, row)) return nullptr;
    return scrollable->getobj_cb(row - scrollable->cur_row, col, scrollable->cb_data);
}

guiObject_t *GUI_ShowScrollableRowCol(guiScrollable_t *scrollable, int absrow, int col) {
    if (absrow < 0 || absrow >= scrollable->item_count) return nullptr;
    // Needed even for a row already shown, since the last one may hang over the bottom edge and is
    // then moved fully into view.
    create_scrollable_objs(scrollable, absrow);
    return object_at(scrollable, absrow, col);
}

guiObject_t *GUI_ShowScrollableRowOffset(guiScrollable_t *scrollable, int row_idx) {
    // Undoes the packing of GUI_ScrollableGetObjRowOffset: 770 is first row 3 and usable widget 2,
    // counted from the top of the window. If fewer widgets exist now, the last one is returned.
    create_scrollable_objs(scrollable, -(row_idx >> 8));
    int idx = row_idx & 0xFF, n = 0;
    guiObject_t *last = nullptr;
    for (guiObject_t *obj = scrollable->head; obj; obj = obj->next) {
        if (!usable(obj)) continue;
        if (n++ == idx) return obj;
        last = obj;
    }
    return last;
}

int GUI_ScrollableGetObjRowOffset(guiScrollable_t *scrollable, guiObject_t *obj) {
    int idx = 0, n = 0;
    for (guiObject_t *o = scrollable->head; o; o = o->next) {
        if (!usable(o)) continue;
        if (o == obj) {
            idx = n;
            break;
        }
        n++;
    }
    return scrollable->cur_row * 256 + idx;
}

int GUI_ScrollableCurrentRow(guiScrollable_t *scrollable) {
    return scrollable->cur_row;
}
int GUI_ScrollableVisibleRows(guiScrollable_t *scrollable) {
    return scrollable->visible_rows;
}

guiScrollable_t *GUI_FindScrollableParent(guiObject_t *obj) {
    // Searches the current object list, so it finds nothing for a list whose outer chain is
    // swapped out during a rebuild.
    for (guiObject_t *o = GUI_ListHead(); o; o = o->next) {
        if (o->Type != Scrollable) continue;
        guiScrollable_t *sc = (guiScrollable_t *)o;
        for (guiObject_t *child = sc->head; child; child = child->next)
            if (child == obj) return sc;
    }
    return nullptr;
}

guiObject_t *GUI_ScrollableGetNextSelectable(guiScrollable_t *scrollable, guiObject_t *obj) {
    if (obj) {
        int row, col;
        position_of(scrollable, obj, &row, &col);
        return object_at(scrollable, row, col + 1);
    }
    if (has_selectable(scrollable)) return object_at(scrollable, 0, 0);
    // With nothing to select, the row just below the window is brought into view, and null reports
    // that no widget was chosen.
    create_scrollable_objs(scrollable, scrollable->cur_row + scrollable->visible_rows);
    return nullptr;
}

guiObject_t *GUI_ScrollableGetPrevSelectable(guiScrollable_t *scrollable, guiObject_t *obj) {
    if (obj) {
        int row, col;
        position_of(scrollable, obj, &row, &col);
        return col > 0 ? object_at(scrollable, row, col - 1) : object_at(scrollable, row - 1, -1);
    }
    if (has_selectable(scrollable)) return object_at(scrollable, scrollable->item_count - 1, -1);
    if (scrollable->cur_row > 0) create_scrollable_objs(scrollable, scrollable->cur_row - 1);
    return nullptr;
}
