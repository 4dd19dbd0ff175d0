// The toolkit drawn with the shipped data directory: the real display style,
// fonts and pictures. Each widget kind and state is compared with a golden
// screen (tests/golden/gui_*.png); a few checks read pixels or the text the
// widgets were given, so a wrong golden cannot hide a wrong behaviour.
#include <filesystem>
#include <string>
#include <vector>

#include "config/display.h"
#include "gui_harness.h"
#include "support/golden.h"

using namespace guitest;

namespace {

// The shipped data directory is only read: nothing here writes files.
struct InDataDir {
    std::filesystem::path old = std::filesystem::current_path();
    InDataDir() { std::filesystem::current_path(screen::source_dir() + "/filesystem/zadu12"); }
    ~InDataDir() { std::filesystem::current_path(old); }
};

class GuiLook : public GuiTest {
   protected:
    InDataDir *here = nullptr;
    void SetUp() override {
        GuiTest::SetUp();
        here = new InDataDir;
        FONT_Reset();
        CONSOLE_CaptureBegin();
        CONFIG_ReadDisplay();
        CONSOLE_CaptureEnd();
        ASSERT_STREQ(CONSOLE_Captured(), "");
        ASSERT_NE(Display.font[DEFAULT_FONT].font, 0);
        GUI_RemoveAllObjects();
        GUI_DrawScreen();
        bg.assign(gui.image, gui.image + sizeof(gui.image));
    }
    std::vector<u8> bg;  // the empty screen: the background picture
    u16 bg_pixel(int x, int y) const { return screen::at(bg.data(), x, y); }
    void TearDown() override {
        GuiTest::TearDown();
        LCD_SetFont(0);
        FONT_Reset();
        set_style();
        delete here;
    }
    // Draws the page the way the event loop does and checks no picture or
    // font was missing on the way.
    void show() {
        CONSOLE_CaptureBegin();
        GUI_RefreshScreen();
        CONSOLE_CaptureEnd();
        EXPECT_STREQ(CONSOLE_Captured(), "");
    }
    static u16 rgb(u32 c) { return (u16)(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F)); }
};

void no_press(guiObject_t *, s8, const void *) {}

const char *text_of(guiObject_t *, const void *data) {
    return (const char *)data;
}

// A page heading like the pages draw it.
void title(guiLabel_t *l, const char *txt) {
    GUI_CreateLabelBox(l, 8, 8, 0, 0, &Display.font[TITLE_FONT], nullptr, nullptr, txt);
}

TEST_F(GuiLook, ButtonsNormalPressedAndSelected) {
    guiLabel_t head, cap[3];
    guiButton_t b[12];
    title(&head, "Buttons");
    const LabelDesc &small = Display.font[SMALL_FONT];
    GUI_CreateLabelBox(&cap[0], 8, 44, 0, 0, &small, nullptr, nullptr, "Normal");
    GUI_CreateLabelBox(&cap[1], 168, 44, 0, 0, &small, nullptr, nullptr, "Pressed");
    GUI_CreateLabelBox(&cap[2], 328, 44, 0, 0, &small, nullptr, nullptr, "Selected");
    const struct {
        ButtonType type;
        const char *text;
    } rows[] = {{BUTTON_96, "Save"}, {BUTTON_48, "Ok"}, {BUTTON_96x16, "Reset"}, {BUTTON_64x16, "Bind"}};
    int n = 0;
    for (int col = 0; col < 3; col++) {
        u16 y = 64;
        for (const auto &r : rows) {
            GUI_CreateButton(&b[n++], (u16)(8 + 160 * col), y, r.type, text_of, 0, nullptr, r.text);
            y = (u16)(y + GUI_ButtonHeight(r.type) + 8);
        }
    }
    guiButton_t menu, small32, small48;
    GUI_CreateButton(&small48, 8, 200, BUTTON_48x16, text_of, 0, nullptr, "Add");
    GUI_CreateButton(&small32, 64, 200, BUTTON_32x16, text_of, 0, nullptr, "+");
    GUI_CreateButton(&menu, 20, 234, BUTTON_MENUITEM, text_of, 0, nullptr, "Model setup");
    // The middle column held by the pen, one at a time as a touch would.
    show();
    for (int i = 4; i < 8; i++) {
        const guiBox &box = b[i].header.box;
        EXPECT_EQ(touch_down(box.x + 5, box.y + 5), 1);
        show();
        GUI_ForgetObj(&b[i].header);  // keep it drawn pressed, let the next one take the pen
    }
    GUI_SetSelected(&b[8].header);  // one selection at a time: the first of the column
    show();
    // The pressed look is the lower half of the picture: its pixels differ from the normal look.
    int differing = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 96; x++) differing += pixel(8 + x, 64 + y) != pixel(168 + x, 64 + y);
    EXPECT_GT(differing, 96 * 24 / 4);
    EXPECT_EQ(pixel(329, 65), rgb(0x2F9BFF));  // the selection frame, in the style's colour
    EXPECT_NE(pixel(20, 234), rgb(0x2F9BFF));
    EXPECT_TRUE(golden::matches("gui_buttons"));
}

