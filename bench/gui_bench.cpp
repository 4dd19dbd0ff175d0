// Toolkit speed with the shipped style and pictures: a full repaint of a page
// of 40 mixed widgets, and the refresh that runs every tick when nothing changed.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "config/display.h"
#include "gui/gui.h"
#include "screen/480x272x16/lcd.h"

namespace {

// The callbacks from here to no_press do next to no work, so the times measured are those of the
// toolkit and not of its data sources.
const char *text_of(guiObject_t *, const void *data) {
    return (const char *)data;
}
const char *value_of(guiObject_t *, int, void *) {
    return "+100";
}
s32 bar_of(void *data) {
    return *(s32 *)data;
}
s32 curve_of(s32 x, void *) {
    return x / 2;
}
void no_press(guiObject_t *, s8, const void *) {}

// The widgets live in one file-scope object because the toolkit works on them through pointers
// after build() has returned. Both the storage and the screen are reused by each benchmark.
struct Page {
    guiLabel_t labels[12];
    guiButton_t buttons[8];
    guiTextSelect_t selects[8];
    guiBarGraph_t bars[8];
    guiRect_t rects[2];
    guiImage_t image;
    guiXYGraph_t graph;
    s32 values[8] = {-10000, -6000, -2000, 0, 2000, 5000, 8000, 10000};
    int count = 0;

    void build() {
        CONSOLE_SetQuiet(1);
        // The font, display and picture files are found relative to the data directory, so this
        // comes before anything that loads them.
        std::filesystem::current_path(std::string(TARVIX_SOURCE_DIR) + "/filesystem/zadu12");
        FONT_Reset();
        CONFIG_ReadDisplay();
        // The same widget storage is about to be created again, so the objects of an earlier build
        // must be off the screen first.
        GUI_RemoveAllObjects();
        count = 0;
        static const char *names[] = {"Throttle", "Aileron", "Elevator", "Rudder", "Gear", "Pitch"};
        for (int i = 0; i < 12; i++, count++) {
            // Display.font is filled by CONFIG_ReadDisplay above. Odd labels take another font
            // than even ones, so the repaint has to switch fonts.
            LabelDesc d = Display.font[i % 2 ? NORMALBOX_FONT : DEFAULT_FONT];
            GUI_CreateLabelBox(&labels[i], (u16)(4 + 80 * (i % 6)), (u16)(4 + 24 * (i / 6)), 76, 20, &d,
                               nullptr, i == 3 ? no_press : nullptr, names[i % 6]);
        }
        // Four buttons to a row: i = 5 lands in the second row at x 104, y 84.
        for (int i = 0; i < 8; i++, count++)
            GUI_CreateButton(&buttons[i], (u16)(4 + 100 * (i % 4)), (u16)(56 + 28 * (i / 4)), BUTTON_96,
                             text_of, 0, nullptr, "Button");
        for (int i = 0; i < 8; i++, count++)
            GUI_CreateTextSelect(&selects[i], (u16)(4 + 160 * (i % 2)), (u16)(116 + 20 * (i / 2)),
                                 TEXTSELECT_128, nullptr, value_of, nullptr);
        // Bars are 10 wide and 12 apart, which leaves a gap of 2. The last two use the trim style,
        // and values[] spans the whole range from -10000 to 10000.
        for (int i = 0; i < 8; i++, count++)
            GUI_CreateBarGraph(&bars[i], (u16)(330 + 12 * i), 116, 10, 76, -10000, 10000,
                               i < 6 ? BAR_VERTICAL : TRIM_VERTICAL, bar_of, &values[i]);
        static const LabelDesc frame = {0, LABEL_FILL, 0, 0x18E3, 0x3A4B};
        GUI_CreateRect(&rects[0], 4, 200, 200, 68, &frame);
        GUI_CreateRect(&rects[1], 210, 200, 80, 68, &frame);
        count += 2;
        GUI_CreateImageOffset(&image, 432, 4, 48, 24, 0, 0, "media/txpower.bmp", nullptr, nullptr);
        GUI_CreateXYGraph(&graph, 300, 200, 176, 68, -100, -100, 100, 100, 25, 50, curve_of, nullptr, nullptr,
                          nullptr);
        // Completes the total: 12 labels, 8 buttons, 8 selectors, 8 bars, 2 rectangles, the image
        // and the graph make 40.
        count += 2;
        GUI_SetSelected(&selects[0].header);
        GUI_DrawScreen();
    }
} page;

void BM_FullRedraw40Widgets(benchmark::State &state) {
    page.build();
    for (auto _ : state) {
        GUI_RedrawAllObjects();
        GUI_RefreshScreen();
    }
    state.counters["widgets"] = page.count;
}
BENCHMARK(BM_FullRedraw40Widgets)->Unit(benchmark::kMillisecond);

void BM_RefreshNothingDirty(benchmark::State &state) {
    page.build();
    // Draws whatever build() left marked as changed, so that the timed refreshes find nothing to
    // do.
    GUI_RefreshScreen();
    for (auto _ : state) GUI_RefreshScreen();
    state.counters["widgets"] = page.count;
}
BENCHMARK(BM_RefreshNothingDirty)->Unit(benchmark::kMicrosecond);

// One value changed: the selector is restored over its background and redrawn.
void BM_RefreshOneSelector(benchmark::State &state) {
    page.build();
    GUI_RefreshScreen();
    for (auto _ : state) {
        // Selector 3 is not the selected one, since build() selects number 0. Marking it dirty
        // draws nothing yet; the refresh below does the work.
        _GUI_Redraw(&page.selects[3].header);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_RefreshOneSelector)->Unit(benchmark::kMicrosecond);

}  // namespace
