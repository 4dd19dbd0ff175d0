// The object list: hit testing, touch and button dispatch, selection and
// navigation, modal dialogs, removal and the redraw rules.
#include <map>
#include <string>
#include <vector>

#include "gui_harness.h"

using namespace guitest;

namespace {

// Drives the widget toolkit with simulated touches, buttons and refreshes, then checks what it
// reports back. The callbacks below append to one shared record, which the fixture empties before
// each test, so a test can compare exact counts and arguments. A test creates widgets in storage
// it owns, feeds input, and then reads the record, the selection and touch state, the object list
// or single pixels. Callbacks that empty the list themselves check that closing or pressing leaves
// nothing pointing at removed objects.
struct Calls {
    std::vector<std::pair<const guiObject_t *, const void *>> pressed;
    // Keyed by the data pointer given at creation, not by the object, so each rectangle whose
    // draws are counted needs a tag of its own. Looking up a tag that was never drawn gives 0.
    std::map<const void *, int> drawn;
    std::vector<guiObject_t *> notified;
    std::vector<std::pair<int, void *>> closed;
} calls;

void on_press(guiObject_t *obj, const void *data) {
    calls.pressed.push_back({obj, data});
}
void on_draw(guiObject_t *, const void *data) {
    calls.drawn[data]++;
}
void on_notify(guiObject_t *obj) {
    calls.notified.push_back(obj);
}
void on_close(u8 state, void *data) {
    calls.closed.push_back({state, data});
}
// Does nothing when called. Passing it instead of null is what makes a label touchable and
// selectable.
void on_label(guiObject_t *, s8, const void *) {}

class GuiCore : public GuiTest {
   protected:
    void SetUp() override {
        // The base set-up runs first, so anything it might record is dropped and each test starts
        // from zero counts.
        GuiTest::SetUp();
        calls = Calls();
    }
    guiObject_t *rect(guiRect_t *r, u16 x, u16 y, const void *tag) {
        // The fill 0x1234 is what the pixel checks look for to tell a drawn rectangle from the
        // screen around it. Being static, the description outlives every widget made from it.
        static const LabelDesc desc = {0, LABEL_FILL, 0, 0x1234, 0x1234};
        return GUI_CreateRectCB(r, x, y, 20, 10, &desc, on_draw, tag);
    }
    guiObject_t *button(guiButton_t *b, u16 x, u16 y, const void *tag) {
        return GUI_CreateButton(b, x, y, BUTTON_48x16, nullptr, 0, on_press, tag);
    }
};

TEST_F(GuiCore, HitTestIncludesLeftAndTopEdgesOnly) {
    // The box is half-open: x 10 with width 30 covers 10 to 39, and y 20 with height 40 covers 20
    // to 59. So 39,59 is inside while x 40 or y 60 is already outside, and adjoining boxes share
    // no pixel.
    const guiBox box = {10, 20, 30, 40};
    struct Case {
        u16 x, y;
        bool inside;
    } cases[] = {{10, 20, true},  {39, 59, true}, {25, 40, true},  {40, 20, false},
                 {10, 60, false}, {9, 20, false}, {10, 19, false}, {40, 60, false}};
    for (const Case &c : cases) {
        struct touch t = {c.x, c.y, 0, 0};
        EXPECT_EQ(coords_in_box(&box, &t) != 0, c.inside) << c.x << "," << c.y;
    }
}

TEST_F(GuiCore, ButtonActsOnReleaseWithItsObjectAndData) {
    guiButton_t b;
    int tag = {};
    guiObject_t *obj = button(&b, 100, 100, &tag);
    EXPECT_EQ(touch_down(100, 100), 1);
    EXPECT_TRUE(calls.pressed.empty());
    EXPECT_EQ(GUI_GetTouched(), obj);
    touch_up();
    ASSERT_EQ(calls.pressed.size(), 1u);
    EXPECT_EQ(calls.pressed[0].first, obj);
    EXPECT_EQ(calls.pressed[0].second, &tag);
    EXPECT_FALSE(GUI_IsButtonLongPress(obj));
    EXPECT_EQ(GUI_GetSelected(), obj);  // a released touch selects
    EXPECT_EQ(GUI_GetTouched(), nullptr);
}

TEST_F(GuiCore, LongTouchOnButtonRunsActionOnceOnRelease) {
    guiButton_t b;
    guiObject_t *obj = button(&b, 0, 0, nullptr);
    long_touch(5, 5, 900);
    EXPECT_EQ(calls.pressed.size(), 1u);
    // The long-press state must outlive the release, since it can be asked for after the action
    // has run.
    EXPECT_TRUE(GUI_IsButtonLongPress(obj));
    tap_at(5, 5);  // a new short press clears the long-press state
    EXPECT_EQ(calls.pressed.size(), 2u);
    EXPECT_FALSE(GUI_IsButtonLongPress(obj));
}

TEST_F(GuiCore, TouchSlidingOntoAnotherButtonDoesNotPressIt) {
    guiButton_t a, b;
    int ta = 0, tb = 0;
    guiObject_t *first = button(&a, 0, 0, &ta);
    button(&b, 100, 0, &tb);
    touch_down(5, 5);
    // A touch stays bound to the button it landed on. The move to x 105 is over the second button
    // but is not taken, and lifting there still runs the first button's action, with ta as its
    // data.
    EXPECT_EQ(touch_down(105, 5, 1), 0);
    EXPECT_EQ(GUI_GetTouched(), first);
    touch_up();
    ASSERT_EQ(calls.pressed.size(), 1u);
    EXPECT_EQ(calls.pressed[0].second, &ta);
}

TEST_F(GuiCore, TouchOutsideEveryWidgetIsIgnored) {
    guiButton_t a;
    guiLabel_t plain;
    static const LabelDesc desc = {0, LABEL_NO_BOX, 0xFFFF, 0, 0};
    button(&a, 0, 0, nullptr);
    GUI_CreateLabelBox(&plain, 200, 200, 50, 20, &desc, nullptr, nullptr, "text");  // no press callback
    EXPECT_EQ(touch_down(300, 100), 0);
    touch_up();
    // This point is inside the label's box, 200 to 249 by 200 to 219. It is refused because the
    // label has no press callback, whereas the touch before it hit no box at all.
    EXPECT_EQ(touch_down(210, 210), 0);
    touch_up();
    EXPECT_TRUE(calls.pressed.empty());
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

TEST_F(GuiCore, SelectionOnTouchCanBeTurnedOff) {
    guiButton_t a;
    GUI_ChangeSelectionOnTouch(0);
    button(&a, 0, 0, nullptr);
    tap_at(1, 1);
    EXPECT_EQ(calls.pressed.size(), 1u);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
}

TEST_F(GuiCore, UpDownNavigationWrapsAndSkipsHiddenAndPlainObjects) {
    guiButton_t b[4];
    guiLabel_t plain;
    static const LabelDesc desc = {0, LABEL_NO_BOX, 0xFFFF, 0, 0};
    guiObject_t *o0 = button(&b[0], 0, 0, nullptr);
    GUI_CreateLabelBox(&plain, 0, 20, 40, 16, &desc, nullptr, nullptr, "plain");
    guiObject_t *o1 = button(&b[1], 0, 40, nullptr);
    guiObject_t *o2 = button(&b[2], 0, 60, nullptr);
    guiObject_t *o3 = button(&b[3], 0, 80, nullptr);
    GUI_SetHidden(o2, 1);
    GUI_SelectionNotify(on_notify);

    // With nothing selected, the first UP lands on o0. From there DOWN passes over the plain label
    // to o1, over the hidden o2 to o3, then wraps to o0. UP walks the same ring backwards.
    struct Step {
        int button;
        guiObject_t *expect;
    } steps[] = {{BUT_UP, o0}, {BUT_DOWN, o1}, {BUT_DOWN, o3}, {BUT_DOWN, o0},
                 {BUT_UP, o3}, {BUT_UP, o1},   {BUT_UP, o0},   {BUT_UP, o3}};
    for (const Step &s : steps) {
        tap(s.button);
        EXPECT_EQ(GUI_GetSelected(), s.expect) << "after " << INPUT_ButtonName(s.button);
    }
    // Every step moves to a different object, so each of the eight taps must notify exactly once.
    ASSERT_EQ(calls.notified.size(), ARRAY_COUNT(steps));
    EXPECT_EQ(calls.notified.back(), o3);
}

TEST_F(GuiCore, SingleSelectableStaysSelected) {
    guiButton_t b;
    guiObject_t *only = button(&b, 0, 0, nullptr);
    GUI_SelectionNotify(on_notify);
    for (int but : {BUT_DOWN, BUT_DOWN, BUT_UP, BUT_UP}) {
        tap(but);
        EXPECT_EQ(GUI_GetSelected(), only);
    }
    // The first tap selects the button. The other three wrap round to the same object, which is no
    // change and so must not notify.
    EXPECT_EQ(calls.notified.size(), 1u);  // selected once, never again
}

TEST_F(GuiCore, HoldingDownRepeatsTheMove) {
    guiButton_t b[8];
    for (int i = 0; i < 8; i++) button(&b[i], 0, (u16)(20 * i), nullptr);
    // 750 ms: long presses at about 510 and 610 and 710 ms, then the release.
    hold(BUT_DOWN, 750);
    // Four moves from no selection: b[0], b[1] and b[2] on the repeats, then b[3] on the release.
    // Eight buttons keep the walk well short of wrapping, so the index tells the number of moves.
    EXPECT_EQ(GUI_GetSelected(), &b[3].header);
}

// A page's own button handler, behind the toolkit's.
struct PageHandler {
    // Registration is given the address of this member, so a test must unregister it before its
    // local handler goes out of scope.
    buttonAction action{};
    std::vector<unsigned> events;
};
unsigned page_buttons(u32, unsigned flags, void *data) {
    static_cast<PageHandler *>(data)->events.push_back(flags);
    return 1;
}

TEST_F(GuiCore, ExitFirstDropsSelectionThenReachesThePage) {
    PageHandler page;
    BUTTON_RegisterCallback(&page.action, CHAN_ButtonMask(BUT_EXIT) | CHAN_ButtonMask(BUT_TRIM_LV_NEG),
                            BUTTON_PRESS | BUTTON_RELEASE, page_buttons, &page);
    guiButton_t b;
    guiObject_t *obj = button(&b, 0, 0, nullptr);
    GUI_SetSelected(obj);
    // Registered after the selection is made, so the one notification expected below is the change
    // to null.
    GUI_SelectionNotify(on_notify);
    tap(BUT_EXIT);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    ASSERT_EQ(calls.notified.size(), 1u);
    EXPECT_EQ(calls.notified[0], nullptr);
    // Neither half of the first tap may reach the page: its press dropped the selection, and the
    // release belongs to that press.
    EXPECT_TRUE(page.events.empty());
    tap(BUT_EXIT);
    EXPECT_EQ(page.events, (std::vector<unsigned>{BUTTON_PRESS, BUTTON_RELEASE}));
    BUTTON_UnregisterCallback(&page.action);
}

TEST_F(GuiCore, LeftRightEnterWithoutSelectionPassToThePage) {
    guiButton_t b;
    button(&b, 0, 0, nullptr);
    PageHandler page;
    BUTTON_RegisterCallback(&page.action, CHAN_ButtonMask(BUT_ENTER) | CHAN_ButtonMask(BUT_LEFT),
                            BUTTON_PRESS, page_buttons, &page);
    tap(BUT_ENTER);
    tap(BUT_LEFT);
    // The handler asked for presses only, so each tap counts once: one event for ENTER and one for
    // LEFT.
    EXPECT_EQ(page.events.size(), 2u);
    EXPECT_TRUE(calls.pressed.empty());
    BUTTON_UnregisterCallback(&page.action);
}

TEST_F(GuiCore, EnterOnSelectedButtonPressesItOnRelease) {
    guiButton_t b;
    int tag = {};
    guiObject_t *obj = button(&b, 0, 0, &tag);
    GUI_SetSelected(obj);
    press(BUT_ENTER);
    EXPECT_TRUE(calls.pressed.empty());
    EXPECT_EQ(GUI_GetTouched(), obj);  // drawn pressed while held
    release(BUT_ENTER);
    ASSERT_EQ(calls.pressed.size(), 1u);
    EXPECT_EQ(calls.pressed[0].second, &tag);
    EXPECT_EQ(GUI_GetTouched(), nullptr);  // and released afterwards
    tap_at(1, 1);                          // touch still works
    EXPECT_EQ(calls.pressed.size(), 2u);
}

// A page-opening button: the next page's widgets reuse the old page's records.
guiButton_t replaced_button;
// The order matters. Objects are linked through their own headers, so the list is emptied while
// the record is intact. Only then are its bytes overwritten, so that a later read finds garbage
// instead of plausible old values.
void replace_page(guiObject_t *obj, const void *data) {
    on_press(obj, data);
    GUI_RemoveAllObjects();
    memset(&replaced_button, 0xA5, sizeof(replaced_button));
}

TEST_F(GuiCore, EnterOnButtonThatReplacesThePageReadsNothingOfTheOldRecord) {
    guiObject_t *obj =
        GUI_CreateButton(&replaced_button, 0, 0, BUTTON_48x16, nullptr, 0, replace_page, nullptr);
    GUI_SetSelected(obj);
    tap(BUT_ENTER);  // the sanitizer build stops here if the record is read after the press
    EXPECT_EQ(calls.pressed.size(), 1u);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    EXPECT_EQ(GUI_GetTouched(), nullptr);
    tap(BUT_ENTER);  // nothing is selected any more
    EXPECT_EQ(calls.pressed.size(), 1u);
}

TEST_F(GuiCore, DialogTakesEveryButtonAndGivesThemBack) {
    guiButton_t page_but;
    guiObject_t *page_obj = button(&page_but, 0, 0, nullptr);
    GUI_SetSelected(page_obj);
    // This handler is in place before the dialog opens. It must see nothing while the dialog is
    // up, and both the press and the release of the same button once the dialog has closed.
    PageHandler trims;
    BUTTON_RegisterCallback(&trims.action, CHAN_ButtonMask(BUT_TRIM_LV_NEG), BUTTON_PRESS | BUTTON_RELEASE,
                            page_buttons, &trims);

    guiDialog_t dlg;
    int data = {};
    guiObject_t *d = GUI_CreateDialog(&dlg, 96, 50, 288, 150, "Title", nullptr, on_close, dtOkCancel, &data);
    EXPECT_EQ(GUI_IsModal(), d);
    // Button places are relative to the dialog: 96 + 47 = 143 and 96 + 145 = 241 across, and 173
    // down, which is 27 above the bottom edge at 200.
    EXPECT_EQ(dlg.but1.header.box.x, 96 + 47);
    EXPECT_EQ(dlg.but2.header.box.x, 96 + 145);
    EXPECT_EQ(dlg.but1.header.box.y, 50 + 150 - 27);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but2.header);  // Cancel first

    tap_at(1, 1);  // the page's button under the dialog
    EXPECT_TRUE(calls.pressed.empty());
    tap(BUT_TRIM_LV_NEG);
    EXPECT_TRUE(trims.events.empty());
    tap(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but1.header);
    tap(BUT_DOWN);
    EXPECT_EQ(GUI_GetSelected(), &dlg.but2.header);

    tap(BUT_EXIT);
    ASSERT_EQ(calls.closed.size(), 1u);
    EXPECT_EQ(calls.closed[0].first, 0);
    EXPECT_EQ(calls.closed[0].second, nullptr);  // no string callback: cbData was the text
    EXPECT_EQ(GUI_IsModal(), nullptr);
    EXPECT_EQ(GUI_GetDialog(), nullptr);
    // Closing hands the selection back to the object that had it when the dialog opened.
    EXPECT_EQ(GUI_GetSelected(), page_obj);
    EXPECT_EQ(dlg.but1.header.next, nullptr);
    tap(BUT_TRIM_LV_NEG);
    EXPECT_EQ(trims.events.size(), 2u);
    BUTTON_UnregisterCallback(&trims.action);
}

const char *dialog_text(guiObject_t *, void *) {
    return "message";
}

TEST_F(GuiCore, DialogOkByEnterAndByTouch) {
    // A dialog with one button uses but1 for it, so touching but1 gives 1 for dtOk but 0 for
    // dtCancel. ENTER on dtOkCancel gives 0 because Cancel is selected at the start.
    struct Case {
        bool by_touch;
        DialogType type;
        int result;
    } cases[] = {{false, dtOk, 1}, {true, dtOk, 1}, {true, dtCancel, 0}, {false, dtOkCancel, 0}};
    for (const Case &c : cases) {
        calls = Calls();
        guiDialog_t dlg;
        int data = {};
        GUI_CreateDialog(&dlg, 100, 40, 280, 160, "T", dialog_text, on_close, c.type, &data);
        if (c.by_touch) {
            tap_at(dlg.but1.header.box.x + 3, dlg.but1.header.box.y + 3);
        } else {
            tap(BUT_ENTER);
        }
        ASSERT_EQ(calls.closed.size(), 1u);
        EXPECT_EQ(calls.closed[0].first, c.result);
        EXPECT_EQ(calls.closed[0].second, &data);  // with a string callback the data is passed on
        EXPECT_TRUE(GUI_IsEmpty());
    }
}

void close_and_clear(u8, void *) {
    GUI_RemoveAllObjects();
}

TEST_F(GuiCore, DialogCallbackThatRebuildsThePageLeavesNoStaleSelection) {
    guiButton_t page_but;
    // A closing dialog normally restores this selection. Here the close callback has already
    // removed the button, so the selection must end as null and not return to an object no longer
    // listed.
    GUI_SetSelected(button(&page_but, 0, 0, nullptr));
    guiDialog_t dlg;
    GUI_CreateDialog(&dlg, 100, 40, 280, 160, "T", nullptr, close_and_clear, dtOk, (void *)"text");
    tap(BUT_ENTER);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    DialogClose(&dlg.header, 1);  // closing again does nothing
    EXPECT_TRUE(GUI_IsEmpty());
}

TEST_F(GuiCore, RefreshDrawsOnlyDirtyObjects) {
    guiRect_t r[3];
    int tags[3] = {};
    for (int i = 0; i < 3; i++) rect(&r[i], (u16)(30 * i), 0, &tags[i]);
    GUI_RefreshScreen();
    for (int &t : tags) EXPECT_EQ(calls.drawn[&t], 1);
    GUI_RefreshScreen();
    for (int &t : tags) EXPECT_EQ(calls.drawn[&t], 1);
    // Only the middle object is marked, so the counts go from 1, 1, 1 to 1, 2, 1.
    _GUI_Redraw(&r[1].header);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&r[1].header));
    GUI_RefreshScreen();
    EXPECT_EQ(calls.drawn[&tags[0]], 1);
    EXPECT_EQ(calls.drawn[&tags[1]], 2);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&r[1].header));
    GUI_RedrawAllObjects();
    GUI_RefreshScreen();
    for (int &t : tags) EXPECT_GE(calls.drawn[&t], 2);
}