TEST_F(GuiLook, LabelsInEveryBoxStyleAndRectangles) {
    guiLabel_t head, l[12];
    guiRect_t r[3];
    title(&head, "Labels");
    const struct {
        u8 role;
        LabelType style;
        const char *text;
        bool selected;
    } cases[] = {
        {NORMALBOX_FONT, LABEL_FILL, "12.3V", false},   {SMALLBOXNEG_FONT, LABEL_FILL, "-0:10", false},
        {NORMALBOXNEG_FONT, LABEL_FILL, "-4.5", false}, {SMALLBOX_FONT, LABEL_FILL, "03:25", false},
        {DEFAULT_FONT, LABEL_CENTER, "Center", false},  {DEFAULT_FONT, LABEL_CENTER, "Center", true},
        {DEFAULT_FONT, LABEL_LEFT, "Left", false},      {DEFAULT_FONT, LABEL_RIGHT, "Right", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        LabelDesc d = Display.font[c.role];
        d.style = (u8)c.style;
        u16 x = (u16)(8 + 118 * (n % 4)), y = (u16)(44 + 36 * (n / 4));
        if (c.style != LABEL_FILL) d.outline_color = rgb(0x3A4B62), d.fill_color = 0;
        GUI_CreateLabelBox(&l[n], x, y, 110, 28, &d, nullptr, c.selected ? no_press : nullptr, c.text);
        if (c.selected) GUI_SetSelected(&l[n].header);
        n++;
    }
    LabelDesc list = Display.font[DEFAULT_FONT];
    list.style = LABEL_LISTBOX;
    GUI_CreateLabelBox(&l[n++], 8, 124, 228, 24, &list, nullptr, nullptr, "List row");
    GUI_CreateLabelBox(&l[n++], 244, 124, 228, 24, &list, nullptr, no_press, "List row, selected");
    GUI_SetSelected(&l[n - 1].header);
    GUI_CreateLabelBox(&l[n++], 8, 160, 0, 0, &Display.font[SECTION_FONT], nullptr, nullptr,
                       "Section heading");
    GUI_CreateLabelBox(&l[n++], 8, 184, 130, 36, &Display.font[BIGBOX_FONT], nullptr, nullptr, "00:42.0");
    LabelDesc fill = {0, LABEL_FILL, 0, rgb(0x1C2837), rgb(0x2F9BFF)};
    LabelDesc same = {0, LABEL_FILL, 0, rgb(0x3DDC84), rgb(0x3DDC84)};
    LabelDesc frame = {0, LABEL_TRANSPARENT, 0, rgb(0xFFB020), rgb(0xFFB020)};
    GUI_CreateRect(&r[0], 244, 164, 70, 48, &fill);
    GUI_CreateRect(&r[1], 322, 164, 70, 48, &same);
    GUI_CreateRect(&r[2], 400, 164, 70, 48, &frame);
    show();
    EXPECT_EQ(pixel(30, 130), rgb(0x1A2330));        // list row: the list box background
    EXPECT_EQ(pixel(300, 130), rgb(0x2F9BFF));       // selected list row
    EXPECT_EQ(pixel(435, 190), bg_pixel(435, 190));  // the transparent rectangle shows the background inside
    EXPECT_TRUE(golden::matches("gui_labels"));
    // A selected centred label: inverted text and the frame; the list row goes back to normal.
    GUI_SetSelected(&l[5].header);
    show();
    EXPECT_EQ(pixel(300, 130), rgb(0x1A2330));
    EXPECT_EQ(pixel(126, 80), rgb(0x2F9BFF));
    EXPECT_TRUE(golden::matches("gui_label_selected"));
}

int image_taps;
void on_image(guiObject_t *, s8 press_type, const void *) {
    if (press_type == -1) image_taps++;
}

TEST_F(GuiLook, IconsAndPicturesWithTransparency) {
    guiLabel_t head, cap[2];
    guiButton_t icons[4];
    guiImage_t model, toggles[6], power, battery;
    title(&head, "Pictures");
    static const ImageMap icon_maps[] = {{"media/exit.bmp", 32, 31, 0, 0},
                                         {"media/options.bmp", 32, 31, 0, 0},
                                         {"media/modelico.bmp", 32, 31, 0, 0},
                                         {"media/chansico.bmp", 32, 31, 0, 0}};
    for (int i = 0; i < 4; i++)
        GUI_CreateIcon(&icons[i], (u16)(8 + 40 * i), 44, &icon_maps[i], nullptr, nullptr);
    GUI_CreateImageOffset(&power, 330, 6, 48, 24, 5 * 48, 0, "media/txpower.bmp", nullptr, nullptr);
    GUI_CreateImageOffset(&battery, 424, 7, 48, 22, 0, 0, "media/bat.bmp", nullptr, nullptr);
    GUI_CreateImageOffset(&model, 8, 90, 96, 96, 0, 0, "modelico/plane.bmp", on_image, nullptr);
    const char *strips[] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp"};
    for (int i = 0; i < 6; i++)
        GUI_CreateImageOffset(&toggles[i], (u16)(130 + 40 * (i % 3)), (u16)(100 + 40 * (i / 3)), 32, 31,
                              (u16)(32 * (i / 3 + 1)), 0, strips[i % 3], nullptr, nullptr);
    const LabelDesc &small = Display.font[SMALL_FONT];
    GUI_CreateLabelBox(&cap[0], 8, 192, 0, 0, &small, nullptr, nullptr, "Model icon (selectable)");
    GUI_CreateLabelBox(&cap[1], 130, 176, 0, 0, &small, nullptr, nullptr, "Toggle icons");
    EXPECT_TRUE(OBJ_IS_TRANSPARENT(&toggles[0].header));
    EXPECT_TRUE(GUI_IsSelectable(&model.header));
    EXPECT_FALSE(GUI_IsSelectable(&power.header));
    GUI_SetSelected(&model.header);
    image_taps = 0;
    show();
    touch_down(icons[1].header.box.x + 4, icons[1].header.box.y + 4);  // held: the pressed look
    show();
    EXPECT_TRUE(golden::matches("gui_pictures"));
    touch_up();
    // Transparent corners of an icon show the background picture under them.
    EXPECT_EQ(pixel(130, 100), bg_pixel(130, 100));
    tap_at(50, 140);
    EXPECT_EQ(image_taps, 1);
    // A smaller picture in its place: the strips it no longer covers show the background again.
    GUI_ReplaceImage(&model, "media/exit.bmp", 0, 0);
    show();
    EXPECT_EQ(model.header.box.width, 32);
    EXPECT_EQ(model.header.box.height, 62);
    for (int y = 90; y < 186; y += 5) EXPECT_EQ(pixel(8 + 70, y), bg_pixel(8 + 70, y)) << y;
    for (int x = 8; x < 104; x += 5) EXPECT_EQ(pixel(x, 90 + 80), bg_pixel(x, 90 + 80)) << x;
}

s32 sel_values[6] = {50, -25, 3, 100, 0, 7};
const char *sel_text(guiObject_t *, int dir, void *data) {
    static char buf[6][16];
    s32 *v = (s32 *)data;
    *v = GUI_TextSelectHelper(*v, -100, 100, (s8)dir, 1, 10, nullptr);
    int i = (int)(v - sel_values);
    tfp_snprintf(buf[i], sizeof(buf[i]), "%d", (int)*v);
    return buf[i];
}
const char *proto_text(guiObject_t *, int, void *) {
    return "DSMX";
}
void on_select(guiObject_t *, void *) {}

TEST_F(GuiLook, TextSelectorsNormalPressedSelectedAndDisabled) {
    guiLabel_t head, cap[4];
    guiTextSelect_t s[8];
    title(&head, "Value selectors");
    const LabelDesc &small = Display.font[SMALL_FONT];
    GUI_CreateTextSelect(&s[0], 8, 48, TEXTSELECT_224, nullptr, proto_text, nullptr);
    GUI_CreateTextSelect(&s[1], 248, 48, TEXTSELECT_128, on_select, sel_text, &sel_values[0]);
    GUI_CreateTextSelect(&s[2], 8, 80, TEXTSELECT_128, nullptr, sel_text, &sel_values[1]);
    GUI_CreateTextSelect(&s[3], 152, 80, TEXTSELECT_96, nullptr, sel_text, &sel_values[2]);
    GUI_CreateTextSelect(&s[4], 264, 80, TEXTSELECT_64, nullptr, sel_text, &sel_values[3]);
    GUI_CreateTextSelect(&s[5], 8, 120, TEXTSELECT_128, nullptr, sel_text, &sel_values[4]);
    GUI_CreateTextSelect(&s[6], 152, 120, TEXTSELECT_128, on_select, sel_text, &sel_values[5]);
    GUI_CreateTextSelect(&s[7], 400, 120, TEXTSELECT_VERT_64, nullptr, sel_text, &sel_values[2]);
    GUI_CreateLabelBox(&cap[0], 8, 142, 0, 0, &small, nullptr, nullptr, "disabled");
    GUI_CreateLabelBox(&cap[1], 152, 142, 0, 0, &small, nullptr, nullptr, "selected");
    GUI_CreateLabelBox(&cap[2], 264, 102, 0, 0, &small, nullptr, nullptr, "arrow held");
    GUI_CreateLabelBox(&cap[3], 296, 142, 0, 0, &small, nullptr, nullptr, "vertical");
    GUI_TextSelectEnable(&s[5], 0);
    GUI_SetSelected(&s[6].header);
    show();
    // Hold the right arrow of the 64-wide selector: it shows pressed until released.
    const guiBox &b = s[4].header.box;
    EXPECT_EQ(touch_down(b.x + b.width - 4, b.y + 4), 1);
    show();
    EXPECT_TRUE(golden::matches("gui_selectors"));
    touch_up();
    EXPECT_EQ(sel_values[3], 100);  // at the top already: stays
    // A disabled selector shows no arrows: its arrow area is background.
    EXPECT_EQ(pixel(s[5].header.box.x + 3, s[5].header.box.y + 8),
              bg_pixel(s[5].header.box.x + 3, s[5].header.box.y + 8));
}

// Values longer than their plate: they must stay between the arrows (drawn in a
// narrower face) instead of running over them. Each selector is drawn with its
// text and with an empty text; outside the plate the two screens must agree.
TEST_F(GuiLook, SelectorTextsWiderThanThePlateStayOffTheArrows) {
    struct Case {
        TextSelectType type;
        const char *text;
    } const cases[] = {
        {TEXTSELECT_96, "countdown"},  {TEXTSELECT_96, "permanent"},     {TEXTSELECT_96, "Helicopter"},
        {TEXTSELECT_96, "3Servo 120"}, {TEXTSELECT_128, "DD. Mon YYYY"}, {TEXTSELECT_128, "hh:mm:ss am/pm"},
        {TEXTSELECT_VERT_64, "2026"},  {TEXTSELECT_VERT_64, "12 am"},
    };
    static const char *shown;
    auto draw = [](TextSelectType type, const char *txt, guiTextSelect_t *s) {
        shown = txt;
        GUI_RemoveAllObjects();
        GUI_CreateTextSelect(
            s, 100, 100, type, nullptr, [](guiObject_t *, int, void *) { return shown; }, nullptr);
        GUI_DrawScreen();
        return std::vector<u8>(gui.image, gui.image + sizeof(gui.image));
    };
    for (const Case &c : cases) {
        guiTextSelect_t s;
        std::vector<u8> with_text = draw(c.type, c.text, &s);
        std::vector<u8> without = draw(c.type, "", &s);
        const guiBox &b = s.header.box;
        bool vertical = c.type == TEXTSELECT_VERT_64;
        int px = vertical ? b.x : b.x + 16, py = vertical ? b.y + 16 : b.y;
        int pw = s.button.width, ph = s.button.height;
        int inside_changed = 0;
        for (int y = b.y - 4; y < b.y + b.height + 4; y++)
            for (int x = b.x - 4; x < b.x + b.width + 4; x++) {
                bool same =
                    memcmp(&with_text[(y * LCD_WIDTH + x) * 3], &without[(y * LCD_WIDTH + x) * 3], 3) == 0;
                // The plate's one-pixel rim counts as outside: text on it touches the edge.
                bool in_plate = x > px && x < px + pw - 1 && y > py && y < py + ph - 1;
                if (in_plate)
                    inside_changed += !same;
                else
                    ASSERT_TRUE(same) << c.text << " drawn outside its plate at " << x << "," << y;
            }
        EXPECT_GT(inside_changed, 20) << c.text << " not drawn";
    }
}

// A button caption or a dialog line too long for its box in the usual face is
// drawn in a narrower one and stays inside; a caption that fits keeps the face.
TEST_F(GuiLook, CaptionsAndDialogLinesTooLongForTheirBoxStayInside) {
    auto body_font = [](const char *txt, u16 room) {
        u16 w = 0, h = 0;
        GUI_SetFittingFont(txt, Display.font[DIALOGBODY_FONT].font, room, &w, &h);
        return std::pair<u8, u16>{LCD_SetFont(0), w};
    };
    const u8 normal = Display.font[DIALOGBODY_FONT].font, narrow = Display.font[NARROW_FONT].font;
    EXPECT_EQ(body_font("Ok", 96).first, normal);
    auto [f, w] = body_font("Pressing OK will NOT cancel binding procedure", 280);
    EXPECT_EQ(f, narrow);
    EXPECT_LE(w, 280);

    guiButton_t b;
    guiDialog_t d;
    GUI_CreateButton(&b, 20, 40, BUTTON_64x16, text_of, 0, nullptr, "Flaperons");
    GUI_CreateDialog(&d, 90, 58, 300, 188, "Trainer", nullptr, nullptr, dtOk,
                     (void *)"Binding is in progress...\nPressing OK will NOT cancel binding procedure");
    show();
    // Left and right of the button and of the dialog's frame: only the background.
    for (int y = 40; y < 56; y++)
        for (int x : {18, 19, 84, 85}) EXPECT_EQ(pixel(x, y), bg_pixel(x, y)) << x << "," << y;
    for (int y = 80; y < 200; y++)
        for (int x = 391; x < 400; x++) ASSERT_EQ(pixel(x, y), bg_pixel(x, y)) << x << "," << y;
    // The dialog text itself is there, up to near the right edge of the body.
    int ink = 0;
    for (int y = 100; y < 200; y++)
        for (int x = 300; x < 388; x++) ink += pixel(x, y) == rgb(0xE8EEF4);
    EXPECT_GT(ink, 10);
}

// A right-aligned name longer than its box takes a narrower face and fits;
// one too long for any face keeps its right edge, set against the indicator
// beside it, and grows to the left; with an outline it is cut inside the
// outline.
TEST_F(GuiLook, OverlongRightAlignedLabelKeepsItsRightEdge) {
    LabelDesc plain = Display.font[DEFAULT_FONT];
    plain.style = LABEL_RIGHT;
    LabelDesc boxed = plain;
    boxed.outline_color = rgb(0xFF5A5A);
    guiLabel_t a, b, c;
    GUI_CreateLabelBox(&a, 200, 60, 48, 16, &plain, nullptr, nullptr, "TRIMRV+ TRIMRV+");
    GUI_CreateLabelBox(&b, 200, 100, 48, 16, &boxed, nullptr, nullptr, "TRIMRV+ TRIMRV+");
    GUI_CreateLabelBox(&c, 200, 140, 48, 16, &plain, nullptr, nullptr, "TRIMRV+");
    show();
    auto ink_columns = [](int y0, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; x++)
            for (int y = y0; y < y0 + 16; y++)
                if (pixel(x, y) == Display.font[DEFAULT_FONT].font_color) {
                    n++;
                    break;
                }
        return n;
    };
    EXPECT_EQ(ink_columns(60, 248, 260), 0);   // nothing right of the box
    EXPECT_GT(ink_columns(60, 180, 200), 3);   // the start of the name, left of it
    EXPECT_GT(ink_columns(60, 240, 248), 2);   // its end at the right edge
    EXPECT_EQ(ink_columns(100, 180, 202), 0);  // outlined: starts inside the outline
    EXPECT_EQ(ink_columns(100, 246, 260), 0);  // and ends inside it
    EXPECT_GT(ink_columns(100, 202, 246), 10);
    EXPECT_EQ(ink_columns(140, 180, 200), 0);  // a narrower face fits it in the box
    EXPECT_GT(ink_columns(140, 200, 248), 10);
}

