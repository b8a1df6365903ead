#pragma once
// A system's outputs written straight into the caller's memory (an atlas texture): when the
// runtime has a system factory (Runtime::SetSystemFactory), each system added gets the factory's
// SystemOutputs. Each update that solves the system (its update counter is due, GIKitSystemsAndProbeSets.h)
// the runtime asks it, on the owning thread before solving, where output kind 0 (the indirect
// irradiance) goes (PrepareOutput: the address of the system's texel
// (0, 0) and the row pitch in bytes; null for nowhere); the worker that solves the system writes
// every texel of the system's atlas there as an RGBM8 texel (EncodeRgbm8, of the irradiance times
// the output scale) and marks the output written; with directional output on, kind 1 likewise
// (EncodeDirection8 of each texel's mean direction); after all workers are done, the owning thread
// commits the written outputs (CommitWrittenOutputs), once per system solved. A system not solved
// keeps what was written before.
#include <cstdint>
#include <memory>
#include "External/GIKit/GIKitTypes.h"

namespace GIKit
{
constexpr int kOutputKindCount = 5;
constexpr int kOutputIrradiance = 0;
// The direction the indirect light comes from (Runtime::SetDirectionalOutput; EncodeDirection8).
constexpr int kOutputDirectionalIrradiance = 1;

// The RGBM8 texel (R in the low byte, alpha the high byte) whose decode with (range,
// alphaExponent), value = range x alpha^alphaExponent x rgb, is the colour as nearly as 8 bits
// allow: alpha carries the multiplier m = max channel / range (clamped to 0..1, rounded up so no
// channel exceeds 255), rgb the colour / (range m). Negative and non-finite channels count as 0.
uint32_t EncodeRgbm8(const Rgb& color, float range, float alphaExponent);
Rgb DecodeRgbm8(uint32_t texel, float range, float alphaExponent);
// The texel of a mean direction d (length 0..1, its directionality; GIKitSolve.h): R, G, B the
// bytes of 0.5 + 0.5 d.x, .y, .z, alpha the byte of |d| (each rounded, clamped to 0..255).
// Non-finite components count as 0.
uint32_t EncodeDirection8(const Vec3& direction);

class SystemOutputs
{
public:
    virtual ~SystemOutputs() = default;
    // Where output `kind` goes this update (and its row pitch, GetOutputRowPitch), or null.
    virtual uint8_t* PrepareOutput(int kind) = 0;
    virtual uint8_t* GetOutputAddress(int kind) const = 0;
    virtual int GetOutputRowPitch(int kind) const = 0;
    // Called by the worker that wrote the output.
    virtual void SetOutputWritten(int kind, bool written) = 0;
    // Called on the updating thread after the workers: hands on the outputs written.
    virtual void CommitWrittenOutputs() = 0;
};

class SystemFactory
{
public:
    virtual ~SystemFactory() = default;
    // The outputs of the system of that GUID, or null (the system then has no outputs of the caller's).
    virtual std::unique_ptr<SystemOutputs> CreateSystemOutputs(const Guid& guid) = 0;
};
} // namespace GIKit
