// The reorder page: edits the order of a short list for the page that
// opened it (move up, move down, copy, insert, remove) and hands the result
// back on Save. Entries are the original places plus 1, 255 for an inserted
// entry and 0 for the unused places after the last one.
#include <cstring>

#include "config/language.h"
#include "pages/480x272x16/pages.h"
#include "target.h"

namespace {
// Original places count from 1 in a u8, so a list must stay below 255 entries or its last place
// would look like an inserted one.
constexpr u8 NEW_ENTRY = 255;
// Must equal the size of reorder_obj.name, which row_cb indexes with the visible row.
constexpr int SHOWN_ROWS = 9;

// What the caller asked for and the state of the edit. While count is not 0, selected and copyto
// are below it, and the places from count to max - 1 hold 0; every action keeps this.
struct reorder_list {
    reorder_return_cb return_page;
    reorder_text_cb text_cb;
    u8 *list;
    u8 count;
    u8 selected;
    u8 max;
    u8 copyto;
};
// Kept out of pagemem because PAGE_ShowReorderList fills it while the caller is still the current
// page and may need its own data there.
struct reorder_list rl;
// The caller's limit before PAGE_ReorderInit raises it; 0 hides Insert and Remove.
u8 requested_max;

struct reorder_obj *const objs = &gui_objs.u.reorder;

// Places past the last entry hold no entry and stay blank: the owner's text
// function knows only real entries and would name a nonexistent one.
const char *entry_text(u8 entry) {
    return rl.text_cb && entry ? rl.text_cb(entry) : "";
}

// A list row, filled in the list's selection colour when it holds the
// entry being worked on, so the pilot sees which one moves.
struct LabelDesc row_desc(int absrow) {
    struct LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = LABEL_LISTBOX;
    // An empty list has selected at 0 too, and without the count check its blank first row would
    // be filled.
    if (rl.count && absrow == rl.selected) {
        desc.style = LABEL_FILL;
        desc.fill_color = desc.outline_color = Display.listbox.fg_color;
    }
    return desc;
}

void restyle_rows() {
    for (guiLabel_t &name : objs->name) {
        // With fewer entries than visible rows some labels were never created. For the others
        // cb_data holds the absolute row that row_cb stored.
        if (!OBJ_IS_USED(&name.header)) continue;
        struct LabelDesc desc = row_desc((int)(intptr_t)name.cb_data);
        GUI_SetLabelDesc(&name, &desc);
    }
}

void mark_dirty() {
    _GUI_Redraw(&objs->value.header);
    _GUI_Redraw(&objs->copy.header);
    _GUI_Redraw(&objs->scrollable.header);
    for (guiLabel_t &name : objs->name)
        if (OBJ_IS_USED(&name.header)) _GUI_Redraw(&name.header);
    restyle_rows();
}

// Scrolls the list just enough to show the row being worked on. The rows
// hold nothing selectable, so the list is moved by its first row.
void show_selected_row() {
    // With 9 rows shown from row 0, selecting row 9 gives 9 - 9 + 1 = 1, so the list moves by one
    // row. A selection above the first row becomes the first row itself.
    int first = GUI_ScrollableCurrentRow(&objs->scrollable);
    int shown = GUI_ScrollableVisibleRows(&objs->scrollable);
    if (rl.selected < first)
        first = rl.selected;
    else if (rl.selected >= first + shown)
        first = rl.selected - shown + 1;
    else
        return;
    GUI_ShowScrollableRowOffset(&objs->scrollable, first << 8);
}

const char *value_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    // With no entries the upper limit below would be -1 and there is no entry to read.
    if (!rl.count) return "";
    rl.selected = (u8)GUI_TextSelectHelper(rl.selected, 0, rl.count - 1, (s8)dir, 1, 5, nullptr);
    show_selected_row();
    restyle_rows();
    return entry_text(rl.list[rl.selected]);
}

const char *copy_cb(guiObject_t *obj, int dir, void *data) {
    (void)obj;
    (void)data;
    if (!rl.count) return "";
    rl.copyto = (u8)GUI_TextSelectHelper(rl.copyto, 0, rl.count - 1, (s8)dir, 1, 5, nullptr);
    return entry_text(rl.list[rl.copyto]);
}

void swap(int a, int b) {
    u8 t = rl.list[a];
    rl.list[a] = rl.list[b];
    rl.list[b] = t;
}

// The values are the callback data of the buttons and the indexes of action_names, so both depend
// on this order.
enum ReorderAction { MOVE_UP, MOVE_DOWN, APPLY, INSERT, REMOVE };