// A text too wide even for the narrowest face is cut where it would leave
// its box and ends in "..", line by line, never inside a UTF-8 character.
TEST_F(GuiLook, TextTooWideForEveryFaceIsCutWithDots) {
    LCD_SetFont(Display.font[MICRO_FONT].font ? Display.font[MICRO_FONT].font
                                              : Display.font[DEFAULT_FONT].font);
    u16 w = 0, h = 0;
    LCD_GetStringDimensions((const u8 *)"..", &w, &h);
    const char *cut = GUI_CutToWidth("Fits\nMuch too long a line for the room", 60);
    const char *nl = strchr(cut, '\n');
    ASSERT_NE(nl, nullptr);
    EXPECT_EQ(std::string(cut, nl), "Fits");
    const std::string second = nl + 1;
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(second.substr(second.size() - 2), "..");
    EXPECT_EQ(second.rfind("Much", 0), 0u);
    u16 cw = 0;
    LCD_GetStringDimensions((const u8 *)second.c_str(), &cw, &h);
    EXPECT_LE(cw, 60);
    // Cyrillic letters are two bytes each: the cut falls between letters.
    const std::string ru = GUI_CutToWidth("Интервал окончания", 30);
    ASSERT_GE(ru.size(), 2u);
    EXPECT_EQ(ru.substr(ru.size() - 2), "..");
    EXPECT_EQ((ru.size() - 2) % 2, 0u) << ru;
    EXPECT_STREQ(GUI_CutToWidth("", 10), "");
}

