#pragma once
// The animation bindings of every renderer (class 25): which material sits in a material slot
// (object-reference curves "m_Materials.Array.data[<slot>]", custom binding type 21), and single
// float components of material properties (float curves "material.<name>" or
// "material.<name>.<x|y|z|w|r|g|b|a>", custom binding type 22). Written values land in the
// renderer's own property block, so shared materials stay untouched; reading falls back to the
// renderer's materials. Writing the blue of "_EmissionColor" on a renderer with a realtime
// lightmap hands the block's colour to realtime GI (IEnlighten::SetEmissive) when it is present.
//
// The property binding's attribute: bits 0..27 the 28-bit CRC-32 of the property name (after
// binding: the interned name's index, 0x0FFFFFFF when no name matches), bits 28..29 the
// component, bit 30 a colour component, bit 31 a whole float property.
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationBindingCache.h"

enum
{
    kRendererMaterialReferenceBinding = kMaterialReferenceBinding,
    kRendererMaterialPropertyBinding = kMaterialPropertyBinding
};

class RendererMaterialReferenceBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
};

class RendererMaterialPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KavriStr& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
};
