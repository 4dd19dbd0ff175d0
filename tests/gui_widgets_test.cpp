// Buttons, images, labels, rectangles and the text selector.
#include <string>
#include <vector>

#include "gui_harness.h"

using namespace guitest;

namespace {

// Drives buttons, images, labels, rectangles and text selectors through the harness's simulated
// touches and key presses, then checks pixels, redraw marks and callback records. Tests that look
// for a redraw mark refresh the screen first, so that the mark can only come from the call under
// test. The selector tests share one global record, which the callbacks fill and the second
// fixture resets before each test. Widgets are locals of the test, and those made inside loops are
// removed before the next case.
class GuiWidgets : public GuiTest {};

TEST_F(GuiWidgets, ButtonTypesTakeTheirPictureSize) {
    struct Case {
        ButtonType type;
        u16 w, h;
    } cases[] = {{BUTTON_MENUITEM, 440, 24}, {BUTTON_96, 96, 24},    {BUTTON_48, 48, 24},
                 {BUTTON_96x16, 96, 16},     {BUTTON_64x16, 64, 16}, {BUTTON_48x16, 48, 16},
                 {BUTTON_32x16, 32, 16}};
    for (const Case &c : cases) {
        guiButton_t b;
        guiObject_t *obj = GUI_CreateButton(&b, 3, 4, c.type, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(GUI_ButtonWidth(c.type), c.w);
        EXPECT_EQ(GUI_ButtonHeight(c.type), c.h);
        EXPECT_EQ(obj->box.width, c.w);
        EXPECT_EQ(obj->box.height, c.h);
        EXPECT_TRUE(OBJ_IS_TRANSPARENT(obj) && OBJ_IS_SELECTABLE(obj));
        // The button is a local of the loop body, so it has to leave the GUI before its storage
        // ends.
        GUI_RemoveObj(obj);
    }
}

TEST_F(GuiWidgets, ButtonEnableMarksDirtyOnlyOnChange) {
    guiButton_t b;
    guiObject_t *obj = GUI_CreateButton(&b, 0, 0, BUTTON_96, nullptr, 0, nullptr, nullptr);
    // Drawing first clears the mark left by creation. A new button is already enabled, so enabling
    // it again changes nothing, and only the later disable marks it dirty.
    GUI_RefreshScreen();
    GUI_ButtonEnable(obj, 1);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(obj));
    GUI_ButtonEnable(obj, 0);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(obj));
    EXPECT_EQ(b.flags & FLAG_ENABLE, 0);
}

TEST_F(GuiWidgets, RectangleFillAndOutline) {
    struct Case {
        LabelType style;
        u16 fill, outline;
        u16 edge, inside;  // expected pixels
    } cases[] = {
        {LABEL_FILL, 0x1111, 0x2222, 0x2222, 0x1111},
        {LABEL_FILL, 0x3333, 0x3333, 0x3333, 0x3333},  // equal colours: no separate outline
        {LABEL_TRANSPARENT, 0x3333, 0x3333, 0x3333, SCREEN},
        {LABEL_BOX, 0x4444, 0x5555, 0x5555, 0x4444},
    };
    for (const Case &c : cases) {
        // Zeroing the image keeps pixels drawn for the previous case from satisfying this one.
        memset(gui.image, 0, sizeof(gui.image));
        LabelDesc desc = {0, (u8)c.style, 0, c.fill, c.outline};
        guiRect_t r;
        GUI_CreateRect(&r, 20, 30, 40, 20, &desc);
        GUI_RefreshScreen();
        // The rectangle covers x 20 to 59 and y 30 to 49. The first point is on its left edge, the
        // second is its bottom right corner, and x = 60 further down is the first column outside,
        // which must still show the background.
        EXPECT_EQ(pixel(20, 40), c.edge) << c.style;
        EXPECT_EQ(pixel(59, 49), c.edge) << c.style;
        EXPECT_EQ(pixel(40, 40), c.inside) << c.style;
        EXPECT_EQ(pixel(60, 40), SCREEN);
        GUI_RemoveAllObjects();
        GUI_RefreshScreen();
    }
}