const char *dialog_message = "Delete model 'Heli 450'?\nThis cannot be undone.";
const char *dialog_text(guiObject_t *, void *) {
    return dialog_message;
}
u8 dialog_result = 0xFF;
void on_dialog(u8 state, void *) {
    dialog_result = state;
}

TEST_F(GuiLook, ModalDialogOverAPage) {
    guiLabel_t head;
    guiButton_t b[3];
    guiTextSelect_t s;
    guiDialog_t d;
    title(&head, "Model setup");
    GUI_CreateButton(&b[0], 8, 48, BUTTON_96, text_of, 0, nullptr, "Load");
    GUI_CreateButton(&b[1], 112, 48, BUTTON_96, text_of, 0, nullptr, "Copy");
    GUI_CreateButton(&b[2], 216, 48, BUTTON_96, text_of, 0, nullptr, "Delete");
    GUI_CreateTextSelect(&s, 8, 84, TEXTSELECT_224, nullptr, proto_text, nullptr);
    GUI_SetSelected(&b[2].header);
    show();
    GUI_CreateDialog(&d, 96, 70, 288, 130, "Delete model", dialog_text, on_dialog, dtOkCancel, nullptr);
    show();
    EXPECT_EQ(GUI_GetSelected(), &d.but2.header);  // Cancel starts selected
    EXPECT_TRUE(golden::matches("gui_dialog"));
    // A new text repaints only the old text area: a mark put on the title bar stays.
    u8 *mark = gui.image + ((70 + 12) * LCD_WIDTH + 300) * 3;
    mark[0] = 0xF8, mark[1] = 0, mark[2] = 0;
    dialog_message = "Deleting...";
    _GUI_Redraw(&d.header);
    show();
    EXPECT_EQ(pixel(300, 82), 0xF800);
    u16 body = Display.font[DIALOGBODY_FONT].fill_color;
    for (int x = 106; x < 300; x++) ASSERT_EQ(pixel(x, 146), body) << x;  // the old second line is gone
    dialog_message = "Delete model 'Heli 450'?\nThis cannot be undone.";
    // Buttons belong to the dialog: Up moves among its two buttons only, Exit cancels.
    tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &d.but1.header);
    tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &d.but2.header);
    tap(BUT_EXIT);
    EXPECT_EQ(dialog_result, 0);
    EXPECT_EQ(GUI_GetSelected(), &b[2].header);
    show();
    EXPECT_EQ(GUI_GetDialog(), nullptr);
}

