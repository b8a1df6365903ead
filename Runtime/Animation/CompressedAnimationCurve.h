#pragma once
// A rotation curve in quantised form, as compressed clips store them: key times as whole
// hundredths of a second, delta-coded in the fewest bits that hold the largest step; values as
// unit quaternions in 32 bits; slopes as 6-bit numbers over the range of all slope components
// (four per key when every key's slopes agree, else eight). Expansion gives back the keys within
// those steps: times truncated to 0.01 s (shifted so that a curve with keys before 0 starts at
// 0), quaternion components within one step of 2/511, slopes within range/63.
#include <cstdint>
#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Meshes/CompressedMesh.h"

// The stored form of a packed vector ("PackedBitVector"); the three kinds share the type name and
// store the members they have.
struct PackedTimes
{
    PackedBitVectorInt bits;
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits.numItems, "m_NumItems");
        transfer.Transfer(bits.data, "m_Data");
        transfer.Align();
        transfer.Transfer(bits.bitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedQuaternions
{
    PackedBitVectorQuat bits;
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits.numItems, "m_NumItems");
        transfer.Transfer(bits.data, "m_Data");
        transfer.Align();
    }
};

struct PackedSlopes
{
    PackedBitVectorFloat bits;
    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits.numItems, "m_NumItems");
        transfer.Transfer(bits.range, "m_Range");
        transfer.Transfer(bits.start, "m_Start");
        transfer.Transfer(bits.data, "m_Data");
        transfer.Align();
        transfer.Transfer(bits.bitSize, "m_BitSize");
        transfer.Align();
    }
};

struct CompressedAnimationCurve
{
    PackedTimes m_Times;
    PackedQuaternions m_Values;
    PackedSlopes m_Slopes;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
    KavriStr m_Path;

    void CompressQuatCurve(const QuaternionCurve& source);
    // False, leaving the record's curve empty, when the packed counts disagree (values or slopes
    // for fewer keys than the times hold, or bytes missing).
    bool DecompressQuatCurve(QuaternionCurve& destination) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
