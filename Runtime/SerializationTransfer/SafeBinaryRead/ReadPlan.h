#pragma once
// Read plans: what SafeBinaryRead found the first time a Transfer body ran against one node of a
// stored tree, so that later objects (and later elements of an array) replay the lookups without
// comparing names.
//
// A plan belongs to one pair (stored node, expected C++ type) and lists the body's lookups among
// the node's children in the order the body made them: for each, the field and type names asked
// for, the child the lookup started from, the child it found and where that lies relative to the
// start (a byte count when only fixed-size children lie before it), the result and converter.
// Replaying a step gives exactly what the lookup by name gives, because a step is only replayed
// when everything that lookup depends on is the same:
//  - the names are the same pointers, and those point at text that never changes (literals in
//    the program's read-only data, or the common string buffer); steps asked for under other
//    names look up by name each time ("live" steps);
//  - the lookup starts from the same child (the one the previous lookup in the node found);
//  - steps whose outcome depended on the field-name conversion tables or the converter table
//    (found past the start child, not found, or converted) were recorded under the same tables:
//    the same reader table, the same expected type name, and no table changed since
//    (GetSafeBinaryReadTablesGeneration).
// Walking over fields whose size is not fixed reads their counts (and checks them against the
// data, which can stop the read); a replay walks over such fields the same way.
//
// The plans of a tree live in its ReadPlanSlot (ReadPlanTable.h) and go with it: when the tree is
// reset, read again or destroyed. Each tree holds at most kMaxReadPlansPerTree plans (past that,
// nodes are read by name as before) of at most kMaxReadPlanSteps steps (a longer body replays
// its first steps and looks the rest up by name). Plans never change once
// published, and publishing is one compare-and-swap, so reader threads share them without locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/SerializationTransfer/SafeBinaryRead/ConversionFunction.h"

class AllowNameConversions;
class TypeTree;

const size_t kMaxReadPlansPerTree = 256;
const size_t kMaxReadPlanSteps = 1024;

struct ReadPlanStep
{
    enum Flags : uint16_t
    {
        kAcceptOtherType = 1 << 0, // the lookup accepted another stored type name
        kLive = 1 << 1,            // asked for under names that may change: looked up by name
        kUsesTables = 1 << 2,      // the outcome depended on the name-conversion or converter tables
        kFromFirstChild = 1 << 3,  // found by the second pass, from the node's first child
        kSkipFixed = 1 << 4,       // only fixed-size children lie between the pass's start and the found one
        kWalkFirstPass = 1 << 5,   // the failed first pass walked over a field whose size is not fixed
        kWalkSecondPass = 1 << 6,  // the failed second pass did (not-found steps)
        kArrayElement = 1 << 7,    // the found child is an array's element (moves with the array's cursor)
        // A scalar that lies a fixed byte count after the start child, stored with the expected
        // type: replayed inline by SafeBinaryRead::TransferWithTypeString.
        kDirectScalar = 1 << 8
    };

    const char* name;
    const char* typeString;
    const char* currentTypeName;               // the open node's expected type name (kUsesTables)
    const AllowNameConversions* readerRenames; // the reader's own table (kUsesTables)
    ConversionFunction* converter;             // for kNeedsConversion
    uint64_t generation;                       // GetSafeBinaryReadTablesGeneration() (kUsesTables)
    uint32_t fromChild;                        // node index the lookup started from (0: none)
    uint32_t found;                            // node index of the found child (0: not found)
    uint32_t skipBytes;                        // bytes from the pass's start to the found child (kSkipFixed)
    int16_t result;                            // BeginTransfer's result
    uint16_t flags;
};

struct ReadPlan
{
    uint32_t node;    // the stored node the plan belongs to
    const void* body; // the expected type's identity (ReadPlanBodyTag)
    uint32_t stepCount;
    ReadPlanStep steps[1]; // stepCount of them (allocated past the end)
};

// One address per C++ type whose body a plan records.
template<class T> struct ReadPlanBodyTag
{
    static inline char tag = 0; // not const: distinct types never share it
};
template<class T> inline const void* GetReadPlanBodyTag() { return &ReadPlanBodyTag<T>::tag; }

// The published plan of (node, body) in the tree, or null.
const ReadPlan* FindReadPlan(const TypeTree& tree, uint32_t node, const void* body);
// Publishes a plan of the steps; returns the plan the tree now holds for (node, body) (another
// thread's when it published first), or null when the tree holds its maximum.
const ReadPlan* PublishReadPlan(const TypeTree& tree, uint32_t node, const void* body, const ReadPlanStep* steps,
                                size_t stepCount);
// The number of plans a tree holds.
size_t GetReadPlanCount(const TypeTree& tree);

// Whether text lies where it can never change for the life of the process: in the common string
// buffer or in the read-only data of the program and the libraries loaded with it.
bool IsImmutableText(const char* text);

// Changes whenever a field-name conversion table or the converter table changes.
uint64_t GetSafeBinaryReadTablesGeneration();
void BumpSafeBinaryReadTablesGeneration();