// A list of 20 mixer-like rows, two widgets per row.
struct Rows {
    guiLabel_t name[8];
    guiTextSelect_t value[8];
    s32 values[20];
    char names[20][8];
} rows;

int build_row(int absrow, int relrow, int y, void *) {
    tfp_snprintf(rows.names[absrow], sizeof(rows.names[absrow]), "Ch%d", absrow + 1);
    static LabelDesc d;
    d = Display.font[DEFAULT_FONT];
    d.style = LABEL_LISTBOX;
    GUI_CreateLabelBox(&rows.name[relrow], 8, (u16)y, 120, 24, &d, nullptr, no_press, rows.names[absrow]);
    GUI_CreateTextSelect(
        &rows.value[relrow], 140, (u16)(y + 4), TEXTSELECT_128, nullptr,
        [](guiObject_t *, int, void *data) -> const char * {
            static char buf[8][12];
            s32 *v = (s32 *)data;
            int i = (int)(v - rows.values) % 8;
            tfp_snprintf(buf[i], sizeof(buf[i]), "%d%%", (int)*v);
            return buf[i];
        },
        &rows.values[absrow]);
    return 2;
}
guiObject_t *row_obj(int relrow, int col, void *) {
    return col == 0 ? &rows.name[relrow].header : &rows.value[relrow].header;
}

