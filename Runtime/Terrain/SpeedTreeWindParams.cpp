/*
 * Maps the wind parameter block to its stored fields and reduces it to a hash. The outer Transfer
 * passes on SParams, which passes on the branch and leaf structs; curves go through TransferCurve
 * with names from tables built on first use. Each struct transfers its fields in declaration
 * order, so the stream follows the memory layout that ComputeWindParamsHash reads directly. A
 * field that is added or moved must change in the struct and its Transfer together, and in the
 * outer block also in the pieces that are hashed.
 */
#include "Runtime/Terrain/SpeedTreeWindParams.h"
#include <array>
#include <string>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// The stored names of a ten-sample curve: "<prefix>_0" to "<prefix>_9". They live as long as the
// process: type trees keep the names they are given.
struct CurveNames
{
    // c_str() may point into the string object itself when the text is short, so a table must not
    // be copied, moved or changed once its names have been handed out.
    std::array<std::string, 10> names;
    explicit CurveNames(const char* prefix)
    {
        for (int i = 0; i < 10; ++i)
            names[size_t(i)] = std::string(prefix) + "_" + std::to_string(i);
    }
    // The index is not checked; it must be 0 to 9.
    const char* operator[](int i) const { return names[size_t(i)].c_str(); }
};

// All oscillator names in one flat table, ten per row. Row 3, sample 7 sits at index 37 and reads
// "Oscillation3_7"; the row number is the WindOscillator value.
struct OscillationNames
{
    std::array<std::string, kWindOscillatorCount * 10> names;
    OscillationNames()
    {
        for (int row = 0; row < kWindOscillatorCount; ++row)
            for (int i = 0; i < 10; ++i)
                names[size_t(row * 10 + i)] = "Oscillation" + std::to_string(row) + "_" + std::to_string(i);
    }
};

// Stores a curve as ten separate named floats rather than as an array, so each sample is a field
// of its own in the stream. The array reference makes the compiler reject a curve of another
// length.
template<class TransferFunction>
void TransferCurve(TransferFunction& transfer, float (&curve)[10], const CurveNames& names)
{
    for (int i = 0; i < 10; ++i)
        transfer.Transfer(curve[i], names[i]);
}

// Indexed by option number, so the order must match the stream and the WindOption values: entry 3
// is BRANCH_DIRECTIONAL_1 and entry 9 is BRANCH_DIRECTIONAL_2. Too many entries would not compile,
// but too few would leave null names at the end.
const char* const kWindOptionNames[kWindOptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

// Function-local statics: made on first use, from whichever thread transfers first.
const CurveNames& DistanceNames()
{
    // The language runs this initialiser once even if several threads arrive together, and later
    // calls return the same pointers. The other name functions rely on the same rule.
    static const CurveNames names("m_afDistance");
    return names;
}
const CurveNames& DirectionAdherenceNames()
{
    static const CurveNames names("m_afDirectionAdherence");
    return names;
}
const CurveNames& WhipNames()
{
    static const CurveNames names("m_afWhip");
    return names;
}
const CurveNames& RippleDistanceNames()
{
    static const CurveNames names("m_afRippleDistance");
    return names;
}
const CurveNames& TumbleFlipNames()
{
    static const CurveNames names("m_afTumbleFlip");
    return names;
}
const CurveNames& TumbleTwistNames()
{
    static const CurveNames names("m_afTumbleTwist");
    return names;
}
const CurveNames& TumbleDirectionAdherenceNames()
{
    static const CurveNames names("m_afTumbleDirectionAdherence");
    return names;
}
const CurveNames& TwitchThrowNames()
{
    static const CurveNames names("m_afTwitchThrow");
    return names;
}
const CurveNames& GlobalDistanceNames()
{
    static const CurveNames names("m_afGlobalDistance");
    return names;
}
const CurveNames& GlobalDirectionAdherenceNames()
{
    static const CurveNames names("m_afGlobalDirectionAdherence");
    return names;
}
const CurveNames& FrondRippleDistanceNames()
{
    static const CurveNames names("m_afFrondRippleDistance");
    return names;
}
const OscillationNames& OscillationRowNames()
{
    // Builds all 100 names at once, since SParams walks the whole table in one transfer.
    static const OscillationNames names;
    return names;
}
} // namespace

