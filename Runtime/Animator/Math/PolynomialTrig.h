#pragma once
// The polynomial sine, arctangent and arcsine of the animation math. Their results are part of
// the animation's behaviour (muscle values and blended rotations depend on them), so they are
// used instead of the standard library's functions wherever the animation math needs a sine, a
// cosine, an arctangent or an arcsine.

// sin(2π·turns) and cos(2π·turns) for any angle in turns.
float SineOfTurns(float turns);
float CosineOfTurns(float turns);
// Four-quadrant arctangent of y / x in radians; the result takes the sign bit of y.
float ArcTangent2Fast(float y, float x);
// Arcsine of f in [0, 1], in radians.
float ArcSineFast(float f);
