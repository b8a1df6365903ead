#pragma once
// The wind behaviour of one tree model as its authoring tool stored it: response times, ten
// oscillator speed curves, the motion curves of two branch levels, two leaf groups and the
// fronds, a branch anchor and 28 option switches. A ten-sample curve ("..._0" to "..._9") is
// sampled over the effective wind strength s, sample i at s = i / 9.
//
// The block's memory is its stream layout: 1376 bytes of 4-byte floats and then 1-byte options,
// with no padding anywhere, so its CRC-32 over memory equals the CRC-32 of its little-endian
// stream (the static_asserts keep it so). The rolling, gust and most option fields are carried,
// stored and hashed, and drive nothing.
#include <cstdint>

struct SBranchWindLevel // 132 bytes
{
    float m_afDistance[10] = {};
    float m_afDirectionAdherence[10] = {};
    float m_afWhip[10] = {};
    float m_fTurbulence = 0.3f;
    float m_fTwitch = 0.75f;
    float m_fTwitchFreqScale = 0.3f;

    static const char* GetTypeString() { return "SBranchWindLevel"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SBranchWindLevel) == 132);

struct SWindGroup // 224 bytes
{
    float m_afRippleDistance[10] = {};
    float m_afTumbleFlip[10] = {};
    float m_afTumbleTwist[10] = {};
    float m_afTumbleDirectionAdherence[10] = {};
    float m_afTwitchThrow[10] = {};
    float m_fTwitchSharpness = 20.0f;
    float m_fRollMaxScale = 1.0f;
    float m_fRollMinScale = 1.0f;
    float m_fRollSpeed = 0.3f;
    float m_fRollSeparation = 0.005f;
    float m_fLeewardScalar = 1.0f;

    static const char* GetTypeString() { return "SWindGroup"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SWindGroup) == 224);

// Rows of the oscillation table: which oscillator each speed curve drives.
enum WindOscillator
{
    kWindOscillatorGlobal = 0,
    kWindOscillatorBranch1,
    kWindOscillatorBranch2,
    kWindOscillatorLeaf1Ripple,
    kWindOscillatorLeaf1Tumble,
    kWindOscillatorLeaf1Twitch,
    kWindOscillatorLeaf2Ripple,
    kWindOscillatorLeaf2Tumble,
    kWindOscillatorLeaf2Twitch,
    kWindOscillatorFrondRipple,
    kWindOscillatorCount
};

struct SParams // 1332 bytes
{
    float m_fStrengthResponse = 5.0f;
    float m_fDirectionResponse = 2.5f;
    float m_fAnchorOffset = 0.0f;
    float m_fAnchorDistanceScale = 1.0f;
    float m_afOscillation[kWindOscillatorCount][10] = {}; // row by row: "Oscillation<r>_<i>"
    float m_fGlobalHeight = 50.0f;
    float m_fGlobalHeightExponent = 2.0f;
    float m_afGlobalDistance[10] = {};
    float m_afGlobalDirectionAdherence[10] = {};
    SBranchWindLevel m_BranchLevel1;
    SBranchWindLevel m_BranchLevel2;
    SWindGroup m_LeafGroup1;
    SWindGroup m_LeafGroup2;
    float m_afFrondRippleDistance[10] = {};
    float m_fFrondRippleTile = 10.0f;
    float m_fFrondRippleLightingScalar = 1.0f;
    float m_fRollingNoiseSize = 0.005f;
    float m_fRollingNoiseTwist = 9.0f;
    float m_fRollingNoiseTurbulence = 32.0f;
    float m_fRollingNoisePeriod = 0.4f;
    float m_fRollingNoiseSpeed = 0.05f;
    float m_fRollingBranchFieldMin = 0.5f;
    float m_fRollingBranchLightingAdjust = 0.5f;
    float m_fRollingBranchVerticalOffset = -0.5f;
    float m_fRollingLeafRippleMin = 0.5f;
    float m_fRollingLeafTumbleMin = 0.5f;
    float m_fGustFrequency = 0.0f;
    float m_fGustStrengthMin = 0.5f;
    float m_fGustStrengthMax = 1.0f;
    float m_fGustDurationMin = 1.0f;
    float m_fGustDurationMax = 4.0f;
    float m_fGustRiseScalar = 1.0f;
    float m_fGustFallScalar = 1.0f;

    static const char* GetTypeString() { return "SParams"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SParams) == 1332);

// The 28 switches, in stream order; the simulation reads only the two directional branch ones.
enum WindOption
{
    kWindOptionGlobalWind = 0,
    kWindOptionBranchDirectional1 = 3,
    kWindOptionBranchDirectional2 = 9,
    kWindOptionCount = 28
};

// The whole parameter block, stored as "SpeedTreeWind".
struct SpeedTreeWindParams // 1376 bytes
{
    SParams m_sParams;
    float BranchWindAnchor0 = 0.0f; // the branch anchor point in the tree's space
    float BranchWindAnchor1 = 0.0f;
    float BranchWindAnchor2 = 0.0f;
    float m_fMaxBranchLevel1Length = 0.0f;
    bool m_Options[kWindOptionCount] = {};

    static const char* GetTypeString() { return "SpeedTreeWind"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // The stored name of option i ("GLOBAL_WIND", ..., "ROLLING").
    static const char* OptionName(int option);
};
static_assert(sizeof(SpeedTreeWindParams) == 1376);

// The CRC-32 of the block as it stands in memory (its little-endian stream), fed in the four
// pieces the asset hashes: the parameters, the anchor, the branch length and the options.
uint32_t ComputeWindParamsHash(const SpeedTreeWindParams& params);
