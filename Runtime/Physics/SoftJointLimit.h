#pragma once
// The soft limit records of the character and configurable joints: a limit (degrees for angles,
// metres for distances) with its bounciness and contact distance, and the spring that softens
// limits, and the older record that held both. Their Transfer functions are in JointTransfer.h.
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

// A soft limit as version 1 of the character and configurable joints stored it: the limit carried
// its own spring and damper and had no contact distance. Loading splits it into the two records
// above (JointTransfer.h).
struct OldSoftJointLimit
{
    float limit = 0;
    float bounciness = 0;
    float spring = 0;
    float damper = 0;
    DECLARE_SERIALIZE_NO_PPTR(SoftJointLimit_Kavri4)
};