TEST_F(GuiWidgets, LabelBoxColoursFollowStyleAndSelection) {
    struct Case {
        LabelType style;
        bool selected;
        u16 fill, outline, inside;
    } cases[] = {
        {LABEL_LISTBOX, false, 0x0101, 0x0202, LIST_BG},  // list box colours come from the style, no outline
        {LABEL_LISTBOX, true, 0x0101, 0x0202, LIST_FG},
        {LABEL_FILL, false, 0x0101, 0x0101, 0x0101},
        {LABEL_FILL, true, 0x0101, 0x0101, 0x0101},
    };
    for (const Case &c : cases) {
        memset(gui.image, 0, sizeof(gui.image));
        LabelDesc desc = {0, (u8)c.style, 0xFFFF, c.fill, c.outline};
        guiLabel_t l;
        GUI_CreateLabelBox(&l, 100, 100, 60, 20, &desc, nullptr, nullptr, "x");
        // Selecting before the first refresh lets a single draw show the selected colours.
        if (c.selected) GUI_SetSelected(&l.header);
        GUI_RefreshScreen();
        // The box starts at (100, 100), so these points are its centre and a spot two pixels in
        // from the corner. Neither lies on the outermost row or column, where an outline could
        // differ.
        EXPECT_EQ(pixel(130, 110), c.inside) << c.style << c.selected;
        EXPECT_EQ(pixel(102, 102), c.inside) << c.style << c.selected;
        GUI_RemoveAllObjects();
        GUI_RefreshScreen();
    }
}

TEST_F(GuiWidgets, LabelCreationDefaults) {
    LabelDesc desc = {0, LABEL_FILL, 0xFFFF, 0x0101, 0x0202};
    guiLabel_t l;
    // A width of 0 is enough to turn LABEL_FILL into LABEL_NO_BOX, even with a height of 20. The
    // font of 0 in the description is replaced by the default font.
    GUI_CreateLabelBox(&l, 0, 0, 0, 20, &desc, nullptr, nullptr, "x");
    EXPECT_EQ(l.desc.style, LABEL_NO_BOX);  // no size: no box
    EXPECT_EQ(l.desc.font, Display.font[DEFAULT_FONT].font);
    GUI_RefreshScreen();
    // The copy is taken after creation, so it includes the defaults filled in there and setting it
    // again is no change. The font colour is then the only difference.
    LabelDesc same = l.desc;
    GUI_SetLabelDesc(&l, &same);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&l.header));
    same.font_color = 0x1234;
    GUI_SetLabelDesc(&l, &same);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&l.header));
}

int image_presses;
s8 last_image_press;
void on_image(guiObject_t *, s8 press_type, const void *) {
    image_presses++;
    last_image_press = press_type;
}

TEST_F(GuiWidgets, ChangeImageNoticesNewTextInTheSameBuffer) {
    // The same buffer is passed every time, so its address never changes. The new picture can only
    // be noticed by comparing the text.
    char path[32] = "media/a.bmp";
    guiImage_t img;
    guiObject_t *obj = GUI_CreateImageOffset(&img, 0, 0, 10, 10, 0, 0, path, nullptr, nullptr);
    EXPECT_FALSE(GUI_IsSelectable(obj));
    GUI_RefreshScreen();
    GUI_ChangeImage(&img, path, 0, 0);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(obj));
    strcpy(path, "media/b.bmp");
    GUI_ChangeImage(&img, path, 0, 0);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(obj));
    GUI_RefreshScreen();
    // The path is unchanged since the last refresh, so the redraw comes from the last offset going
    // from 0 to 10.
    GUI_ChangeImage(&img, path, 0, 10);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(obj));
}

TEST_F(GuiWidgets, ImageWithCallbackGetsEveryPressType) {
    guiImage_t img;
    image_presses = 0;
    guiObject_t *obj = GUI_CreateImageOffset(&img, 10, 10, 20, 20, 0, 0, "media/a.bmp", on_image, nullptr);
    EXPECT_TRUE(GUI_IsSelectable(obj));
    touch_down(10, 10);
    EXPECT_EQ(last_image_press, 0);
    touch_down(10, 10, 1);
    EXPECT_EQ(last_image_press, 1);
    touch_up();
    EXPECT_EQ(last_image_press, -1);
    EXPECT_EQ(image_presses, 3);
    // Enter adds two callbacks, which takes the count from 3 to 5.
    tap(BUT_ENTER);  // selected by the touch: Enter presses it
    EXPECT_EQ(image_presses, 5);
}

// ---------------------------------------------------------------- text selector
struct Selector {
    // Non-zero directions in the order they arrived; calls with direction 0 are not recorded.
    std::vector<int> steps;
    int selects = 0;
    int value = 50;
} sel;

// Direction 0 asks for the text without a step. It still passes through the helper, which leaves
// an in-range value alone because the short step is 1. Directions of 1 and -1 move the value by 1,
// and 2 and -2 move it by 5, within 0 to 100.
const char *value_cb(guiObject_t *, int dir, void *) {
    if (dir) sel.steps.push_back(dir);
    sel.value = GUI_TextSelectHelper(sel.value, 0, 100, (s8)dir, 1, 5, nullptr);
    return "value";
}
void select_cb(guiObject_t *, void *) {
    sel.selects++;
}
// Packs both arguments into one number so that a single check covers them: source 3 with value 77
// gives 3077.
const char *input_cb(guiObject_t *, int src, int value, void *) {
    sel.value = src * 1000 + value;
    return "";
}

