#pragma once
// Two-dimensional gradient noise for terrain detail, tree placement and the scripting noise
// function: deterministic, 0 at every integer lattice point, mirrored about both axes
// (f(-x, y) = f(x, y)) and periodic with period 256 on each axis.

// The raw noise, roughly in [-1, 1].
float PerlinNoise2D(float x, float y);

// (PerlinNoise2D(x, y) + 0.69) / 1.483: close to [0, 1] but not clamped, so it can leave that
// range slightly on either side.
float PerlinNoiseNormalized(float x, float y);

// The 256-entry permutation the noise hashes lattice points with.
const int* GetPerlinNoisePermutation();
