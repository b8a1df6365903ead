#pragma once
// The soft limit records of the character and configurable joints: a limit (degrees for angles,
// metres for distances) with its bounciness and contact distance, and the spring that softens
// limits. Their Transfer functions are in JointTransfer.h.
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

struct SoftJointLimitSpring
{
    float spring = 0;
    float damper = 0;
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimitSpring)
};

struct SoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float contactDistance = 0;
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit)
};
