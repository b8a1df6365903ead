#pragma once
// A game object's network view in a game description.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"

struct NetworkViewDescription
{
    enum Observed : int32_t
    {
        kObserveNothing = 0,
        kObserveTransform = 1,
        kObserveRigidbody = 2, // the object's own Rigidbody
        kObserveAnimation = 3  // the object's own Animation
    };
    bool enabled = true;
    int32_t stateSynchronization = 1; // 0 off, 1 reliable delta-compressed, 2 unreliable
    int32_t observed = kObserveTransform;
    uint32_t viewID = 0;             // its scene view ID; 0: the next free one in the scene
    DescriptionReading::Place place; // for faults found once the whole object is read
};