template<class TransferFunction> void SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    // Both branch levels use these same names; the parent fields BranchLevel1 and BranchLevel2
    // tell them apart.
    TransferCurve(transfer, m_afDistance, DistanceNames());
    TransferCurve(transfer, m_afDirectionAdherence, DirectionAdherenceNames());
    TransferCurve(transfer, m_afWhip, WhipNames());
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}
// The template body is defined in this source file, so the transfer kinds other files use have to
// be instantiated here.
INSTANTIATE_TEMPLATE_TRANSFER(SBranchWindLevel)

template<class TransferFunction> void SWindGroup::Transfer(TransferFunction& transfer)
{
    // Shared by both leaf groups in the same way, under LeafGroup1 and LeafGroup2. Five curves of
    // 40 bytes and six single floats make up the 224 bytes the header asserts.
    TransferCurve(transfer, m_afRippleDistance, RippleDistanceNames());
    TransferCurve(transfer, m_afTumbleFlip, TumbleFlipNames());
    TransferCurve(transfer, m_afTumbleTwist, TumbleTwistNames());
    TransferCurve(transfer, m_afTumbleDirectionAdherence, TumbleDirectionAdherenceNames());
    TransferCurve(transfer, m_afTwitchThrow, TwitchThrowNames());
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}
INSTANTIATE_TEMPLATE_TRANSFER(SWindGroup)

template<class TransferFunction> void SParams::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    // Fetched once before the loops, so the 100 transfers below do not each pass through the check
    // of the function-local static.
    const OscillationNames& oscillation = OscillationRowNames();
    // Row by row, as the array lies in memory. Swapping the loops would keep the names right but
    // break the match between stream order and memory order.
    for (int row = 0; row < kWindOscillatorCount; ++row)
        for (int i = 0; i < 10; ++i)
            transfer.Transfer(m_afOscillation[row][i], oscillation.names[size_t(row * 10 + i)].c_str());
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    TransferCurve(transfer, m_afGlobalDistance, GlobalDistanceNames());
    TransferCurve(transfer, m_afGlobalDirectionAdherence, GlobalDirectionAdherenceNames());
    // The stored names of these four structs lack the m_ prefix of the members. The string is what
    // identifies the field in stored data, so renaming a member must leave it as it is.
    transfer.Transfer(m_BranchLevel1, "BranchLevel1");
    transfer.Transfer(m_BranchLevel2, "BranchLevel2");
    transfer.Transfer(m_LeafGroup1, "LeafGroup1");
    transfer.Transfer(m_LeafGroup2, "LeafGroup2");
    TransferCurve(transfer, m_afFrondRippleDistance, FrondRippleDistanceNames());
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}
INSTANTIATE_TEMPLATE_TRANSFER(SParams)

template<class TransferFunction> void SpeedTreeWindParams::Transfer(TransferFunction& transfer)
{
    // The parameters, three anchor floats, the branch length and the options follow one another
    // exactly as the struct declares them.
    transfer.Transfer(m_sParams, "m_sParams");
    transfer.Transfer(BranchWindAnchor0, "BranchWindAnchor0");
    transfer.Transfer(BranchWindAnchor1, "BranchWindAnchor1");
    transfer.Transfer(BranchWindAnchor2, "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    // Each option is stored as a field of its own. The 28 one-byte values fill seven whole 4-byte
    // units, so the block ends at 1376 bytes without tail padding.
    for (int option = 0; option < kWindOptionCount; ++option)
        transfer.Transfer(m_Options[option], kWindOptionNames[option]);
}

const char* SpeedTreeWindParams::OptionName(int option)
{
    // An index outside 0 to 27, such as -1 or 28, gives an empty string instead of reading past
    // the table.
    return option >= 0 && option < kWindOptionCount ? kWindOptionNames[option] : "";
}

uint32_t ComputeWindParamsHash(const SpeedTreeWindParams& params)
{
    // Feeding the pieces in memory order gives the same CRC as one pass over the whole block: 1332
    // + 12 + 4 + 28 = 1376 bytes. Leaving out a piece would let blocks that differ only there
    // share a wind record.
    uint32_t crc = kCRC32Start;
    crc = CRC32Update(crc, &params.m_sParams, sizeof(params.m_sParams));
    // Reads all three anchor floats starting at the first, which relies on them staying adjacent
    // and in this order.
    crc = CRC32Update(crc, &params.BranchWindAnchor0, 3 * sizeof(float));
    crc = CRC32Update(crc, &params.m_fMaxBranchLevel1Length, sizeof(float));
    crc = CRC32Update(crc, params.m_Options, sizeof(params.m_Options));
    return CRC32Finish(crc);
}

// Every transfer kind the asset reads and writes its block with.
INSTANTIATE_OBJECT_TRANSFER(SpeedTreeWindParams)
