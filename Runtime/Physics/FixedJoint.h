#pragma once
// FixedJoint (class 138): holds its body to the connected body (or the world) in the relative
// pose they have when the kit joint is made.
#include "Runtime/Physics/Joint.h"

class FixedJoint : public Joint
{
    REGISTER_SEALED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE(FixedJoint)

public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void Create() override;
};
