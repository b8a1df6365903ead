/*
 * Turns a blend-shape curve's attribute into a hash, the hash into a channel index, and then moves
 * float weights through that index. GenerateBinding works on the attribute text, BindValue
 * resolves the hash against the target's current mesh, and the float accessors use the bound
 * object and index without another name lookup.
 */
#include "Runtime/Renderers/BlendShapeAnimationBinding.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
const char kBlendShapePrefix[] = "blendShape.";
const size_t kBlendShapePrefixLength = sizeof(kBlendShapePrefix) - 1;

SkinnedMeshRenderer* SkinOf(const BoundCurve& bound) { return dynamic_cast<SkinnedMeshRenderer*>(bound.targetObject); }
} // namespace

bool BlendShapeAnimationBinding::GenerateBinding(const KavriStr& attribute, bool isPPtrCurve,
                                                 GenericBinding& outBinding) const
{
    // An attribute shorter than the prefix also compares unequal, so it is refused with outBinding
    // untouched.
    if (isPPtrCurve || attribute.compare(0, kBlendShapePrefixLength, kBlendShapePrefix) != 0)
        return false;
    // Only the text after the 11-character prefix is hashed: "blendShape.Smile" gives the CRC-32
    // of "Smile".
    outBinding.attribute = ComputeCRC32(attribute.c_str() + kBlendShapePrefixLength);
    return true;
}

int BlendShapeAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const
{
    SkinnedMeshRenderer* skin = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int channel = FindBlendShapeChannelIndexByHash(mesh->GetBlendShapeData(), binding.attribute);
    if (channel < 0)
        return -1;
    // Negative results have returned above, so the cast keeps the value. The index belongs to the
    // mesh of this moment.
    outBound.boundIndex = uint32_t(channel);
    return kAnimationBindingFloat;
}

void BlendShapeAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    SkinnedMeshRenderer* skin = SkinOf(bound);
    Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
    // The mesh may have changed since binding: a channel it no longer has is left alone.
    if (mesh != nullptr && bound.boundIndex < mesh->GetBlendShapeChannelCount())
        skin->SetBlendShapeWeight(bound.boundIndex, value);
}

float BlendShapeAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    const SkinnedMeshRenderer* skin = SkinOf(bound);
    return skin != nullptr ? skin->GetBlendShapeWeight(bound.boundIndex) : 0.0f;
}
