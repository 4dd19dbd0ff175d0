/*
 * Checks the integer curve evaluator with a table of single inputs and exact outputs, with sweeps
 * that test the shape of smoothed curves, and with tables of point counts and names indexed by
 * type. Inputs and outputs nominally run from -10000 to 10000, while the points of a point curve
 * are whole percent, so a point is multiplied by 100 before it is compared. Each curve is built
 * afresh by make_curve, and the tests share only constant tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "curves.h"

namespace {

// Smoothing is a flag bit in the type byte, so type and flag are combined by OR. The curve starts
// zeroed and points left out stay 0; the list must fit the points array.
Curve make_curve(unsigned type, bool smooth, std::initializer_list<int> points) {
    Curve c{};
    c.type = (u8)(type | (smooth ? CURVE_SMOOTH : 0));
    int i = 0;
    for (int p : points) c.points[i++] = (s8)p;
    return c;
}

struct EvalCase {
    const char *what;
    unsigned type;
    bool smooth;
    // The arrays behind these lists live as long as the table because each entry is built in place
    // by brace initialisation; a list assigned to an entry later would dangle.
    std::initializer_list<int> points;
    s32 input;
    s32 expected;
};

// Half travel shows the formulas: expo 100 gives the cube, 1250; expo 50 the mean of 5000 and
// 1250, 3125; expo -100 the mirrored cube, 8750. A deadband point of 100 is a width of 1000, so
// 5000 becomes 4000 * 10000 / 9000 = 4444. With threshold 5000, absval scales by the longer side:
// 5000 of 15000 is 3333. Plain point curves step in whole percent counted from the lower end of
// the segment, which is why 5050 gives 5000 but -5050 gives -5100.
const EvalCase kEvalCases[] = {
    {"none passes unclamped", CURVE_NONE, false, {}, 15000, 15000},
    {"none negative", CURVE_NONE, false, {}, -23456, -23456},
    {"fixed", CURVE_FIXED, false, {}, -7000, 10000},
    {"min/max just below threshold", CURVE_MIN_MAX, false, {0}, -1, -10000},
    {"min/max at threshold", CURVE_MIN_MAX, false, {0}, 0, 10000},
    {"zero/max below", CURVE_ZERO_MAX, false, {50}, 4999, 0},
    {"zero/max at", CURVE_ZERO_MAX, false, {50}, 5000, 10000},
    {"> 0 passes positive", CURVE_GT_ZERO, false, {0}, 5000, 5000},
    {"> 0 drops negative", CURVE_GT_ZERO, false, {0}, -5000, 0},
    {"> 0 rescales above threshold", CURVE_GT_ZERO, false, {50}, 7500, 5000},
    {"> 0 clamps input first", CURVE_GT_ZERO, false, {50}, 15000, 10000},
    {"> 0 threshold at the end", CURVE_GT_ZERO, false, {100}, 10000, 0},
    {"< 0 passes negative", CURVE_LT_ZERO, false, {0}, -5000, -5000},
    {"< 0 drops positive", CURVE_LT_ZERO, false, {0}, 5000, 0},
    {"< 0 rescales below threshold", CURVE_LT_ZERO, false, {-50}, -7500, -5000},
    {"< 0 full travel", CURVE_LT_ZERO, false, {-50}, -10000, -10000},
    {"absval negative side", CURVE_ABSVAL, false, {0}, -5000, 5000},
    {"absval positive side", CURVE_ABSVAL, false, {0}, 3000, 3000},
    {"absval off-centre threshold", CURVE_ABSVAL, false, {50}, 0, 3333},
    {"expo 0 is identity", CURVE_EXPO, false, {0, 0}, 4321, 4321},
    {"expo 100 flattens", CURVE_EXPO, false, {100, 0}, 5000, 1250},
    {"expo negative side uses point 1", CURVE_EXPO, false, {100, 0}, -5000, -5000},
    {"expo -100 steepens", CURVE_EXPO, false, {-100, 0}, 5000, 8750},
    {"expo 50 both sides +", CURVE_EXPO, false, {50, 50}, 5000, 3125},
    {"expo 50 both sides -", CURVE_EXPO, false, {50, 50}, -5000, -3125},
    {"expo end stays at end", CURVE_EXPO, false, {100, 100}, 10000, 10000},
    {"expo out-of-range point acts as 100", CURVE_EXPO, false, {127, 0}, 5000, 1250},
    {"deadband inside band", CURVE_DEADBAND, false, {100, 100}, 900, 0},
    {"deadband band edge", CURVE_DEADBAND, false, {100, 100}, 1000, 0},
    {"deadband full +", CURVE_DEADBAND, false, {100, 100}, 10000, 10000},
    {"deadband full -", CURVE_DEADBAND, false, {100, 100}, -10000, -10000},
    {"deadband stretches the rest", CURVE_DEADBAND, false, {100, 100}, 5000, 4444},
    {"deadband 0 is identity", CURVE_DEADBAND, false, {0, 0}, 1234, 1234},
    {"deadband point read unsigned", CURVE_DEADBAND, false, {200 - 256, 0}, 3000, 1249},
    {"deadband negative side own width", CURVE_DEADBAND, false, {0, 100}, -900, 0},
    {"3 point whole percent +", CURVE_3POINT, false, {-100, 0, 100}, 5050, 5000},
    {"3 point whole percent -", CURVE_3POINT, false, {-100, 0, 100}, -5050, -5100},
    {"3 point smoothed", CURVE_3POINT, true, {-100, 0, 100}, -5050, -5058},
    {"7 point inner segment", CURVE_7POINT, false, {-100, -60, -30, 0, 30, 60, 77}, -5000, -4600},
    {"7 point past last whole-percent end", CURVE_7POINT, false, {-100, -60, -30, 0, 30, 60, 77}, 9950, 7700},
    {"13 point last point", CURVE_13POINT, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42}, 10000, 4200},
    {"point curve clamps input", CURVE_5POINT, false, {-100, -50, 0, 50, 100}, 20000, 10000},
};

TEST(Curves, EvaluateTable) {
    for (const EvalCase &c : kEvalCases) {
        Curve curve = make_curve(c.type, c.smooth, c.points);
        EXPECT_EQ(CURVE_Evaluate(c.input, &curve), c.expected) << c.what;
    }
}

// A smoothed curve goes through each of its points.
TEST(Curves, SplinePassesThroughPoints) {
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        Curve curve = make_curve(type, true, {});
        const unsigned n = CURVE_NumPoints(&curve);
        // The values jump up and down within -100 to 100: -100, -63, -26, 11, 48, 85, then -79.
        // The subtraction is unsigned and wraps; the cast to s8 brings back the negative number.
        for (unsigned i = 0; i < n; i++) curve.points[i] = (s8)((i * 37) % 201 - 100);
        const s32 step = 20000 / (s32)(n - 1);
        for (unsigned i = 0; i + 1 < n; i++)
            EXPECT_EQ(CURVE_Evaluate((s32)i * step - 10000, &curve), curve.points[i] * 100)
                << "type " << type << " point " << i;
        // The last point is checked at 10000 itself because the step is rounded down: with 13
        // points it is 1666, and 12 steps end at 9992.
        EXPECT_EQ(CURVE_Evaluate(10000, &curve), curve.points[n - 1] * 100) << "type " << type;
    }
}

// Where the points rise, the spline does not fall, and no segment leaves the
// band between its two points. The integer formula rounds t², t³ and the
// tangent terms before scaling them, so the result may step back by a few
// units (at most about width/1024 per tangent term and 3/1024 of the rise);
// that much is allowed, a real overshoot is far larger.
TEST(Curves, SplineIsMonotoneOverSweep) {
    std::mt19937 rng(7);
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        for (int set = 0; set < 40; set++) {
            Curve curve = make_curve(type, true, {});
            const unsigned n = CURVE_NumPoints(&curve);
            int p = -100 + (int)(rng() % 40);
            for (unsigned i = 0; i < n; i++) {
                curve.points[i] = (s8)p;
                // Mix flat stretches, small and steep rises to provoke the tangent limit.
                int rise = (int)(rng() % 4) == 0 ? 0 : (int)(rng() % 3) == 0 ? 60 : (int)(rng() % 8);
                // The cap and the non-negative rise keep the points from falling, which the checks
                // below take for granted.
                p = std::min(100, p + rise);
            }
            const s32 step = 20000 / (s32)(n - 1);
            s32 prev = CURVE_Evaluate(-10000, &curve);
            for (s32 x = -10000; x <= 10000; x += 7) {
                const s32 y = CURVE_Evaluate(x, &curve);
                // The limit keeps seg on the last segment: with 13 points x = 9999 gives 19999 /
                // 1666 = 12, but the last segment starts at point 11.
                const unsigned seg = std::min<unsigned>((unsigned)((x + 10000) / step), n - 2);
                const s32 y0 = curve.points[seg] * 100, y1 = curve.points[seg + 1] * 100;
                // For 3 points and a rise of 6000 this is 2 * (9 + 1) + 17 + 2 = 39 units.
                const s32 tolerance = 2 * (step / 1024 + 1) + 3 * (y1 - y0) / 1024 + 2;
                ASSERT_GE(y, prev - tolerance) << "type " << type << " set " << set << " x " << x;
                ASSERT_GE(y, y0 - tolerance) << "type " << type << " set " << set << " x " << x;
                ASSERT_LE(y, y1 + tolerance) << "type " << type << " set " << set << " x " << x;
                prev = y;
            }
        }
    }
}

// Flat parts and local extremes stay flat.
TEST(Curves, SplineKeepsPlateau) {
    Curve curve = make_curve(CURVE_5POINT, true, {0, 50, 50, 50, 100});
    // The three equal points sit at -5000, 0 and 5000, so the curve must hold exactly 5000 between
    // them, ends included.
    for (s32 x = -5000; x <= 5000; x += 50) ASSERT_EQ(CURVE_Evaluate(x, &curve), 5000) << x;
    Curve peak = make_curve(CURVE_3POINT, true, {0, 100, 0});
    for (s32 x = -10000; x <= 10000; x += 50) ASSERT_LE(CURVE_Evaluate(x, &peak), 10000) << x;
}

TEST(Curves, NumPointsPerType) {
    // Indexed by type value, so the order must follow the curve type constants. The smooth flag is
    // set to show that it does not disturb the count.
    const unsigned expected[] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 3, 5, 7, 9, 11, 13};
    for (unsigned type = 0; type < std::size(expected); type++) {
        Curve with_smooth = make_curve(type, true, {});
        EXPECT_EQ(CURVE_NumPoints(&with_smooth), expected[type]) << type;
    }
}

TEST(Curves, Names) {
    // Value 15 lies past the last type and must give the fallback name. Only the expo name carries
    // its first point, hence the -30 below.
    const char *expected[] = {"1-to-1",  "Fixed",    "Min/Max",  "Zero/Max", "> 0",     "< 0",
                              "ABSVAL",  "EXPO -30", "Deadband", "3 Point",  "5 Point", "7 Point",
                              "9 Point", "11 Point", "13 Point", "Unknown"};
    for (unsigned type = 0; type < std::size(expected); type++) {
        char buf[32] = "";
        Curve c = make_curve(type, false, {-30, 0});
        EXPECT_STREQ(CURVE_GetName(buf, &c), expected[type]) << type;
    }
}

}  // namespace