TEST_F(GuiCore, HiddenDirtyObjectIsErasedNotDrawn) {
    guiRect_t r;
    int tag = {};
    rect(&r, 10, 10, &tag);
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(15, 15), 0x1234);
    GUI_SetHidden(&r.header, 1);
    GUI_SetHidden(&r.header, 1);  // same state: nothing more
    // Hiding leaves the object dirty so that its area is erased. The refresh clears the mark
    // without calling the draw callback, and the count stays at 1.
    GUI_RefreshScreen();
    EXPECT_EQ(calls.drawn[&tag], 1);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&r.header));
    GUI_SetHidden(&r.header, 0);
    GUI_RefreshScreen();
    EXPECT_EQ(calls.drawn[&tag], 2);
}

TEST_F(GuiCore, RemovingSelectedObjectClearsItAndRepaintsOnlyTheDialog) {
    guiRect_t page_rect;
    int page_tag = 0, dlg_tag = 0;
    guiButton_t b;
    rect(&page_rect, 0, 200, &page_tag);
    guiDialog_t dlg;
    GUI_CreateDialog(&dlg, 100, 40, 280, 160, "T", nullptr, on_close, dtNone, (void *)"x");
    guiObject_t *sel = button(&b, 120, 80, nullptr);
    guiRect_t dlg_rect;
    rect(&dlg_rect, 120, 120, &dlg_tag);
    GUI_SetSelected(sel);
    GUI_RefreshScreen();  // first refresh after creation: full repaint under the dialog
    int page_before = calls.drawn[&page_tag], dlg_before = calls.drawn[&dlg_tag];

    GUI_RemoveObj(sel);
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    // With a dialog open, removing an object asks only for the weaker repaint. The refresh then
    // leaves the page's count alone but still draws dlg_rect, which was marked by hand.
    EXPECT_EQ(GUI_FullRedrawPending(), REDRAW_IF_NOT_MODAL);
    _GUI_Redraw(&dlg_rect.header);
    GUI_RefreshScreen();
    EXPECT_EQ(calls.drawn[&page_tag], page_before);  // the page under the dialog is left alone
    EXPECT_EQ(calls.drawn[&dlg_tag], dlg_before + 1);
    EXPECT_EQ(GUI_FullRedrawPending(), REDRAW_ONLY_DIRTY);

    GUI_RemoveObj(sel);  // twice: harmless
    GUI_RemoveObj(&dlg.header);
    GUI_RemoveObj(&dlg.header);
    // Removing the dialog also takes the objects listed after it, dlg_rect included, so the page's
    // rectangle becomes the last one.
    EXPECT_EQ(page_rect.header.next, nullptr);
    GUI_RefreshScreen();
    EXPECT_EQ(calls.drawn[&page_tag], page_before + 1);  // dialog gone: full repaint
}