TEST_F(GuiLook, ListScrolledToTheEnd) {
    for (int i = 0; i < 20; i++) rows.values[i] = 5 * i - 50;
    guiLabel_t head;
    guiScrollable_t sc;
    title(&head, "Channels");
    GUI_CreateScrollable(&sc, 0, 40, 480, 232, 29, 20, build_row, row_obj, nullptr, nullptr);
    show();
    EXPECT_TRUE(golden::matches("gui_list_top"));
    // Up from nothing selected takes the first row; Up again wraps to the last
    // row, scrolling the list to its end.
    tap(BUT_UP);
    EXPECT_EQ(GUI_GetSelected(), &rows.name[0].header);
    tap(BUT_UP);
    show();
    guiObject_t *sel = GUI_GetSelected();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->Type, TextSelect);
    EXPECT_EQ(((guiTextSelect_t *)sel)->cb_data, &rows.values[19]);
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 20 - GUI_ScrollableVisibleRows(&sc));
    EXPECT_TRUE(golden::matches("gui_list_end"));
    // The bar's up arrow held shows pressed; its release scrolls one row back.
    const guiBox &bar = sc.scrollbar.header.box;
    EXPECT_EQ(touch_down(bar.x + 8, bar.y + 8), 1);
    show();
    EXPECT_TRUE(golden::matches("gui_list_arrow_held"));
    touch_up();
    show();
    EXPECT_EQ(GUI_ScrollableCurrentRow(&sc), 19 - GUI_ScrollableVisibleRows(&sc));
}

