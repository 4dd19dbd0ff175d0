// The on-screen keyboard: key positions of its three layouts, typing by touch
// and by buttons, limits, Done and Exit, and that it keeps every input while open.
#include <string>
#include <vector>

#include "gui_harness.h"

using namespace guitest;

namespace {

std::vector<u16> tunes;
void heard(u16 music) {
    tunes.push_back(music);
}

int done_calls;
guiObject_t *done_obj;
void on_done(guiObject_t *obj, void *) {
    done_calls++;
    done_obj = obj;
}

// Centre of a key cell: rows 52 high from y = 46; the printable keys of a row,
// 32 wide, are centred on the screen.
int row_y(int row) {
    return 46 + 52 * row + 26;
}
int key_x(int printable_keys, int index) {
    return (480 - printable_keys * 32) / 2 + 32 * index + 16;
}
constexpr int CAPS_X = 20, DEL_X = 455, SWITCH_X = 25, SPACE_X = 240, DONE_X = 450;

class GuiKeyboard : public GuiTest {
   protected:
    guiKeyboard_t kb;
    char text[32] = "";
    s32 result = 1;
    void SetUp() override {
        GuiTest::SetUp();
        tunes.clear();
        done_calls = 0;
        done_obj = nullptr;
        MUSIC_SetPlayObserver(heard);
    }
    void TearDown() override {
        MUSIC_SetPlayObserver(nullptr);
        GuiTest::TearDown();
    }
    void open(KeyboardType type, s32 max) { GUI_CreateKeyboard(&kb, type, text, max, on_done, &result); }
    u16 key_fill(int x, int row) { return pixel(x, row_y(row) - 12); }  // inside the key, above its label
};

TEST_F(GuiKeyboard, EveryPrintableKeyTypesItsCharacterWhereItIsDrawn) {
    struct Row {
        KeyboardType type;
        bool to_special;  // reached through the layout switch key
        int row, keys;
        const char *typed;
    } rows[] = {
        {KEYBOARD_ALPHA, false, 0, 10, "qwertyuiop"}, {KEYBOARD_ALPHA, false, 1, 9, "asdfghjkl"},
        {KEYBOARD_ALPHA, false, 2, 7, "zxcvbnm"},     {KEYBOARD_ALPHA, true, 0, 10, "1234567890"},
        {KEYBOARD_ALPHA, true, 1, 10, "-/:#()$&@\""}, {KEYBOARD_ALPHA, true, 2, 5, ".,?!'"},
        {KEYBOARD_NUM, false, 0, 3, "123"},           {KEYBOARD_NUM, false, 1, 3, "456"},
        {KEYBOARD_NUM, false, 2, 3, "789"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        GUI_RemoveAllObjects();
        text[0] = 0;
        open(r.type, r.type == KEYBOARD_NUM ? 999999 : 20);
        if (r.to_special) tap_at(SWITCH_X, row_y(3));
        GUI_RefreshScreen();
        for (int i = 0; i < r.keys; i++) {
            int x = key_x(r.keys, i);
            // Until the first touch the layout's first key is highlighted: drawn pressed.
            bool highlighted = !r.to_special && r.row == 0 && i == 0;
            EXPECT_EQ(key_fill(x, r.row), highlighted ? KB_TEXT1 : KB_KEY1) << i;
            EXPECT_EQ(touch_down(x, row_y(r.row)), 1);
            EXPECT_EQ(key_fill(x, r.row), KB_TEXT1) << i;  // drawn pressed: the colours swap
            touch_up();
            EXPECT_EQ(key_fill(x, r.row), KB_KEY1) << i;
        }
        EXPECT_STREQ(text, r.typed);
        // Between two keys of the row nothing is typed.
        tap_at(key_x(r.keys, 0) - 32, row_y(r.row));
        EXPECT_STREQ(text, r.typed);
    }
    GUI_RefreshScreen();
    EXPECT_EQ(pixel(2, 2), KB_FILL);
    EXPECT_EQ(pixel(240, 30), 0xFFFF);  // the text field
    EXPECT_EQ(key_fill(DONE_X, 3), KB_KEY3);
    EXPECT_EQ(key_fill(DEL_X, 2), KB_KEY2);
}

TEST_F(GuiKeyboard, CapsSpaceDeleteAndTheLayoutSwitch) {
    open(KEYBOARD_ALPHA, 20);
    GUI_RefreshScreen();
    tap_at(key_x(10, 0), row_y(0));
    tap_at(CAPS_X, row_y(2));
    tap_at(key_x(10, 0), row_y(0));
    tap_at(SPACE_X, row_y(3));
    tap_at(CAPS_X, row_y(2));
    tap_at(key_x(9, 0), row_y(1));
    EXPECT_STREQ(text, "qQ a");
    tap_at(DEL_X, row_y(2));
    EXPECT_STREQ(text, "qQ ");
    tap_at(SWITCH_X, row_y(3));
    EXPECT_EQ(kb.type, KEYBOARD_SPECIAL);
    tap_at(SWITCH_X, row_y(3));
    EXPECT_EQ(kb.type, KEYBOARD_ALPHA);
    long_touch(DEL_X, row_y(2), 700);  // holding Delete clears the text
    EXPECT_STREQ(text, "");
    tap_at(DEL_X, row_y(2));  // nothing left to delete
    EXPECT_STREQ(text, "");
    EXPECT_EQ(done_calls, 0);
}

TEST_F(GuiKeyboard, TextStopsAtItsLimitWithTheMaxLengthTune) {
    open(KEYBOARD_ALPHA, 23);
    for (int i = 0; i < 25; i++) tap_at(key_x(10, i % 10), row_y(0));
    EXPECT_EQ(std::string(text), "qwertyuiopqwertyuiopqwe");
    int maxlen = 0;
    for (u16 t : tunes) maxlen += t == MUSIC_MAXLEN;
    EXPECT_EQ(maxlen, 2);
}

TEST_F(GuiKeyboard, NumberStaysWithinItsLimit) {
    open(KEYBOARD_NUM, 999999);
    const int digits[] = {9, 9, 9, 9, 9, 9, 9};
    for (int d : digits) tap_at(key_x(3, (d - 1) % 3), row_y((d - 1) / 3));
    EXPECT_STREQ(text, "999999");  // a seventh digit would pass the limit
    tap_at(DEL_X, row_y(2));
    tap_at(DEL_X, row_y(2));
    tap_at(key_x(1, 0), row_y(3));  // 0
    EXPECT_STREQ(text, "99990");
    GUI_RemoveAllObjects();
    strcpy(text, "25");
    open(KEYBOARD_NUM, 255);
    tap_at(key_x(3, 1), row_y(0));  // 252 fits under 255
    EXPECT_STREQ(text, "252");
    tap_at(key_x(3, 0), row_y(0));  // 2521 does not
    EXPECT_STREQ(text, "252");
}

TEST_F(GuiKeyboard, ButtonsMoveTheHighlightAndWrap) {
    open(KEYBOARD_ALPHA, 20);
    GUI_RefreshScreen();
    EXPECT_EQ(key_fill(key_x(10, 0), 0), KB_TEXT1);  // Q starts highlighted
    struct Step {
        int button;
        int row, col;
    } steps[] = {
        {BUT_LEFT, 0, 9},   // wraps to P
        {BUT_DOWN, 1, 8},   // the shorter row keeps its last key: L
        {BUT_DOWN, 2, 8},   // Delete
        {BUT_DOWN, 3, 2},   // Done: the bottom row's last key
        {BUT_DOWN, 0, 2},   // wraps to the top: E
        {BUT_UP, 3, 2},     // and back up to the bottom row
        {BUT_RIGHT, 3, 0},  // wraps along the row to the layout switch
    };
    for (const Step &s : steps) {
        tunes.clear();
        tap(s.button);
        EXPECT_EQ(kb.last_row, s.row) << s.button;
        EXPECT_EQ(kb.last_col, s.col) << s.button;
        EXPECT_EQ(tunes, std::vector<u16>{MUSIC_KEY_PRESSING});
    }
    GUI_RefreshScreen();
    EXPECT_EQ(key_fill(SWITCH_X, 3), KB_TEXT2);  // highlighted: colours swapped
    EXPECT_EQ(key_fill(key_x(10, 0), 0), KB_KEY1);
    // Enter acts on the highlighted key: switch layouts, the switch key keeps the highlight.
    tap(BUT_ENTER);
    EXPECT_EQ(kb.type, KEYBOARD_SPECIAL);
    EXPECT_EQ(kb.last_row, 3);
    EXPECT_EQ(kb.last_col, 0);
    tap(BUT_DOWN);  // to "1"
    tap(BUT_ENTER);
    tap(BUT_ENTER);
    EXPECT_STREQ(text, "11");
    // Holding Enter on Delete clears the text.
    tap(BUT_DOWN);
    tap(BUT_DOWN);
    for (int i = 0; i < 5; i++) tap(BUT_RIGHT);  // row 2: . , ? ! ' Delete
    EXPECT_EQ(kb.last_col, 5);
    hold(BUT_ENTER, 1500);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(done_calls, 0);
}

TEST_F(GuiKeyboard, DoneAndExitEndEditingWithTheirResult) {
    struct Case {
        bool by_exit;
        s32 before, after;
    } cases[] = {{false, 0, 1}, {false, -3, 1}, {false, 5, 5}, {true, 1, 0}};
    for (const Case &c : cases) {
        GUI_RemoveAllObjects();
        done_calls = 0;
        result = c.before;
        open(KEYBOARD_ALPHA, 20);
        if (c.by_exit) {
            tap(BUT_EXIT);
        } else {
            tap(BUT_DOWN);
            tap(BUT_DOWN);
            tap(BUT_DOWN);
            tap(BUT_RIGHT);
            tap(BUT_RIGHT);  // Done
            tap(BUT_ENTER);
        }
        EXPECT_EQ(done_calls, 1);
        EXPECT_EQ(done_obj, &kb.header);
        EXPECT_EQ(result, c.after);
        // The keyboard's buttons are released with the end of editing.
        tunes.clear();
        tap(BUT_RIGHT);
        EXPECT_TRUE(tunes.empty());
    }
    // Done by touch calls back and leaves the result as the caller set it.
    GUI_RemoveAllObjects();
    done_calls = 0;
    result = 7;
    open(KEYBOARD_ALPHA, 20);
    tap_at(DONE_X, row_y(3));
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(result, 7);
}

int page_presses;
void page_button(guiObject_t *, const void *) {
    page_presses++;
}

TEST_F(GuiKeyboard, TakesEveryTouchAndButtonWhileOpenAndGivesThemBack) {
    guiButton_t page;
    GUI_CreateButton(&page, 0, 0, BUTTON_96, nullptr, 0, page_button, nullptr);
    GUI_SetSelected(&page.header);
    open(KEYBOARD_ALPHA, 20);
    page_presses = 0;
    tap(BUT_ENTER);
    EXPECT_STREQ(text, "q");           // Enter typed the highlighted Q, the selected page button saw nothing
    EXPECT_EQ(touch_down(10, 10), 1);  // over the page button, but the keyboard takes it
    touch_up();
    EXPECT_EQ(page_presses, 0);
    EXPECT_STREQ(text, "q");
    GUI_RemoveObj(&kb.header);
    tap(BUT_ENTER);
    EXPECT_EQ(page_presses, 1);
    tap_at(10, 10);
    EXPECT_EQ(page_presses, 2);
    GUI_RemoveObj(&kb.header);  // a second removal is harmless
    EXPECT_FALSE(GUI_IsEmpty());
}

}  // namespace
