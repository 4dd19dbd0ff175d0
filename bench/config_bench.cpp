// Model file speed: load and save of a model that fills every table, and the
// model list's read of one key from each of 255 model files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/ini.h"
#include "config/model.h"
#include "../tests/support/scratch_dir.h"
#include "target.h"

namespace {
namespace fs = std::filesystem;

// 88 mixers with smoothed 13-point curves over 12 channels and 10 virtual
// channels, every trim, timer and alarm, and a full layout.
std::string full_model() {
    std::string s = "name=Full model\ntype=plane\n[radio]\nprotocol=DEVO\nnum_channels=12\ntx_power=30mW\n\n";
    int mixer = 0;
    // Twenty-two channels with four mixers each give the 88 mixers, and the count in both loop
    // conditions stops the text at NUM_MIXERS. ch 0 to 11 become Ch1 to Ch12, and ch 12 to 21
    // become Virt1 to Virt10.
    for (int ch = 0; ch < 22 && mixer < NUM_MIXERS; ch++) {
        std::string dest = ch < 12 ? "Ch" + std::to_string(ch + 1) : "Virt" + std::to_string(ch - 11);
        s += ch < 12 ? "[channel" + std::to_string(ch + 1) +
                           "]\nmax=120\nmin=-120\nsubtrim=5\nspeed=10\ntemplate=complex\n"
                     : "[virtchan" + std::to_string(ch - 11) + "]\nname=V" + std::to_string(ch) +
                           "\ntemplate=complex\n";
        // k % 3 gives the four mixers of a channel the switches FMODE0, FMODE1, FMODE2 and FMODE0
        // again.
        for (int k = 0; k < 4 && mixer < NUM_MIXERS; k++, mixer++) {
            s += "[mixer]\nsrc=AIL\ndest=" + dest + "\nswitch=FMODE" + std::to_string(k % 3) +
                 "\nscalar=90\noffset=3\nmuxtype=add\ncurvetype=13point\n"
                 "points=-100,-80,-60,-40,-20,-10,0,10,20,40,60,80,100\nsmooth=1\n";
        }
    }
    for (int t = 1; t <= NUM_TRIMS; t++)
        s += "[trim" + std::to_string(t) + "]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nstep=2\n";
    s += "[swash]\ntype=120\n";
    for (int t = 1; t <= NUM_TIMERS; t++)
        s += "[timer" + std::to_string(t) + "]\ntype=countdown\nsrc=THR\ntime=300\n";
    s += "[safety]\nTHR=min\n[gui-480x272]\n";
    for (int e = 0; e < NUM_ELEMS; e++) s += "Small-box=" + std::to_string(10 + e * 9) + ",50,Ch3\n";
    return s;
}

// The benchmark library may call a benchmark function several times to settle its iteration count,
// so this setup is made and undone on each call, outside the timed loop.
struct Scratch {
    scratch::Cwd dir;
    Scratch() {
        if (!dir.enter("tarvix-bench")) abort();
        // An ofstream does not create missing directories, so models must exist before the
        // benchmarks write into it.
        fs::create_directories("models");
        fs::create_directories("layout");
        CONSOLE_SetQuiet(1);
        for (struct mcu_pin &pin : Transmitter.module_enable) pin.port = 0xAAAAAAAA;
        Transmitter.module_poweramp = 0x1F;
    }
    ~Scratch() {
        dir.leave();
        CONSOLE_SetQuiet(0);
    }
};

void BM_LoadFullModel(benchmark::State &state) {
    Scratch scratch;
    // The temporary stream closes at the end of this statement, so the text has reached the file
    // before CONFIG_ReadModel opens it.
    std::ofstream("models/model1.ini") << full_model();
    for (auto _ : state) {
        CONFIG_ReadModel(1);
        benchmark::DoNotOptimize(Model.mixers[87].src);
    }
    // A last mixer without a source means the table was only partly filled, and the time would
    // then belong to a smaller model.
    if (Model.mixers[NUM_MIXERS - 1].src == 0) state.SkipWithError("the model did not fill the mixer table");
}
BENCHMARK(BM_LoadFullModel)->Unit(benchmark::kMicrosecond);

void BM_SaveFullModel(benchmark::State &state) {
    Scratch scratch;
    std::ofstream("models/model1.ini") << full_model();
    CONFIG_ReadModel(1);
    for (auto _ : state) {
        if (!CONFIG_WriteModel(2)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SaveFullModel)->Unit(benchmark::kMicrosecond);

int name_only(void *user, const char *section, const char *name, const char *value) {
    // The section test matters because full_model also writes name= inside its [virtchan]
    // sections; without it V12 could be taken for the model name.
    if (section[0] == '\0' && strcasecmp(name, "name") == 0) {
        // 24 is the size of the name buffer in BM_ModelListNames, so the two must change together.
        // strlcpy cuts a longer value and still terminates it.
        strlcpy(static_cast<char *>(user), value, 24);
        return -1;
    }
    return 1;
}

void BM_ModelListNames(benchmark::State &state) {
    Scratch scratch;
    std::string text = full_model();
    for (int i = 1; i <= MAX_MODEL_NUM; i++)
        std::ofstream("models/model" + std::to_string(i) + ".ini") << text;
    char name[24];
    char path[32];
    for (auto _ : state) {
        for (int i = 1; i <= MAX_MODEL_NUM; i++) {
            // Cleared for each file, so that one without a name cannot show the name read before
            // it.
            name[0] = '\0';
            CONFIG_IniParse(get_model_file(path, i), name_only, name);
        }
        benchmark::DoNotOptimize(name[0]);
    }
}
BENCHMARK(BM_ModelListNames)->Unit(benchmark::kMillisecond);
}  // namespace
