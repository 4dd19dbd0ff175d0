// The mixer's outputs, locked pass by pass: many models (random ones that
// reach every curve type, mux, template, limit and trainer mode, and the
// shipped models and templates) run over inputs that move in key steps and at
// the controllers' full resolution, and a hash of every channel and source
// value after every pass must stay what it was. A speed-up of the mixer or the
// curves that changes one output value anywhere fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/model.h"
#include "config_fixture.h"
#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "target.h"
#include "target/common/emu/joystick.h"

namespace {
namespace fs = std::filesystem;

struct Rng {
    u32 s;
    u32 next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int in(int lo, int hi) { return lo + (int)(next() % (u32)(hi - lo + 1)); }
    bool one_in(int n) { return next() % (u32)n == 0; }
};

struct Hash {
    u64 h = 1469598103934665603ull;
    void add(s32 v) {
        for (int i = 0; i < 4; i++) {
            h ^= (u8)((u32)v >> (8 * i));
            h *= 1099511628211ull;
        }
    }
};

// A source byte: mostly a real source, sometimes inverted, now and then one
// past the last source (as a damaged file gives).
u8 random_source(Rng &r, bool allow_none) {
    int src = r.one_in(16) ? r.in(MIXER_NUM_RAW, 127) : r.in(allow_none ? 0 : 1, MIXER_NUM_RAW - 1);
    return (u8)(src | (r.one_in(4) ? 0x80 : 0));
}

void random_curve(Rng &r, Curve *c) {
    // Every type, a few unknown ones, smoothed or not; points mostly within
    // +-100 %, sometimes anywhere in a byte.
    int type = r.one_in(20) ? r.in(CURVE_13POINT + 1, 127) : r.in(CURVE_NONE, CURVE_13POINT);
    c->type = (u8)(type | (r.one_in(2) ? CURVE_SMOOTH : 0));
    for (auto &p : c->points) p = (s8)(r.one_in(8) ? r.in(-128, 127) : r.in(-100, 100));
}

void random_model(Rng &r) {
    Model = {};
    Transmitter = {};
    Transmitter.mode = (u8)r.in(MODE_1, MODE_4);
    for (auto &t : Model.templates) t = (u8)r.in(MIXERTEMPLATE_NONE, MIXERTEMPLATE_CYC3);
    const int n = r.in(1, NUM_MIXERS);
    for (int i = 0; i < n; i++) {
        Mixer &m = Model.mixers[i];
        m.src = random_source(r, false);
        if (MIXER_SRC(m.src) == 0) m.src = 1;
        m.dest = (u8)(r.one_in(20) ? r.in(NUM_CHANNELS, 40) : r.in(0, NUM_CHANNELS - 1));
        m.sw = r.one_in(2) ? 0 : random_source(r, true);
        m.scalar = (s8)r.in(-128, 127);
        m.offset = (s8)r.in(-128, 127);
        m.flags = (u8)(r.in(0, MUX_LAST + 1) | (r.one_in(2) ? 0x10 : 0));
        random_curve(r, &m.curve);
    }
    for (auto &l : Model.limits) {
        l.flags = (u8)(r.one_in(2) ? CH_REVERSE : 0);
        l.safetysw = r.one_in(3) ? random_source(r, true) : 0;
        l.safetyval = (s16)r.in(-150, 150);
        l.max = (u8)r.in(0, 250);
        l.min = (u8)r.in(0, 250);
        l.servoscale = (u8)r.in(0, 150);
        l.servoscale_neg = (u8)(r.one_in(2) ? 0 : r.in(1, 150));
        l.speed = (u8)(r.one_in(2) ? 0 : r.in(1, 250));
        l.subtrim = (s16)r.in(-500, 500);
    }
    for (auto &t : Model.trims) {
        t.src = (u8)r.in(0, NUM_SOURCES);
        t.sw = r.one_in(2) ? 0 : (u8)r.in(1, NUM_TX_INPUTS);
        t.step = (u8)r.in(0, 255);
        for (auto &v : t.value) v = (s8)r.in(-100, 100);
    }
    Model.swash_type = (u8)r.in(SWASH_TYPE_NONE, SWASH_TYPE_LAST + 1);
    Model.swash_invert = (u8)r.in(0, 7);
    for (auto &s : Model.swashmix) s = (u8)r.in(0, 200);
    Model.num_ppmin = (u8)(r.in(PPM_IN_OFF, PPM_IN_SOURCE) << 6 | r.in(0, 10));
    Model.train_sw = r.one_in(2) ? 0 : random_source(r, true);
    for (auto &p : Model.ppm_map) p = (s8)r.in(-1, NUM_CHANNELS + 2);
    // Half the models as the pages leave them (packed and put in order),
    // half as a file may hand them over.
    if (r.one_in(2)) MIXER_SetMixers(nullptr, 0);
}

void set_inputs(Rng &r) {
    int *const sticks[] = {&gui.aileron, &gui.elevator, &gui.throttle, &gui.rudder, &gui.aux2,
                           &gui.aux3,    &gui.aux4,     &gui.aux5,     &gui.aux6,   &gui.aux7};
    int *const switches[] = {&gui.rud_dr, &gui.ail_dr, &gui.ele_dr, &gui.gear,
                             &gui.mix,    &gui.fmod,   &gui.hold,   &gui.trn};
    for (int i = 0; i < 10; i++) {
        if (r.one_in(3)) {
            // A controller: any value, beyond the ends too (the input holds it at them).
            EMU_SetInput(i + 1, r.in(-11000, 11000));
        } else if (r.one_in(2)) {
            EMU_ClearFineInputs();
            *sticks[i] = r.in(0, 10);
        }
    }
    for (int *s : switches)
        if (r.one_in(4)) *s = r.in(0, 5);
    ppmSync = (u8)(r.one_in(3) ? 0 : 1);
    for (auto &p : ppmChannels) p = (u16)(s16)r.in(-12000, 12000);
}

void hash_pass(Hash &h) {
    for (s32 c : Channels) h.add(c);
    const s32 *raw = MIXER_GetInputs();
    for (int i = 0; i < MIXER_NUM_RAW; i++) h.add(raw[i]);
}

void reset_controls() {
    for (int *f : {&gui.aileron, &gui.elevator, &gui.throttle, &gui.rudder, &gui.aux2, &gui.aux3, &gui.aux4,
                   &gui.aux5, &gui.aux6, &gui.aux7})
        *f = 5;
    for (int *f : {&gui.rud_dr, &gui.ail_dr, &gui.ele_dr, &gui.dr, &gui.gear, &gui.mix, &gui.fmod, &gui.hold,
                   &gui.trn})
        *f = 0;
    EMU_ClearFineInputs();
    ppmSync = 0;
    for (auto &p : ppmChannels) p = 0;
}

u64 run_model(Rng &r, int passes) {
    Hash h;
    MIXER_Init();
    for (int p = 0; p < passes; p++) {
        set_inputs(r);
        MIXER_CalcChannels();
        hash_pass(h);
    }
    return h.h;
}

class MixerOutputs : public ConfigDir {
   protected:
    void TearDown() override {
        reset_controls();
        Model = {};
        Transmitter = {};
        MIXER_Init();
        ConfigDir::TearDown();
    }
};

TEST_F(MixerOutputs, RandomModelsGiveTheRecordedOutputs) {
    // Four groups, so a change shows in which one first.
    const u64 expected[] = {6274451313602026239u, 15603279050153661523u, 2388691608266872939u,
                            8347363197256982544u};
    for (int g = 0; g < 4; g++) {
        Rng r{0x9E3779B9u * (u32)(g + 1)};
        Hash all;
        for (int m = 0; m < 150; m++) {
            reset_controls();
            random_model(r);
            all.add((s32)run_model(r, 60));
        }
        EXPECT_EQ(all.h, expected[g]) << "group " << g;
    }
}

TEST_F(MixerOutputs, ShippedModelsAndTemplatesGiveTheRecordedOutputs) {
    const fs::path data = fs::path(TARVIX_SOURCE_DIR) / "filesystem" / "zadu12";
    for (const char *d : {"models", "template"}) {
        fs::remove_all(d);
        fs::copy(data / d, d, fs::copy_options::recursive);
    }
    struct Case {
        const char *model;  // a shipped model, or model 1 with this template
        u64 expected;
    };
    const Case cases[] = {
        {"1", 3250482063589393605u},
        {"2", 14808491841975008210u},
        {"3", 4385004275857204125u},
        {"delta.ini", 18023320032816448625u},
        {"heli_std.ini", 7675908551798872018u},
        {"multi.ini", 11687391295520973953u},
        {"plane.ini", 11858118138322428805u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        reset_controls();
        Transmitter = {};
        Transmitter.mode = MODE_2;
        const std::string name = c.model;
        if (name.find(".ini") == std::string::npos) {
            CONFIG_ReadModel(std::stoi(name));
        } else {
            CONFIG_ReadModel(1);
            ASSERT_EQ(CONFIG_ReadTemplate(c.model), 1);
        }
        ASSERT_TRUE(MIXER_SRC(Model.mixers[0].src)) << "the model has mixers";
        Rng r{12345};
        EXPECT_EQ(run_model(r, 2000), c.expected);
    }
    Console();
}

// Every curve type, smoothed and not, at every input from beyond -100 % to
// beyond +100 % in steps of 0.01 %.
TEST(CurveOutputs, EveryInputOfEveryTypeGivesTheRecordedValue) {
    Rng r{777};
    Hash h;
    for (int k = 0; k < 120; k++) {
        Curve c{};
        random_curve(r, &c);
        if (k < 2 * (CURVE_13POINT + 1)) c.type = (u8)(k / 2 | (k % 2 ? CURVE_SMOOTH : 0));
        for (s32 x = -10600; x <= 10600; x++) h.add(CURVE_Evaluate(x, &c));
    }
    EXPECT_EQ(h.h, 8567001657721560891u);
}

}  // namespace
