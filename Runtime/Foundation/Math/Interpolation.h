#pragma once
// Smooth interpolation between two values.

// t clamped to [0, 1] and eased with s = 3t² - 2t³ (zero slope at both ends); the result is
// to·s + from·(1 - s), so t = 0 gives exactly from and t = 1 exactly to.
inline float SmoothStep(float from, float to, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    const float s = 3.0f * t * t - 2.0f * t * t * t;
    return to * s + from * (1.0f - s);
}
