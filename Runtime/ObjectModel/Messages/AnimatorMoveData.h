#pragma once
// The record of "OnAnimatorMoveBuiltin" (parameter kind kAnimatorMoveMessageParameter): the root
// motion an animator hands to the body or character controller of its game object. The message's
// data points at one of these. A receiver that applies the motion sets `handled`, and the animator
// then leaves the transform alone.
#include <cstdint>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct AnimatorMoveData
{
    Vector3f deltaPosition;  // the change of world position over the frame
    Quaternionf rotation;    // the new world rotation
    float gravityWeight = 0; // 0: the animation moves vertically; 1: gravity alone does
    uint8_t handled = 0;     // 0 when sent
};
