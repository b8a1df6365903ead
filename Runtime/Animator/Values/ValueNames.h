#pragma once
// The fixed registry of value names of the evaluation graph: 103 entries in a fixed order, each
// the CRC-32 of its name ("T", "Q", "S" ... "GravityWeight" (43), "PositionX" (92),
// "QuaternionX" (95), "ScaleX" (99), "DynamicCurve" (102)). Built on first use; threads that
// build it at once write the same values.
#include <cstdint>

constexpr int kValueNameCount = 103;

enum ValueNameIndex
{
    kValueNameGravityWeight = 43,
    kValueNamePositionX = 92,
    kValueNameQuaternionX = 95,
    kValueNameScaleX = 99,
};

// The identifier of entry index (0 .. kValueNameCount − 1); 0 for an index outside the table.
uint32_t GetValueID(int index);
// The name of entry index; null outside the table.
const char* GetValueName(int index);
