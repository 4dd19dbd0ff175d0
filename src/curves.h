// Curves: the shaping function every mixer applies to its source value.
#pragma once

#include "common.h"

// Output of the curve for an input on the ±10000 scale.
s32 CURVE_Evaluate(s32 value, const struct Curve *curve);
// Display name; `str` is only written for the expo name, which carries a number.
const char *CURVE_GetName(char *str, const struct Curve *curve);
// How many of the 13 points the curve's type uses.
unsigned CURVE_NumPoints(const struct Curve *curve);