TEST_F(GuiCore, RemoveHierObjectsCutsTheTail) {
    guiRect_t r[4];
    for (int i = 0; i < 4; i++) rect(&r[i], (u16)(i * 30), 0, nullptr);
    GUI_SetSelected(&r[3].header);
    GUI_RemoveHierObjects(&r[2].header);
    EXPECT_EQ(r[1].header.next, nullptr);
    EXPECT_FALSE(OBJ_IS_USED(&r[2].header));
    // The selected r[3] was never named in the call; it went with the tail behind r[2], and the
    // selection must go with it.
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    GUI_RemoveHierObjects(&r[0].header);
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(GUI_FullRedrawPending(), REDRAW_EVERYTHING);
    GUI_RefreshScreen();  // redrawing with nothing on screen
    EXPECT_EQ(GUI_FullRedrawPending(), REDRAW_ONLY_DIRTY);
}

TEST_F(GuiCore, SelectionFrameIsDrawnInsideTheBox) {
    guiRect_t r;
    rect(&r, 50, 50, nullptr);  // 20 x 10
    GUI_SetSelected(&r.header);
    GUI_RefreshScreen();
    // The box covers x 50 to 69 and y 50 to 59. The frame takes two pixels on each side, such as x
    // 50, 51 and 68, 69, so x 52 still shows the fill.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(pixel(50 + i, 55), SELECT);
        EXPECT_EQ(pixel(69 - i, 55), SELECT);
        EXPECT_EQ(pixel(60, 50 + i), SELECT);
        EXPECT_EQ(pixel(60, 59 - i), SELECT);
    }
    EXPECT_EQ(pixel(52, 55), 0x1234);
    GUI_SetSelectable(&r.header, 0);  // losing the flag drops the selection
    EXPECT_EQ(GUI_GetSelected(), nullptr);
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(50, 55), 0x1234);
}

