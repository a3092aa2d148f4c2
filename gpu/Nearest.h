// The rounding every size derived from a scale uses.
#pragma once

// Integer nearest to x, halves away from zero; 0 for NaN, saturated at the int range.
int Nearest(double x);
