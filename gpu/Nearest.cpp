// Nearest: rounding halves away from zero, kept in int range.
#include "gpu/Nearest.h"

#include <climits>
#include <cmath>

int Nearest(double x)
{
    if (std::isnan(x)) return 0;
    double r = std::round(x); // halves away from zero
    if (r >= double(INT_MAX)) return INT_MAX;
    if (r <= double(INT_MIN)) return INT_MIN;
    return int(r);
}
