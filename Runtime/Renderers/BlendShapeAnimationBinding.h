#pragma once
// The animation binding of a skinned mesh renderer's blend-shape weights (class 137, custom
// binding type 20): float curves "blendShape.<channel name>". The attribute is the CRC-32 of the
// channel name, which the mesh stores with each channel; binding finds the channel in the
// renderer's current mesh and keeps its index.
#include "Runtime/Animation/AnimationBinding.h"

class BlendShapeAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    // -1 without a skinned mesh renderer, a mesh, or a channel of that name.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
};
