// The monitor pages' 100 ms work on the shipped data: the input monitor's
// event and screen refresh with nothing moving and with a stick moving, and
// opening the input monitor (31 bars) and the toggle icon page (55 icons).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "config/display.h"
#include "config/layout.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "mixer.h"
#include "pages/480x272x16/pages.h"
#include "../tests/support/scratch_dir.h"
#include "target.h"

namespace {
namespace fs = std::filesystem;

struct DataCopy {
    scratch::Cwd dir;
    DataCopy() {
        if (!dir.enter("tarvix-bench-monitors", true)) abort();
        CONSOLE_SetQuiet(1);
        EMU_ClockSetVirtual(1);
        CONFIG_LoadTx();
        CONFIG_ReadDisplay();
        CONFIG_ReadModel(1);
        set_stick_positions();
        GUI_HandleButtons(1);
        MIXER_Init();
        PAGE_Init();
        PAGE_ChangeByID(PAGEID_MAIN, 0);
    }
    ~DataCopy() {
        PAGE_ChangeByID(PAGEID_MAIN, 0);
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        dir.leave();
    }
};

void open(enum PageID id, int arg = 0) {
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    PAGE_PushByID(id, arg);
    GUI_RefreshScreen();
}

void BM_InputMonitorEventIdle(benchmark::State &state) {
    DataCopy data;
    open(PAGEID_INPUTMON);
    MIXER_CalcChannels();
    for (auto _ : state) {
        PAGE_Event();
        GUI_RefreshScreen();
    }
}
BENCHMARK(BM_InputMonitorEventIdle);

void BM_InputMonitorEventStickMoving(benchmark::State &state) {
    DataCopy data;
    open(PAGEID_INPUTMON);
    int step = 0;
    for (auto _ : state) {
        gui.aileron = (step++ & 1) ? 3 : 7;  // one bar and its value change each time
        MIXER_CalcChannels();
        PAGE_Event();
        GUI_RefreshScreen();
    }
    set_stick_positions();
}
BENCHMARK(BM_InputMonitorEventStickMoving);

void BM_OpenInputMonitor(benchmark::State &state) {
    DataCopy data;
    for (auto _ : state) open(PAGEID_INPUTMON);
}
BENCHMARK(BM_OpenInputMonitor);

void BM_OpenToggleIconPage(benchmark::State &state) {
    DataCopy data;
    int toggle = 0;
    for (int i = 0; i < NUM_ELEMS; i++)
        if (ELEM_USED(&Model.pagecfg2.elem[i]) && ELEM_TYPE(&Model.pagecfg2.elem[i]) == ELEM_TOGGLE) {
            toggle = i;
            break;
        }
    for (auto _ : state) open(PAGEID_TGLEDIT, toggle);
}
BENCHMARK(BM_OpenToggleIconPage);
}  // namespace
