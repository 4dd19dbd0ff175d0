// Cost of one mixer run on a full model and of one curve evaluation per type.
#include <benchmark/benchmark.h>

#include "curves.h"
#include "inputs.h"
#include "mixer.h"
#include "target.h"

namespace {

// Fills a rising line from -100 to 100, lifted or lowered by bend in the middle and fixed at both
// ends. For i = 3 and bend 25, x is -50 and the point is -50 + 25 * 50 / 100 = -38. A bend within
// -100 to 100 keeps each point in that range, so the cast to s8 loses nothing.
void smooth_13_points(Curve *c, int bend) {
    c->type = CURVE_13POINT | CURVE_SMOOTH;
    for (int i = 0; i < 13; i++) {
        int x = i * 200 / 12 - 100;
        c->points[i] = (s8)(x + bend * (100 - (x < 0 ? -x : x)) / 100);
    }
}

// 88 mixers on 12 output and 10 virtual channels: every output channel starts
// from a smoothed 13-point curve and adds, multiplies, limits and delays; some
// read virtual channels or other channels; every channel has a speed limit,
// scale, sub-trim and travel.
void build_full_model() {
    Model = {};
    Transmitter = {};
    Transmitter.mode = MODE_2;
    for (auto &t : Model.templates) t = MIXERTEMPLATE_COMPLEX;
    int n = 0;
    // Takes the next free mixer and returns it, so that the caller can add a curve. n is not
    // checked against the table: the calls below must total at most NUM_MIXERS, and they come to
    // 10 + 72 + 6 = 88.
    auto add = [&](unsigned src, unsigned dest, MuxType mux, unsigned sw = 0) -> Mixer & {
        Mixer &m = Model.mixers[n++];
        m = Mixer{};
        m.src = (u8)src;
        m.dest = (u8)dest;
        m.sw = (u8)sw;
        m.scalar = 90;
        m.offset = 2;
        MIXER_SET_MUX(&m, mux);
        MIXER_SET_APPLY_TRIM(&m, 1);
        return m;
    };
    for (unsigned v = 0; v < 10; v++) {  // virtual channels: 10 mixers
        Mixer &m = add(INP_AILERON + v % 4, NUM_OUT_CHANNELS + v, MUX_REPLACE);
        smooth_13_points(&m.curve, (int)v * 5 - 20);
    }
    const MuxType extra[] = {MUX_ADD, MUX_MULTIPLY, MUX_MAX, MUX_MIN, MUX_DELAY};
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) {  // 12 x 6 = 72 mixers
        Mixer &m = add(INP_AILERON + ch % 4, ch, MUX_REPLACE);
        smooth_13_points(&m.curve, (int)ch * 3);
        for (unsigned k = 0; k < 5; k++) {
            // Channel 0 has no channel before it, so its k = 2 mixer falls through to an input.
            // For ch = 5, k = 1 reads the virtual channel at offset 5, k = 2 reads the output
            // channel at offset 4, and the rest read INP_AUX2 + k.
            unsigned src = k == 1         ? SRC_FIRST_VIRT + ch % 10
                           : k == 2 && ch ? SRC_FIRST_CHANNEL + ch - 1
                                          : INP_AUX2 + k;
            Mixer &e = add(src, ch, extra[k], k == 3 ? INP_GEAR1 : 0);
            // The expo curve takes two values in points[0] and points[1], not a row of 13 points.
            if (k == 0) {
                CURVE_SET_TYPE(&e.curve, CURVE_EXPO);
                e.curve.points[0] = 40;
                e.curve.points[1] = 30;
            } else {
                smooth_13_points(&e.curve, 10);
            }
        }
    }
    for (unsigned v = 0; v < 6; v++) add(INP_THROTTLE, NUM_OUT_CHANNELS + v, MUX_ADD);  // to 88
    for (unsigned ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        Limit &l = Model.limits[ch];
        MIXER_SetDefaultLimit(&l);
        // The last channel gets 20 + 11 * 10 = 130, which still fits the u8.
        l.speed = (u8)(20 + ch * 10);
        l.subtrim = (s16)(ch * 7);
        l.servoscale_neg = 80;
        l.flags = ch % 2 ? CH_REVERSE : 0;
    }
    for (int t = 0; t < 4; t++) {
        Model.trims[t].src = (u8)(t + 1);
        Model.trims[t].step = 1;
        Model.trims[t].value[0] = (s8)(t * 3);
    }
    MIXER_SetMixers(nullptr, 0);
    MIXER_Init();
}

void BM_CalcChannelsFullModel(benchmark::State &state) {
    build_full_model();
    int used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src) used++;
    // A mixer without a source ends the count, so a gap in the table is reported here too.
    if (used != NUM_MIXERS) state.SkipWithError("model is not full");
    int step = 0;
    for (auto _ : state) {
        // Move the sticks so that delays and speed limits always have work.
        gui.aileron = step % 11;
        // The sticks change at different rates: at step 25 aileron is 3, elevator 8, throttle 3
        // and rudder 7.
        gui.elevator = (step / 3) % 11;
        gui.throttle = (step / 7) % 11;
        gui.rudder = 10 - step % 11;
        step++;
        MIXER_CalcChannels();
        benchmark::DoNotOptimize(Channels[11]);
    }
}
BENCHMARK(BM_CalcChannelsFullModel);

void BM_CurveEvaluate(benchmark::State &state) {
    Curve c{};
    const unsigned type = (unsigned)state.range(0);
    const bool smooth = state.range(1) != 0;
    c.type = (u8)(type | (smooth ? CURVE_SMOOTH : 0));
    for (int i = 0; i < 13; i++) c.points[i] = (s8)(i * 15 - 90);
    if (type == CURVE_EXPO || type == CURVE_DEADBAND) c.points[0] = 50, c.points[1] = 30;
    s32 x = -10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CURVE_Evaluate(x, &c));
        // Steps of 137 give 146 inputs from -10000 to 9865 before the restart, so the average
        // covers the whole curve and not one segment.
        x += 137;
        if (x > 10000) x = -10000;
    }
    char name[32];
    state.SetLabel(CURVE_GetName(name, &c) + std::string(smooth ? " smooth" : ""));
}
// The first argument is the curve type, the second the smoothing flag, which is set only for the
// point curves.
BENCHMARK(BM_CurveEvaluate)
    ->ArgsProduct({benchmark::CreateDenseRange(CURVE_NONE, CURVE_DEADBAND, 1), {0}})
    ->ArgsProduct({benchmark::CreateDenseRange(CURVE_3POINT, CURVE_13POINT, 1), {0, 1}});

}  // namespace
