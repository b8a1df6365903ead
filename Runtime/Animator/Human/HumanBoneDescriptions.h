#pragma once
// The static description of every human bone (HumanTrait.h numbering), from which a new
// humanoid avatar's axes are set up and which gives the muscles their default limits: the
// adjustment rotation (half-angle tangents, w 1), the reference axis, the angle range in degrees
// (its x, y and z are the default limits of the bone's x, y and z muscles), the sign per axis
// (w: 1 for body bones, -1 for finger bones; never read), the axes type (1, swing × roll, for
// every bone) and the main-axis code. Both hands share the finger descriptions. Constant tables.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct HumanBoneDescription
{
    float4 adjustment;
    float4 referenceAxis;
    float4 minimum; // degrees
    float4 maximum; // degrees
    float4 signs;
    int32_t axesType;
    int32_t axisCode;
};

// The description of a human bone 0 to 53 (finger bones of either hand share theirs); null
// outside that range.
const HumanBoneDescription* GetHumanBoneDescription(int bone);
