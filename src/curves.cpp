// Curve evaluation in integer arithmetic. The mixer and the curve graphs of the
// mixer pages both go through CURVE_Evaluate, so a graph shows exactly what the
// mixer computes. Every division truncates toward zero.
#include "curves.h"

#include <utility>

#include "config/language.h"
#include "target.h"

namespace {
constexpr s32 clamp_input(s32 x) {
    return x > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : x < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : x;
}

constexpr unsigned point_count(unsigned type) {
    return type >= CURVE_3POINT && type <= CURVE_13POINT ? type * 2 - 15 : 0;
}
static_assert(point_count(CURVE_3POINT) == 3 && point_count(CURVE_13POINT) == 13);

// Point i of n on the straight line from -100 to 100, symmetric about 0.
constexpr s8 line_point(unsigned i, unsigned n) {
    return (s8)(((s32)(2 * i) - (s32)(n - 1)) * 100 / (s32)(n - 1));
}
static_assert(line_point(0, 7) == -100 && line_point(1, 7) == -66 && line_point(5, 7) == 66);

bool is_line(const s8 *points, unsigned n) {
    for (unsigned i = 0; i < n; i++)
        if (points[i] != line_point(i, n)) return false;
    return n > 0;
}

bool is_flat_zero(const s8 *points, unsigned n) {
    for (unsigned i = 0; i < n; i++)
        if (points[i] != 0) return false;
    return true;
}

// Expo shaping on a = |x| (0..10000) with a cubic share of k percent (1..100).
u32 expo_shape(u32 a, u32 k) {
    return (k * (a * (a * a / 10000) / 10000) + (100 - k) * a + 50) / 100;
}

s32 expo(s32 x, const struct Curve *curve) {
    s32 k = x >= 0 ? curve->points[0] : curve->points[1];
    // Points beyond ±100 % would turn the unsigned shaping into a wrapped,
    // huge value; they cannot be entered on the pages, so treat them as ±100.
    if (k > 100) k = 100;
    if (k < -100) k = -100;
    if (k == 0) return x;
    u32 a = (u32)(x < 0 ? -x : x);
    s32 y = k > 0 ? (s32)expo_shape(a, (u32)k) : 10000 - (s32)expo_shape(10000 - a, (u32)-k);
    return x < 0 ? -y : y;
}

s32 deadband(s32 x, const struct Curve *curve) {
    s32 k = (u8)(x >= 0 ? curve->points[0] : curve->points[1]);  // tenths of a percent
    if (k == 0) return x;
    s32 a = x < 0 ? -x : x;
    s32 gain = 0;
    if (a >= k * 10) {
        s32 f = (1000 * (a - 10000) + 10000 * (1000 - k)) / (1000 - k);
        gain = f * 10000 / a;
    }
    return x * gain / 10000;
}

// The point curves are written once per point count so that every spacing
// is a constant: the divisions below then cost a multiply, which matters with
// dozens of smoothed curves in every 5 ms run.
template <int N>
struct Points {
    static constexpr s32 step = 20000 / (N - 1);  // 3333 for 7 points, 1666 for 13
    static constexpr s32 dx = 200 / (N - 1);      // the spacing in whole percent
    // Left end of segment i, and that end truncated to a whole percent.
    static constexpr s32 left(int i) { return i * step - 10000; }
    static constexpr s32 left_percent(int i) { return left(i) / 100 * 100; }
};

template <int N>
s32 interpolate(s32 x, const s8 *p) {
    using P = Points<N>;
    // First segment whose whole-percent ends hold x; ends are shared, so start
    // one segment early and take the first match.
    int i = (x + 10000) / P::step - 1;
    if (i < 0) i = 0;
    for (; i < N - 1; i++) {
        const s32 x0 = P::left_percent(i);
        const s32 x1 = (P::left(i) + P::step) / 100 * 100;
        if (x >= x0 && x <= x1) return (p[i] + (x - x0) * (p[i + 1] - p[i]) / (x1 - x0)) * 100;
    }
    // Whole-percent segment ends can stop short of +100 % (7 and 13 points).
    return p[N - 1] * 100;
}

// Slope at an inner point in 1/1024 output percent per input percent, from
// the secants d0 before and d1 after it. Inner slopes are held to three
// times their neighbouring secant so the spline stays monotone wherever the
// points are; extremes and flat parts get a flat tangent. The end points take
// their one secant.
// With secants that are whole multiples of an even step (13 points: every
// secant is 64 times a point difference), the mean is exact and the two tests
// "|m| * 1024 >= 3073 * |d|" come down to comparing one size with five times
// the other: 512 * (b0 + b1) >= 3073 * b0 is b1 >= 5 * b0 + b0 / 512, and
// with 1 <= b0 <= 255 that is b1 > 5 * b0. Checked for every pair below.
constexpr bool five_times_test_holds() {
    for (u32 b0 = 1; b0 <= 255; b0++)
        for (u32 b1 = 1; b1 <= 255; b1++) {
            const u32 a0 = 64 * b0, a1 = 64 * b1, am = (a0 + a1) / 2;
            if ((am * 1024 >= 3073 * a0) != (a1 > 5 * a0)) return false;
        }
    return true;
}
static_assert(five_times_test_holds());

// A tangent as its size and its sign. The weights it is multiplied by have
// known signs, so the product truncated toward zero is the size's product
// shifted down with the sign put back: no rounding fix-up for a negative
// product.
struct Tangent {
    u32 size;
    bool negative;
};

// m * h / 1024 truncated toward zero, for a weight h >= 0.
inline s32 weighted(Tangent m, u32 h) {
    const s32 v = (s32)(m.size * h / 1024);
    return m.negative ? -v : v;
}

template <int N>
inline Tangent inner_tangent(s32 d0, s32 d1) {
    // A secant is at most 255 * 1024 / 16 = 16320 either way, so the product
    // cannot overflow: it is at most 0 when either is 0 or their signs differ.
    if (d0 * d1 <= 0) return {0, false};
    // d0 and d1 share a sign, so the mean truncated toward zero is that sign
    // times the halved sum of their sizes; it is not 0, so "m * 1024 / d
    // across truncation is above 3072" is "|m| * 1024 >= 3073 * |d|". The
    // sizes are worked unsigned and the sign is kept apart.
    const u32 a0 = (u32)(d0 < 0 ? -d0 : d0), a1 = (u32)(d1 < 0 ? -d1 : d1);
    const u32 am = (a0 + a1) / 2;
    u32 size;
    if constexpr (1024 % Points<N>::dx == 0 && 1024 / Points<N>::dx == 64)
        size = a1 > 5 * a0 ? 3 * a0 : a0 > 5 * a1 ? 3 * a1 : am;
    else
        size = am * 1024 >= 3073 * a0 ? 3 * a0 : am * 1024 >= 3073 * a1 ? 3 * a1 : am;
    return {size, d0 < 0};
}

// An end point's tangent: the one secant.
inline Tangent end_tangent(s32 d) {
    return {(u32)(d < 0 ? -d : d), d < 0};
}

// The secant from point i to point i + 1, in the tangents' unit.
template <int N>
s32 secant(const s8 *p, int i) {
    return (p[i + 1] - p[i]) * 1024 / Points<N>::dx;
}

// The Hermite weights of the tangents: h10 = t3 - 2 t2 + t is never negative
// and h11 = t3 - t2 never positive, for every t the segments give (0..1024)
// with t2 and t3 truncated as below.
constexpr bool tangent_weight_signs_hold() {
    for (u32 t = 0; t <= 1024; t++) {
        const s32 t2 = (s32)(t * t / 1024), t3 = (s32)((u32)t2 * t / 1024);
        if (t3 - 2 * t2 + (s32)t < 0 || t3 - t2 > 0) return false;
    }
    return true;
}
static_assert(tangent_weight_signs_hold());

template <int N>
s32 hermite(s32 x, const s8 *p) {
    using P = Points<N>;
    // The segments meet at the points, where both give the point's height, so
    // the segment can be computed; the last one ends at exactly +100 %.
    int i = (int)((u32)(x + 10000) / (u32)P::step);  // x is clamped to +-100 %
    if (i > N - 2) i = N - 2;
    const s32 x0 = P::left(i);
    constexpr s32 last_w = 10000 - P::left(N - 2);
    const s32 w = i == N - 2 ? last_w : P::step;
    const s32 y0 = p[i] * 100, y1 = p[i + 1] * 100;
    // The segment's own secant serves both of its end points' tangents.
    const s32 d = secant<N>(p, i);
    const Tangent m0 = i == 0 ? end_tangent(d) : inner_tangent<N>(secant<N>(p, i - 1), d);
    const Tangent m1 = i + 1 == N - 1 ? end_tangent(d) : inner_tangent<N>(d, secant<N>(p, i + 1));
    // x lies in its segment, so t, t2 and t3 are never negative: worked out
    // unsigned, their divisions are plain shifts.
    const u32 dxu = (u32)(x - x0);
    const u32 t = i == N - 2 ? dxu * 1024 / (u32)last_w : dxu * 1024 / (u32)P::step;
    const u32 t2 = t * t / 1024;
    const u32 t3 = t2 * t / 1024;
    const s32 h00 = (s32)(2 * t3 + 1024) - (s32)(3 * t2);
    const u32 h10 = t3 + t - 2 * t2;  // >= 0, see above
    const u32 h11_size = t2 - t3;     // h11 = t3 - t2 <= 0
    // The end points' weights h00 and h01 = 1024 - h00 sum to 1024, so
    // y0 * h00 + y1 * h01 is y1 * 1024 + (y0 - y1) * h00, one product less.
    // m1 * h11 / 1024 is -(m1 * |h11| / 1024), truncation being symmetric.
    // Both tangent terms take the width; summed first they take it once (no
    // term comes near overflow: |m| <= 3 * 16320, h10 and |h11| <= 152).
    return (y1 * 1024 + (y0 - y1) * h00 + (weighted(m0, h10) - weighted(m1, h11_size)) * w) / 1024;
}

template <int N>
s32 straight_curve(s32 x, const struct Curve *curve) {
    return interpolate<N>(x, curve->points);
}

template <int N>
s32 smooth_curve(s32 x, const struct Curve *curve) {
    return hermite<N>(x, curve->points);
}

s32 below_threshold_ramp(s32 x, s32 t) {
    s32 d = -10000 - t;
    return d >= 0 ? 0 : (x - t) * 10000 / d;
}

s32 above_threshold_ramp(s32 x, s32 t) {
    s32 d = 10000 - t;
    return d <= 0 ? 0 : (x - t) * 10000 / d;
}

// One evaluator per type, each taking the clamped input, and for the point
// curves one per smoothing. A table keeps the dispatch to one jump, and each
// evaluator saves only the registers its own arithmetic needs: with every
// type in one function, even an unshaped input paid for the point curves'
// register saves, and a smoothed curve for the straight one's.
using Evaluator = s32 (*)(s32 x, const struct Curve *curve);

s32 eval_fixed(s32, const struct Curve *) {
    return CHAN_MAX_VALUE;
}
s32 eval_min_max(s32 x, const struct Curve *curve) {
    return x < curve->points[0] * 100 ? CHAN_MIN_VALUE : CHAN_MAX_VALUE;
}
s32 eval_zero_max(s32 x, const struct Curve *curve) {
    return x < curve->points[0] * 100 ? 0 : CHAN_MAX_VALUE;
}
s32 eval_gt_zero(s32 x, const struct Curve *curve) {
    const s32 t = curve->points[0] * 100;
    return x < t ? 0 : above_threshold_ramp(x, t);
}
s32 eval_lt_zero(s32 x, const struct Curve *curve) {
    const s32 t = curve->points[0] * 100;
    return x > t ? 0 : -below_threshold_ramp(x, t);
}
s32 eval_absval(s32 x, const struct Curve *curve) {
    const s32 t = curve->points[0] * 100;
    return x < t ? below_threshold_ramp(x, t) : above_threshold_ramp(x, t);
}

constexpr unsigned NUM_TYPES = CURVE_13POINT + 1;
// Row 0 without smoothing, row 1 with it (only the point curves differ).
constexpr Evaluator shapes[2][NUM_TYPES] = {
    {nullptr, eval_fixed, eval_min_max, eval_zero_max, eval_gt_zero, eval_lt_zero, eval_absval, expo,
     deadband, straight_curve<3>, straight_curve<5>, straight_curve<7>, straight_curve<9>, straight_curve<11>,
     straight_curve<13>},
    {nullptr, eval_fixed, eval_min_max, eval_zero_max, eval_gt_zero, eval_lt_zero, eval_absval, expo,
     deadband, smooth_curve<3>, smooth_curve<5>, smooth_curve<7>, smooth_curve<9>, smooth_curve<11>,
     smooth_curve<13>},
};

// The table is indexed by the whole type byte (type and smoothing bit), so
// the dispatch needs no test: an unshaped input is passed on as it is, an
// unknown type gives the input clamped, every other type clamps and shapes.
template <Evaluator Shape>
s32 clamped(s32 value, const struct Curve *curve) {
    return Shape(clamp_input(value), curve);
}
s32 unshaped(s32 value, const struct Curve *) {
    return value;
}
s32 unknown(s32 value, const struct Curve *) {
    return clamp_input(value);
}

template <unsigned Row, unsigned Type>
constexpr Evaluator evaluator_for() {
    if constexpr (Type == CURVE_NONE)
        return unshaped;
    else if constexpr (Type >= NUM_TYPES)
        return unknown;
    else
        return clamped<shapes[Row][Type]>;
}

struct EvaluatorTable {
    Evaluator of[256];
};
template <unsigned... Byte>
constexpr EvaluatorTable make_evaluators(std::integer_sequence<unsigned, Byte...>) {
    return {{evaluator_for<Byte / CURVE_SMOOTH, Byte % CURVE_SMOOTH>()...}};
}
constexpr EvaluatorTable evaluators = make_evaluators(std::make_integer_sequence<unsigned, 256>{});
static_assert(CURVE_SMOOTH == 0x80 && sizeof(Curve::type) == 1, "the type byte picks the row and the type");
}  // namespace