s32 bar_value(void *data) {
    return *(s32 *)data;
}

// A five-point curve edited by touch: the touched column's nearest point takes the touched value.
struct Curve {
    s16 y[5] = {-100, -50, 0, 50, 100};
} curve;
s32 curve_at(s32 x, void *) {
    int seg = (x + 100) / 50;
    if (seg > 3) seg = 3;
    s32 x0 = seg * 50 - 100;
    return curve.y[seg] + (curve.y[seg + 1] - curve.y[seg]) * (x - x0) / 50;
}
u8 curve_point(s16 *x, s16 *y, u8 pos, void *) {
    if (pos >= 5) return 0;
    *x = (s16)(pos * 50 - 100);
    *y = curve.y[pos];
    return 1;
}
u8 curve_touch(s16 x, s16 y, void *) {
    int p = (x + 100 + 25) / 50;
    if (p < 0 || p > 4 || curve.y[p] == y) return 0;
    curve.y[p] = y;
    return 1;
}

TEST_F(GuiLook, BarGraphsTrimsAndCurveEditedByTouch) {
    curve = Curve();
    guiLabel_t head;
    guiBarGraph_t bar[8];
    guiXYGraph_t xy;
    static s32 v[8] = {10000, 0, -6000, 2500, -10000, 0, 7500, -5000};
    title(&head, "Graphs");
    for (int i = 0; i < 4; i++)
        GUI_CreateBarGraph(&bar[i], (u16)(16 + 20 * i), 44, 12, 110, -10000, 10000, BAR_VERTICAL, bar_value,
                           &v[i]);
    GUI_CreateBarGraph(&bar[4], 16, 166, 180, 12, -10000, 10000, BAR_HORIZONTAL, bar_value, &v[3]);
    GUI_CreateBarGraph(&bar[5], 16, 190, 180, 12, -10000, 10000, TRIM_HORIZONTAL, bar_value, &v[5]);
    GUI_CreateBarGraph(&bar[6], 16, 214, 180, 12, -10000, 10000, TRIM_INVHORIZONTAL, bar_value, &v[6]);
    GUI_CreateBarGraph(&bar[7], 120, 44, 12, 110, -10000, 10000, TRIM_VERTICAL, bar_value, &v[7]);
    GUI_CreateXYGraph(&xy, 260, 50, 201, 201, -100, -100, 100, 100, 25, 25, curve_at, curve_point,
                      curve_touch, nullptr);
    show();
    EXPECT_TRUE(golden::matches("gui_graphs"));
    // Drag the middle point from 0 up to about 60: the pen goes down on it and moves up.
    const guiBox &b = xy.header.box;
    auto row_of = [&](int value) { return b.y + b.height - 1 - (value + 100); };  // one pixel per unit
    int cx = b.x + 100;
    EXPECT_EQ(touch_down(cx, row_of(0)), 0);  // on the point already: nothing changes
    for (int value = 20; value <= 60; value += 20) {
        EXPECT_EQ(touch_down(cx, row_of(value), 1), 1);
        show();
    }
    touch_up();
    EXPECT_EQ(curve.y[2], 60);
    EXPECT_EQ(curve.y[1], -50);
    EXPECT_EQ(curve.y[3], 50);
    EXPECT_EQ(pixel(cx, row_of(curve.y[2])), rgb(0xFFB020));  // the point is drawn where it moved
    EXPECT_TRUE(golden::matches("gui_curve_edited"));
}

