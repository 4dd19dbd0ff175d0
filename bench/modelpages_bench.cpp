// Opening the model list with 255 model files: counting the files, reading
// the names of the rows in view and the preview, and drawing the screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "buttons.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "pages/480x272x16/model_pages.h"
#include "pages/480x272x16/pages.h"
#include "../tests/support/scratch_dir.h"
#include "target.h"

namespace {
namespace fs = std::filesystem;

struct DataCopy {
    scratch::Cwd dir;
    DataCopy() {
        if (!dir.enter("tarvix-bench-models", true)) abort();
        // Full-size model files, the name on the first line as the firmware writes it.
        std::ifstream in("models/model2.ini");
        std::stringstream body;
        body << in.rdbuf();
        std::string text = body.str();
        text = text.substr(text.find('\n') + 1);
        for (int i = 1; i <= MAX_MODEL_NUM; i++)
            std::ofstream("models/model" + std::to_string(i) + ".ini") << "name=Model number " << i << "\n"
                                                                       << text;
        CONSOLE_SetQuiet(1);
        EMU_ClockSetVirtual(1);
        CONFIG_LoadTx();
        SPI_ProtoInit();
        CONFIG_ReadDisplay();
        GUI_HandleButtons(1);
        PAGE_Init();
    }
    ~DataCopy() {
        PAGE_RemoveAllObjects();
        GUI_HandleButtons(0);
        BUTTON_Reset();
        dir.leave();
        CONSOLE_SetQuiet(0);
    }
};

// state.range(0): the current model, whose row the list opens at.
void BM_OpenModelList255(benchmark::State &state) {
    DataCopy data;
    CONFIG_ReadModel((int)state.range(0));
    PAGE_PushByID(PAGEID_MODEL, 0);
    for (auto _ : state) {
        // Entering the page again rebuilds it from nothing.
        PAGE_ChangeByID(PAGEID_LOADSAVE, LOAD_MODEL);
        GUI_RefreshScreen();
    }
    if (LOADSAVE_Count() != MAX_MODEL_NUM) state.SkipWithError("the list did not hold 255 models");
}
BENCHMARK(BM_OpenModelList255)->Arg(1)->Arg(255)->Unit(benchmark::kMillisecond);
}  // namespace
