/*
 * Maps a position in a fixed name table to the name and to the CRC-32 of that name. The hashes are
 * computed together by the first in-range GetValueID call and then stay in a static array, while
 * GetValueName reads the constant table and needs no build. No lock is taken: a release store on
 * the built flag pairs with an acquire load in the query, so a thread that sees the flag raised
 * also sees finished hashes. Both queries test the index before touching an array.
 */
#include "Runtime/Animator/Values/ValueNames.h"
#include <atomic>
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
// Position is the contract here, since the enum constants are plain indices into this table.
// Dropping one name ahead of "GravityWeight" would move it to 42 while its constant stayed 43. The
// constants for X components also mark the start of a run: kValueNamePositionX + 2 is 94,
// "PositionZ", and kValueNameQuaternionX + 3 is 98, "QuaternionW". Too many names fail to compile,
// but too few leave null pointers at the end, which the build loop would pass to the hash. The
// hash covers the exact spelling, so a change of letter case changes the identifier.
const char* const kValueNames[kValueNameCount] = {"T",
                                                  "Q",
                                                  "S",
                                                  "A",
                                                  "B",
                                                  "C",
                                                  "D",
                                                  "E",
                                                  "X",
                                                  "Y",
                                                  "Z",
                                                  "W",
                                                  "Result",
                                                  "Min",
                                                  "Max",
                                                  "Value",
                                                  "MinMin",
                                                  "MinMax",
                                                  "MaxMin",
                                                  "MaxMax",
                                                  "In",
                                                  "Out",
                                                  "RangeA",
                                                  "RangeB",
                                                  "RangeC",
                                                  "RangeD",
                                                  "RangeE",
                                                  "WeightA",
                                                  "WeightB",
                                                  "WeightC",
                                                  "WeightD",
                                                  "WeightE",
                                                  "OutA",
                                                  "OutB",
                                                  "OutC",
                                                  "OutD",
                                                  "OutE",
                                                  "Num",
                                                  "Den",
                                                  "Rem",
                                                  "DampTime",
                                                  "DeltaTime",
                                                  "PreviousValue",
                                                  "GravityWeight",
                                                  "SrcRefX",
                                                  "DstRefX",
                                                  "SrcPivotX",
                                                  "DstPivotX",
                                                  "RefWeight",
                                                  "PivotWeight",
                                                  "XI",
                                                  "XO",
                                                  "Condition",
                                                  "StateTime",
                                                  "StateSpeed",
                                                  "StateExitTime",
                                                  "DoTransition",
                                                  "NextStateStartTime",
                                                  "TransitionDuration",
                                                  "TransitionOffset",
                                                  "TransitionStartTime",
                                                  "StateMachineWeight",
                                                  "TransitionTime",
                                                  "BlendWeight",
                                                  "StateWeight",
                                                  "StabilizeFeet",
                                                  "RootX",
                                                  "LeftFoot.WeightT",
                                                  "LeftFoot.WeightR",
                                                  "RightFoot.WeightT",
                                                  "RightFoot.WeightR",
                                                  "ComputeSource",
                                                  "LookAt",
                                                  "LeftFootX",
                                                  "RightFootX",
                                                  "LeftFootSpeedT",
                                                  "LeftFootSpeedQ",
                                                  "RightFootSpeedT",
                                                  "RightFootSpeedQ",
                                                  "LeftFootStableT",
                                                  "LeftFootStableQ",
                                                  "RightFootStableT",
                                                  "RightFootStableQ",
                                                  "RootSpeedT",
                                                  "RootSpeedQ",
                                                  "RootStableT",
                                                  "RootStableQ",
                                                  "LeftFootProjX",
                                                  "RightFootProjX",
                                                  "PlantFeet",
                                                  "LeftFootSafeX",
                                                  "RightFootSafeX",
                                                  "PositionX",
                                                  "PositionY",
                                                  "PositionZ",
                                                  "QuaternionX",
                                                  "QuaternionY",
                                                  "QuaternionZ",
                                                  "QuaternionW",
                                                  "ScaleX",
                                                  "ScaleY",
                                                  "ScaleZ",
                                                  "DynamicCurve"};

// Identifiers are written before the flag is raised; a second builder writes the same values.
std::atomic<uint32_t> s_ValueIDs[kValueNameCount];
// Goes from false to true and is not lowered again. It is constant-initialised, like the name
// table, so a query made while static objects elsewhere are still being constructed finds both
// ready and can build at once.
std::atomic<bool> s_Built{false};

// Two threads may run this at the same time. Each slot is atomic, so overlapping stores are not a
// data race, and a late store cannot disturb a reader because each hash depends only on its name.
void BuildValueIDs()
{
    // Relaxed stores are enough here, as the flag store after the loop supplies the ordering for
    // the whole array.
    for (int i = 0; i < kValueNameCount; ++i)
        s_ValueIDs[i].store(ComputeCRC32(kValueNames[i]), std::memory_order_relaxed);
    // Must stay after the loop. Raised earlier, the flag could let another thread skip the build
    // and read a slot that still holds 0.
    s_Built.store(true, std::memory_order_release);
}
} // namespace

uint32_t GetValueID(int index)
{
    // Checked before the build, so a bad index starts no hashing. Valid indices run from 0 to 102;
    // both -1 and 103 return 0.
    if (index < 0 || index >= kValueNameCount)
        return 0;
    // Acquire pairs with the release store in BuildValueIDs. A thread that still sees false just
    // repeats the build, which costs time but gives the same result.
    if (!s_Built.load(std::memory_order_acquire))
        BuildValueIDs();
    // Relaxed is sufficient: the hash was either stored by this thread just above or made visible
    // by the acquire load.
    return s_ValueIDs[index].load(std::memory_order_relaxed);
}

// The pointer refers to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* GetValueName(int index) { return index < 0 || index >= kValueNameCount ? nullptr : kValueNames[index]; }
