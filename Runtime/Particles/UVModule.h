#pragma once
// UVModule: animates particles through the tiles of a texture sheet. It changes no particle:
// the render pass asks it for each particle's position in the sheet as a fraction in [0, 1),
// from a frame curve over the particle's normalised age, repeated "cycles" times, either over
// the whole sheet or within one row (fixed, or random per particle and kept for its life). The
// renderer turns the fraction into a frame (fraction × tiles, truncated) and a blend towards the
// next frame (SheetFrameAndBlend).
//
// Invariants after loading: animationType 0 (whole sheet) or 1 (one row); tiles at least 1;
// cycles a whole number at least 1; rowIndex a row of the sheet; the frame curve's scalar in
// [0, 1].
//
// Stored form ("UVModule"): "enabled", "frameOverTime" (MinMaxCurve), "tilesX", "tilesY",
// "animationType", "rowIndex" (int), "cycles" (float), "randomRow" (bool), aligned to 4 bytes.
#include <cstddef>
#include <cstdint>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
class ParticleArrays;

enum SheetAnimationType : int32_t
{
    kSheetAllFrames = 0,
    kSheetOneRow = 1,
};

// A sheet fraction as the renderer uses it: the tile index, counted row by row from the
// top-left tile, and the blend towards the next tile.
struct SheetFrame
{
    int32_t frame;
    float blend;
};
SheetFrame SheetFrameAndBlend(float fraction, int32_t tilesX, int32_t tilesY);

class UVModule : public ParticleModule
{
public:
    UVModule() : ParticleModule(false) {}
    // Writes the sheet fractions of particles [from, to) into fractions at the same indices.
    void Update(const ParticleArrays& particles, float* fractions, size_t from, size_t to) const;
    void CheckConsistency();

    static const char* GetTypeString() { return "UVModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kSheetAllFrames;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};
} // namespace Particles
