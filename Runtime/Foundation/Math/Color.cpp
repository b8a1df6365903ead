/*
 * Applies the sRGB curve and its inverse per channel, with colour versions built on the scalar
 * ones.
 */
#include "Runtime/Foundation/Math/Color.h"

#include <cmath>

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return powf((value + 0.055f) / 1.055f, 2.4f);
    // Joins the piece above at 1, where both give 1.
    return powf(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    // Negatives do not survive a round trip: GammaToLinearSpace turns -0.1292 into -0.01, which
    // returns as 0.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * powf(value, 0.41666f) - 0.055f;
    return powf(value, 0.45454547f);
}

ColorRGBAf GammaToLinearSpaceColor(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

ColorRGBAf LinearToGammaSpaceColor(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