void press_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    switch ((intptr_t)data) {
        case MOVE_UP:
            if (rl.selected > 0) {
                swap(rl.selected, rl.selected - 1);
                rl.selected--;
            }
            break;
        case MOVE_DOWN:
            if (rl.selected + 1 < rl.count) {
                swap(rl.selected, rl.selected + 1);
                rl.selected++;
            }
            break;
        case APPLY:
            // Overwrites the target instead of moving it away: 1 2 3 with the first entry selected
            // and the third as target becomes 1 2 1, and entry 3 is gone.
            if (rl.copyto != rl.selected && rl.count) rl.list[rl.copyto] = rl.list[rl.selected];
            break;
        case INSERT:
            if (rl.count < rl.max) {
                // Opens a gap at the selected place, so 1 2 3 with the second selected becomes 1
                // 255 2 3. The count must still be the old one here. In an empty list nothing
                // moves and the new entry takes place 0.
                memmove(&rl.list[rl.selected + 1], &rl.list[rl.selected], rl.count - rl.selected);
                rl.count++;
                rl.list[rl.selected] = NEW_ENTRY;
            }
            break;
        case REMOVE:
            // The last remaining entry can't be removed. Removing the third of 1 2 3 moves no
            // bytes, clears that place, and selected steps back from 2 to 1 to stay on an entry.
            if (rl.count >= 2) {
                memmove(&rl.list[rl.selected], &rl.list[rl.selected + 1], rl.count - rl.selected - 1);
                rl.list[rl.count - 1] = 0;
                rl.count--;
                if (rl.selected == rl.count) rl.selected--;
                if (rl.copyto >= rl.count) rl.copyto = (u8)(rl.count - 1);
            }
            break;
        default:
            break;
    }
    mark_dirty();
}

void save_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    // The owner gets the list before the page closes. Leaving without Save skips this call, but
    // the owner's array has been changed all the same, as the page edits it directly.
    if (rl.return_page) rl.return_page(rl.list);
    PAGE_Pop();
}

const char *name_cb(guiObject_t *obj, const void *data) {
    (void)obj;
    return entry_text(rl.list[(intptr_t)data]);
}

int row_cb(int absrow, int relrow, int y, void *data) {
    (void)data;
    if (relrow >= SHOWN_ROWS) return 0;
    struct LabelDesc desc = row_desc(absrow);
    GUI_CreateLabelBox(&objs->name[relrow], 192, (u16)y, 184, 24, &desc, name_cb, nullptr,
                       (const void *)(intptr_t)absrow);
    return 0;
}

constexpr const char *action_names[] = {_tr_noop("Move Up"), _tr_noop("Move Down"), _tr_noop("Copy To"),
                                        _tr_noop("Insert"), _tr_noop("Remove")};
static_assert(ARRAY_COUNT(action_names) == REMOVE + 1);

const char *action_text(guiObject_t *obj, const void *data) {
    (void)obj;
    return _tr(action_names[(intptr_t)data]);
}

const char *save_text(guiObject_t *obj, const void *data) {
    (void)obj;
    (void)data;
    return _tr("Save");
}

void create_button(guiButton_t *b, u16 y, enum ReorderAction action) {
    GUI_CreateButton(b, 88, y, BUTTON_96x16, action_text, 0, press_cb, (const void *)(intptr_t)action);
}
}  // namespace

void PAGE_ShowReorderList(u8 *list, u8 count, u8 selected, u8 max_allowed, reorder_text_cb text_cb,
                          reorder_return_cb return_page) {
    rl.list = list;
    rl.count = count;
    rl.selected = selected;
    rl.max = max_allowed;
    rl.copyto = selected;
    rl.text_cb = text_cb;
    rl.return_page = return_page;
    PAGE_PushByID(PAGEID_REORDER, 0);
}

void PAGE_ReorderInit(int page) {
    (void)page;
    requested_max = rl.max;
    // A limit below the count would cut off existing entries. With 5 entries and a limit of 0 the
    // limit becomes 5, which allows reordering but no growth.
    if (rl.max < rl.count) rl.max = rl.count;
    if (rl.selected >= rl.count) rl.selected = rl.count ? (u8)(rl.count - 1) : 0;
    if (rl.copyto >= rl.count) rl.copyto = rl.selected;
    // Starts from the original order each time, so each value tells the owner where that entry
    // came from.
    for (int i = 0; i < rl.max; i++) rl.list[i] = i < rl.count ? (u8)(i + 1) : 0;
    PAGE_ShowHeader("");
    GUI_CreateButton(&objs->save, 380, 4, BUTTON_96, save_text, 0, save_cb, nullptr);
    create_button(&objs->up, 40, MOVE_UP);
    create_button(&objs->down, 60, MOVE_DOWN);
    GUI_CreateTextSelect(&objs->value, 88, 90, TEXTSELECT_96, nullptr, value_cb, nullptr);
    create_button(&objs->apply, 110, APPLY);
    GUI_CreateTextSelect(&objs->copy, 88, 130, TEXTSELECT_96, nullptr, copy_cb, nullptr);
    if (requested_max) {
        create_button(&objs->insert, 160, INSERT);
        create_button(&objs->remove, 180, REMOVE);
    }
    // The list gets a row for each allowed place, not just for the present entries, so Insert
    // finds a blank row ready and the list needn't be built again.
    GUI_CreateScrollable(&objs->scrollable, 192, 40, 200, 216, 24, rl.max, row_cb, nullptr, nullptr, nullptr);
}