TEST_F(GuiCore, LabelWithPressCallbackIsTouchableAndSelectable) {
    static const LabelDesc desc = {0, LABEL_NO_BOX, 0xFFFF, 0, 0};
    guiLabel_t a, b;
    guiObject_t *pa = GUI_CreateLabelBox(&a, 0, 0, 50, 20, &desc, nullptr, on_label, "a");
    guiObject_t *pb = GUI_CreateLabelBox(&b, 0, 30, 50, 20, &desc, nullptr, nullptr, "b");
    EXPECT_TRUE(GUI_IsSelectable(pa));
    EXPECT_FALSE(GUI_IsSelectable(pb));
    EXPECT_EQ(touch_down(10, 10), 1);
    touch_up();
    EXPECT_EQ(GUI_GetSelected(), pa);
}
}  // namespace

namespace {
// A page that builds a widget again into the storage it already uses must not
// turn the list into a ring (every walk would follow it for ever) nor lose
// the objects after it: the widget keeps its place.
TEST_F(GuiCore, CreatingAnAlreadyListedObjectAgainKeepsItsPlace) {
    guiRect_t r[3];
    int tags[3] = {};
    for (int i = 0; i < 3; i++) rect(&r[i], (u16)(i * 30), 0, &tags[i]);
    // Covers the last, the middle and the first place in the list, as each has different
    // neighbours to keep linked.
    for (int again : {2, 1, 0}) {
        SCOPED_TRACE(again);
        rect(&r[again], (u16)(again * 30), 40, &tags[again]);
        std::vector<guiObject_t *> order;
        // The limit of 10 ends the walk if the list has become a ring, so the test fails on the
        // comparison instead of hanging.
        for (guiObject_t *o = GUI_ListHead(); o && order.size() < 10; o = o->next) order.push_back(o);
        EXPECT_EQ(order, (std::vector<guiObject_t *>{&r[0].header, &r[1].header, &r[2].header}));
        GUI_RefreshScreen();
        EXPECT_EQ(pixel(again * 30 + 5, 45), 0x1234);  // drawn at its new place
    }
}

// A dialog built again while it is open replaces the old one: one dialog,
// its buttons once, and the buttons given back when it closes.
TEST_F(GuiCore, DialogCreatedAgainWhileOpenReplacesIt) {
    guiButton_t page;
    button(&page, 0, 0, nullptr);
    GUI_SetSelected(&page.header);
    guiDialog_t dlg;
    for (int i = 0; i < 2; i++)
        GUI_CreateDialog(&dlg, 100, 40, 288, 160, "T", nullptr, on_close, dtOkCancel, (void *)"x");
    std::vector<guiObject_t *> order;
    for (guiObject_t *o = GUI_ListHead(); o && order.size() < 10; o = o->next) order.push_back(o);
    EXPECT_EQ(order,
              (std::vector<guiObject_t *>{&page.header, &dlg.header, &dlg.but1.header, &dlg.but2.header}));
    tap(BUT_EXIT);
    ASSERT_EQ(calls.closed.size(), 1u);  // only the open dialog is closed (the replaced one was removed)
    EXPECT_EQ(calls.closed[0].first, 0);
    EXPECT_EQ(GUI_GetDialog(), nullptr);
    EXPECT_EQ(order.size(), 4u);
    GUI_SetSelected(&page.header);
    // If the replaced dialog had left its hold on the buttons behind, this ENTER would not reach
    // the page's button.
    tap(BUT_ENTER);  // the buttons reach the page again
    EXPECT_EQ(calls.pressed.size(), 1u);
}
}  // namespace
