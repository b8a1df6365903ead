#pragma once
// The patch sites of one recorded set of program values: values recorded for refresh at
// display-list replay, each with where it came from and where it went in the value buffer
// (offset from its start). GpuProgramParameters::PrepareValues fills them while a display list is
// recorded (DisplayListPatches.h writes the entries); the device refreshes them at replay.
#include <cstdint>
#include <vector>
#include "Runtime/Shaders/FastPropertyName.h"

// Values recorded for refresh at display-list replay: where each value came from and where it
// went in the value buffer (offset from its start).
struct GpuProgramPatchInfo
{
    struct Patch
    {
        Tintral::FastPropertyName name;
        const void* source; // null: the default value was used
        uint32_t offset;
        int32_t dimension = 0; // textures: the dimension asked for
        // Textures: the default texture name of the sheet's unassigned entry of the name (-1
        // when the sheet holds none), which the replay tries first as the sheet's look-up did.
        int32_t fallback = -1;
    };
    std::vector<Patch> floats, vectors, matrices, textures, handles;
};