class GuiTextSelect : public GuiTest {
   protected:
    // The record is global and would carry over between tests. Assigning a new one empties the
    // steps, zeroes the select count and puts the value back to 50.
    void SetUp() override {
        GuiTest::SetUp();
        sel = Selector();
    }
};

// Directions of 1 and -1 use the short step, 2 and -2 the long one. Results round to the nearest
// multiple of the short step, so with step 5 the value 7 becomes 5 and 8 becomes 10. The range
// wins over rounding: 10 + 5 is cut to 13 and stays there.
TEST_F(GuiTextSelect, HelperStepsClampsAndRounds) {
    struct Case {
        s32 value, min, max;
        s8 dir;
        u32 shortstep, longstep;
        s32 expect;
        bool changed;
    } cases[] = {
        {100, 0, 100, 1, 1, 5, 100, false},
        {0, -100, 100, -2, 1, 5, -5, true},
        {7, 0, 100, 0, 5, 10, 5, true},
        {8, 0, 100, 0, 5, 10, 10, true},
        {12, 0, 10, 0, 1, 1, 10, true},
        {-7, -100, 100, 0, 5, 10, -5, true},
        {50, 0, 100, 2, 1, 10, 60, true},
        {3, 0, 100, -2, 1, 10, 0, true},
        {0, 0, 100, -1, 1, 10, 0, false},
        {10, 0, 13, 1, 5, 10, 13, true},  // rounding never leaves the range
    };
    for (const Case &c : cases) {
        // Starting from 99 proves that the helper writes 0 when nothing changed, since a flag left
        // untouched would count as changed.
        u8 changed = 99;
        EXPECT_EQ(GUI_TextSelectHelper(c.value, c.min, c.max, c.dir, c.shortstep, c.longstep, &changed),
                  c.expect)
            << c.value << " dir " << (int)c.dir;
        EXPECT_EQ(changed != 0, c.changed) << c.value << " dir " << (int)c.dir;
    }
    // The changed flag is optional, and a null pointer must be accepted.
    EXPECT_EQ(GUI_TextSelectHelper(5, 0, 10, 1, 1, 1, nullptr), 6);
}

TEST_F(GuiTextSelect, SizesByType) {
    struct Case {
        TextSelectType type;
        u16 w, h;
    } cases[] = {{TEXTSELECT_224, 224, 16},
                 {TEXTSELECT_128, 128, 16},
                 {TEXTSELECT_64, 64, 16},
                 {TEXTSELECT_96, 96, 16},
                 {TEXTSELECT_VERT_64, 32, 48}};
    for (const Case &c : cases) {
        guiTextSelect_t ts;
        guiObject_t *obj = GUI_CreateTextSelect(&ts, 0, 0, c.type, nullptr, value_cb, nullptr);
        EXPECT_EQ(obj->box.width, c.w);
        EXPECT_EQ(obj->box.height, c.h);
        EXPECT_TRUE(OBJ_IS_TRANSPARENT(obj) && OBJ_IS_SELECTABLE(obj));
        EXPECT_TRUE(GUI_IsTextSelectEnabled(obj));
        GUI_RemoveObj(obj);
    }
}

TEST_F(GuiTextSelect, PressPictureOnlyWithSelectCallback) {
    guiTextSelect_t a, b;
    GUI_CreateTextSelect(&a, 0, 0, TEXTSELECT_128, nullptr, value_cb, nullptr);
    GUI_CreateTextSelect(&b, 0, 20, TEXTSELECT_128, select_cb, value_cb, nullptr);
    EXPECT_STREQ(a.button.file, "media/spin96.bmp");
    EXPECT_STREQ(b.button.file, "media/spinp96.bmp");
    GUI_RefreshScreen();
    // The select callback already turned pressing on, so this is no change. Turning it off swaps
    // the picture and needs a redraw.
    GUI_TextSelectEnablePress(&b, 1);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&b.header));
    GUI_TextSelectEnablePress(&b, 0);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&b.header));
    EXPECT_STREQ(b.button.file, "media/spin96.bmp");
}

TEST_F(GuiTextSelect, TapStepsOnceOnReleaseAndHoldStepsLong) {
    guiTextSelect_t ts;
    GUI_CreateTextSelect(&ts, 100, 100, TEXTSELECT_128, nullptr, value_cb, nullptr);
    // With x = 100 and width 128 the right arrow spans 212 to 227, so this is its last column.
    // Touching down only sets the state; the step waits for the release.
    touch_down(227, 105);  // right arrow: x + width - 16 .. x + width - 1
    EXPECT_TRUE(sel.steps.empty());
    EXPECT_EQ(ts.state, 2);
    touch_up();
    EXPECT_EQ(sel.steps, (std::vector<int>{1}));
    EXPECT_EQ(ts.state, 0);

    sel.steps.clear();
    // Repeats at 500, 600, 700 and 800 ms give four long steps. The release after them must not
    // add a short one.
    long_touch(100, 100, 800);  // left arrow; repeats at 500 .. 800 ms
    EXPECT_EQ(sel.steps, (std::vector<int>{-2, -2, -2, -2}));
    EXPECT_EQ(ts.state, 0);
}

