#pragma once
// EmissionModule: how many particles a system creates in one step. Its rate (a MinMaxCurve
// over the normalised cycle time, always taken at its upper value) is per second of system time
// (type 0) or per unit of emitter travel (type 1); up to four bursts add fixed counts when the
// system time passes their moments (time mode only). The fractional part of a step's count is
// carried in the system's EmissionState, so 0.33 particles a step give 0, 0, 0, 1, 0, 0, 1, ..
//
// Invariants after loading: the rate's scalar and the burst times in use are not negative, and
// at most four bursts are in use.
//
// Stored form ("EmissionModule"): "enabled", "m_Type" (int), "rate" (MinMaxCurve), "cnt0".."cnt3"
// (UInt16), "time0".."time3" (float), "m_BurstCount" (UInt8), aligned to 4 bytes.
#include <cstdint>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleModule.h"

namespace Particles
{
struct EmissionState;

enum EmissionType : int32_t
{
    kEmissionOverTime = 0,
    kEmissionOverDistance = 1,
};

struct EmissionCounts
{
    uint32_t total = 0; // rate-born and burst particles
    uint32_t rate = 0;  // the rate-born ones, which come first and are spread over the step
};

class EmissionModule : public ParticleModule
{
public:
    static constexpr int kMaxBursts = 4;

    EmissionModule();

    // The counts for the step from t0 to t1 (cycle times; t0 > t1 when a looping cycle
    // wrapped), of length dt, in a cycle of duration.
    EmissionCounts Emit(EmissionState& state, const Vector3f& emitterVelocity, float t0, float t1, float dt,
                        float duration) const;
    // The sum of the counts of the bursts in use whose time lies in [lo, hi).
    uint32_t CountBursts(float lo, float hi) const;
    // The clamps after loading; returns a message naming what it changed, or null.
    const char* CheckConsistency();

    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(burstCounts[0], "cnt0");
        transfer.Transfer(burstCounts[1], "cnt1");
        transfer.Transfer(burstCounts[2], "cnt2");
        transfer.Transfer(burstCounts[3], "cnt3");
        transfer.Transfer(burstTimes[0], "time0");
        transfer.Transfer(burstTimes[1], "time1");
        transfer.Transfer(burstTimes[2], "time2");
        transfer.Transfer(burstTimes[3], "time3");
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }

    int32_t m_Type = kEmissionOverTime;
    MinMaxCurve rate;
    float burstTimes[kMaxBursts] = {};
    uint16_t burstCounts[kMaxBursts] = {30, 30, 30, 30};
    uint8_t m_BurstCount = 0;
};
} // namespace Particles
