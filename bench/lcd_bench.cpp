// Drawing speed on the memory screen: the full-screen background picture, a
// 40-character line in the default font, and the whole specimen screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tests/support/specimen.h"

namespace {
// Moves the process into the data directory and registers the fonts. There is no destructor, so
// both stay in force for the benchmarks that follow.
struct InDataDir {
    InDataDir() {
        std::filesystem::current_path(std::string(TARVIX_SOURCE_DIR) + "/filesystem/zadu12");
        CONSOLE_SetQuiet(1);
        FONT_Reset();
        specimen::register_fonts();
    }
};
InDataDir &data() {
    // A function-local static is constructed on the first call only, so whichever benchmark runs
    // first pays for the setup, before its timed loop.
    static InDataDir d;
    return d;
}

void BM_Background(benchmark::State &state) {
    data();
    for (auto _ : state) LCD_DrawImageFromFile(0, 0, "media/backgrnd.bmp");
}
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);

void BM_TextLine40(benchmark::State &state) {
    data();
    // The lookup by name needs the fonts registered by data(). Font and colour are set once, so
    // the loop times printing alone.
    LCD_SetFont(FONT_GetFromString("default"));
    LCD_SetFontColor(0xFFFF);
    const char *line = "Throttle hold, Idle up: 123456789 abcdef";  // 40 characters
    for (auto _ : state) LCD_PrintStringXY(4, 100, line);
}
BENCHMARK(BM_TextLine40)->Unit(benchmark::kMicrosecond);

void BM_FillScreen(benchmark::State &state) {
    for (auto _ : state) LCD_Clear(0x1234);
}
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMicrosecond);

void BM_Specimen(benchmark::State &state) {
    data();
    for (auto _ : state) specimen::draw();
}
BENCHMARK(BM_Specimen)->Unit(benchmark::kMillisecond);
}  // namespace