TEST_F(GuiTextSelect, MiddlePressNeedsASelectCallback) {
    guiTextSelect_t a, b;
    GUI_CreateTextSelect(&a, 0, 0, TEXTSELECT_128, nullptr, value_cb, nullptr);
    GUI_CreateTextSelect(&b, 0, 50, TEXTSELECT_128, select_cb, value_cb, nullptr);
    // x = 64 lies between the two 16 pixel arrows. Without a select callback the touch is not
    // taken and returns 0; with one it returns 1, and the callback runs on release.
    EXPECT_EQ(touch_down(64, 5), 0);
    touch_up();
    EXPECT_EQ(sel.selects, 0);
    EXPECT_EQ(touch_down(64, 55), 1);
    EXPECT_EQ(sel.selects, 0);
    touch_up();
    EXPECT_EQ(sel.selects, 1);
    EXPECT_TRUE(sel.steps.empty());
}

TEST_F(GuiTextSelect, DisabledArrowsActAsTheMiddle) {
    guiTextSelect_t ts;
    GUI_CreateTextSelect(&ts, 0, 0, TEXTSELECT_128, select_cb, value_cb, nullptr);
    GUI_TextSelectEnable(&ts, 0);
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&ts.header));
    // This point is inside the left arrow, yet with the arrows disabled it selects and records no
    // step.
    tap_at(2, 2);
    EXPECT_TRUE(sel.steps.empty());
    EXPECT_EQ(sel.selects, 1);
}

TEST_F(GuiTextSelect, ButtonsOnSelectedSelector) {
    guiTextSelect_t ts;
    GUI_CreateTextSelect(&ts, 0, 0, TEXTSELECT_128, select_cb, value_cb, nullptr);
    GUI_SetSelected(&ts.header);
    tap(BUT_RIGHT);
    tap(BUT_LEFT);
    tap(BUT_LEFT);
    tap(BUT_ENTER);
    EXPECT_EQ(sel.steps, (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(sel.selects, 1);
    sel.steps.clear();
    hold(BUT_RIGHT, 750);  // long presses at about 510, 610, 710 ms
    EXPECT_EQ(sel.steps, (std::vector<int>{2, 2, 2}));
    // The taps take 50 to 51, 50 and 49, then three long steps of 5 add 15, giving 64.
    EXPECT_EQ(sel.value, 49 + 15);
}

TEST_F(GuiTextSelect, VerticalSelectorArrows) {
    guiTextSelect_t ts;
    GUI_CreateTextSelect(&ts, 200, 100, TEXTSELECT_VERT_64, nullptr, value_cb, nullptr);
    tap_at(210, 100);  // up arrow at (x + 8, y)
    tap_at(210, 140);  // down arrow at (x + 8, y + 32)
    // x = 201 is left of the arrow column, which starts at 208, and y = 120 falls between the two
    // arrows.
    tap_at(201, 120);  // middle: nothing without a select callback
    EXPECT_EQ(sel.steps, (std::vector<int>{1, -1}));
}

TEST_F(GuiTextSelect, InputSourceGoesToTheSelectedSource) {
    guiTextSelect_t ts;
    GUI_CreateTextSource(&ts, 0, 0, TEXTSELECT_128, nullptr, value_cb, input_cb, nullptr);
    GUI_HandleInput(3, 77);
    EXPECT_EQ(sel.value, 50);  // not selected
    GUI_SetSelected(&ts.header);
    // Clears the mark left by selecting, so the final check sees only the redraw caused by the
    // input.
    GUI_RefreshScreen();
    GUI_HandleInput(3, 77);
    EXPECT_EQ(sel.value, 3077);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&ts.header));
}

TEST_F(GuiTextSelect, ReleaseInUnexpectedStateIsReported) {
    guiTextSelect_t ts;
    GUI_CreateTextSelect(&ts, 0, 0, TEXTSELECT_128, nullptr, value_cb, nullptr);
    // The state is forced by hand and the handler called directly with a release (-1). It must
    // return 0, print the message and make no step.
    ts.state = 3;
    CONSOLE_CaptureBegin();
    EXPECT_EQ(GUI_TouchTextSelect(&ts.header, nullptr, -1), 0);
    EXPECT_STREQ(CONSOLE_Captured(), "Error: Should not get here\n");
    CONSOLE_CaptureEnd();
    EXPECT_TRUE(sel.steps.empty());
}
}  // namespace
