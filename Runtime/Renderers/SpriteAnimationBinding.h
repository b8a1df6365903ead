#pragma once
// The animation binding of a sprite renderer's sprite (class 212, custom binding type 23):
// object-reference curves on "m_Sprite" (attribute 0), whose keys name sprites (class 213).
#include "Runtime/Animation/AnimationBinding.h"

class SpriteAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    // A key that names no sprite (0, or an object of another class) clears the sprite.
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    // -1 unless the target is a sprite renderer; else the Sprite class ID.
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
};
