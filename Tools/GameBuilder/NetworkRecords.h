#pragma once
// A game object's network view in a game description.
#include <cstdint>

struct NetworkViewDescription
{
    bool enabled = true;
    int32_t stateSynchronization = 1; // 0 off, 1 reliable delta-compressed, 2 unreliable
    int32_t observed = 1;             // 1 the object's transform is synchronised, 0 nothing
    uint32_t viewID = 0;              // its scene view ID; 0: the next free one in the scene
};