s32 CURVE_Evaluate(s32 value, const struct Curve *curve) {
    return evaluators.of[curve->type](value, curve);
}

unsigned CURVE_NumPoints(const struct Curve *curve) {
    switch (CURVE_TYPE(curve)) {
        case CURVE_NONE:
        case CURVE_FIXED:
            return 0;
        case CURVE_MIN_MAX:
        case CURVE_ZERO_MAX:
        case CURVE_GT_ZERO:
        case CURVE_LT_ZERO:
        case CURVE_ABSVAL:
            return 1;
        case CURVE_EXPO:
        case CURVE_DEADBAND:
            return 2;
        default:
            return point_count(CURVE_TYPE(curve));
    }
}

const char *CURVE_GetName(char *str, const struct Curve *curve) {
    static const char *const names[] = {
        _tr_noop("1-to-1"),
        _tr_noop("Fixed"),
        _tr_noop("Min/Max"),
        _tr_noop("Zero/Max"),
        "> 0",
        "< 0",
        _tr_noop("ABSVAL"),
        _tr_noop("EXPO %d"),
        _tr_noop("Deadband"),
        _tr_noop("3 Point"),
        _tr_noop("5 Point"),
        _tr_noop("7 Point"),
        _tr_noop("9 Point"),
        _tr_noop("11 Point"),
        _tr_noop("13 Point"),
    };
    static_assert(ARRAY_COUNT(names) == CURVE_13POINT + 1);
    unsigned type = CURVE_TYPE(curve);
    if (type >= ARRAY_COUNT(names)) return _tr("Unknown");
    // The two comparison names are symbols and read the same in every language.
    if (type == CURVE_GT_ZERO || type == CURVE_LT_ZERO) return names[type];
    if (type == CURVE_EXPO) {
        tfp_sprintf(str, _tr(names[type]), curve->points[0]);
        return str;
    }
    return _tr(names[type]);
}

void CURVE_ChangeType(struct Curve *curve, unsigned type) {
    const unsigned old_n = point_count(CURVE_TYPE(curve));
    const unsigned n = point_count(type);
    if (n && (is_flat_zero(curve->points, n) || is_line(curve->points, old_n))) {
        for (unsigned i = 0; i < n; i++) curve->points[i] = line_point(i, n);
    }
    CURVE_SET_TYPE(curve, type);
}
