// Curves: the shaping function every mixer applies to its source value.
#pragma once

#include "common.h"

// Output of the curve for an input on the ±10000 scale.
s32 CURVE_Evaluate(s32 value, const struct Curve *curve);
// Display name; `str` is only written for the expo name, which carries a number.
const char *CURVE_GetName(char *str, const struct Curve *curve);
// How many of the 13 points the curve's type uses.
unsigned CURVE_NumPoints(const struct Curve *curve);
// Changes the type. A point curve that would start with nothing set (every
// point it uses at 0), or that still holds the untouched straight line of the
// point curve it was, starts as the straight line from -100 to 100; any other
// points are kept.
void CURVE_ChangeType(struct Curve *curve, unsigned type);
