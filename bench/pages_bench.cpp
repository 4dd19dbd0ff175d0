// The main page's 100 ms refresh with nothing changed and with one value
// changing, and a page change with the drawing of the new page, on the
// shipped trainer model (its layout has every element type).
#include <benchmark/benchmark.h>

#include "../tests/pages_env.h"

namespace {

struct Booted {
    pagesenv::Env env;
    Booted() {
        CONSOLE_SetQuiet(1);
        env.start();
        GUI_RefreshScreen();
    }
    ~Booted() {
        env.stop();
        CONSOLE_SetQuiet(0);
    }
};

void BM_MainRefreshNothingChanged(benchmark::State &state) {
    Booted b;
    PAGE_MainEvent();
    GUI_RefreshScreen();
    for (auto _ : state) {
        PAGE_MainEvent();
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_MainRefreshNothingChanged);

// A trim stepping back and forth: its bar is redrawn at every refresh.
void BM_MainRefreshOneValueChanging(benchmark::State &state) {
    Booted b;
    s8 v = 0;
    for (auto _ : state) {
        Model.trims[0].value[0] = v = (s8)(v ? 0 : 20);
        PAGE_MainEvent();
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_MainRefreshOneValueChanging);

// Main page to main menu and back: leave, clear, build and draw.
void BM_PageChange(benchmark::State &state) {
    Booted b;
    int i = 0;
    for (auto _ : state) {
        PAGE_ChangeByID((i++ & 1) ? PAGEID_MAIN : PAGEID_MENU, 0);
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMicrosecond);

}  // namespace