struct KbState {
    char text[24] = "";
    s32 result = 1;
    int done = 0;
} kbs;
void kb_done(guiObject_t *obj, void *) {
    kbs.done++;
    GUI_RemoveObj(obj);
}

TEST_F(GuiLook, KeyboardLayouts) {
    guiKeyboard_t kb;
    kbs = KbState();
    strcpy(kbs.text, "Heli");
    GUI_CreateKeyboard(&kb, KEYBOARD_ALPHA, kbs.text, 23, kb_done, &kbs.result);
    show();
    EXPECT_TRUE(golden::matches("gui_keyboard_alpha"));
    // Capitals on by touch, a key held by the pen.
    tap_at(20, 175);      // CAPS
    touch_down(256, 70);  // row 0, key 5 (Y) held
    show();
    EXPECT_TRUE(golden::matches("gui_keyboard_caps"));
    touch_up();
    EXPECT_STREQ(kbs.text, "HeliY");
    tap_at(20, 230);  // to the special layout
    show();
    EXPECT_TRUE(golden::matches("gui_keyboard_special"));
    tap_at(160, 70);  // "3"
    EXPECT_STREQ(kbs.text, "HeliY3");
    tap(BUT_EXIT);
    EXPECT_EQ(kbs.done, 1);
    EXPECT_EQ(kbs.result, 0);

    char num[12] = "42";
    kbs = KbState();
    GUI_CreateKeyboard(&kb, KEYBOARD_NUM, num, 999999, kb_done, &kbs.result);
    tap(BUT_DOWN);  // highlight moves from 1 to 4
    show();
    EXPECT_TRUE(golden::matches("gui_keyboard_num"));
    tap(BUT_ENTER);
    EXPECT_STREQ(num, "424");
    GUI_RemoveObj(&kb.header);
}

// Very long and missing texts: drawn clipped at the screen edge, never
// wrapped round onto the rest of the screen.
const char *huge_text(guiObject_t *, const void *) {
    static std::string s(6000, 'W');
    return s.c_str();
}
const char *no_text(guiObject_t *, const void *) {
    return nullptr;
}

TEST_F(GuiLook, TextCallbacksReturningHugeOrNoTextAreSafe) {
    GUI_DrawScreen();
    std::vector<u8> empty(gui.image, gui.image + sizeof(gui.image));
    LabelDesc desc = Display.font[BIGBOX_FONT];
    desc.style = LABEL_RIGHT;
    desc.fill_color = 0;
    desc.outline_color = rgb(0xFF5A5A);
    guiLabel_t a, b;
    guiButton_t c;
    guiTextSelect_t s;
    GUI_CreateLabelBox(&a, 300, 200, 300, 100, &desc, huge_text, nullptr, nullptr);
    GUI_CreateLabelBox(&b, 200, 20, 40, 20, &desc, no_text, nullptr, nullptr);
    GUI_CreateButton(&c, 420, 20, BUTTON_96, huge_text, 0, nullptr, nullptr);
    GUI_CreateTextSelect(
        &s, 100, 100, TEXTSELECT_128, nullptr,
        [](guiObject_t *o, int, void *) { return huge_text(o, nullptr); }, nullptr);
    show();
    EXPECT_EQ(pixel(300, 230), rgb(0xFF5A5A));  // the outline, the rest clipped by the screen
    auto text_in = [](int x0, int y0, int x1, int y1, u16 color) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (pixel(x, y) == color) return true;
        return false;
    };
    EXPECT_TRUE(text_in(302, 202, 480, 272, Display.font[BIGBOX_FONT].font_color));
    EXPECT_TRUE(text_in(420, 20, 480, 44, Display.font[BUTTON_FONT].font_color));
    // Left of every widget the screen is untouched: nothing wrapped round.
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < 100; x++)
            ASSERT_EQ(memcmp(gui.image + (y * LCD_WIDTH + x) * 3, empty.data() + (y * LCD_WIDTH + x) * 3, 3),
                      0)
                << x << "," << y;
    GUI_DrawScreen();
    EXPECT_EQ(pixel(300, 230), rgb(0xFF5A5A));
}

}  // namespace
