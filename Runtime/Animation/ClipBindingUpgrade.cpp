/*
 * Walks a compiled clip's value array once, front to back, and appends one binding per step. The
 * type hash of the value at hand decides the kind of binding and how many values are stepped over,
 * so each transform group must lie whole and in order in the array.
 */
#include "Runtime/Animation/ClipBindingUpgrade.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
constexpr uint16_t kTransformClassID = 4;
constexpr uint16_t kAnimatorClassID = 95;

// The value types that open a transform group, with the binding's attribute and the group size.
struct TransformGroup
{
    const char* firstValueName;
    uint32_t attribute;
    uint32_t valueCount;
};
const TransformGroup kTransformGroups[] = {{"PositionX", 1, 3}, {"QuaternionX", 2, 4}, {"ScaleX", 3, 3}};
} // namespace

void UpgradeGenericBindingsFromValueArray(const ClipMuscleConstant* constant, std::vector<ClipGenericBinding>& bindings)
{
    if (constant == nullptr || constant->m_Clip.IsNull() || constant->m_Clip->m_Binding.IsNull())
        return;
    const BlobArray<ValueConstant>& values = constant->m_Clip->m_Binding->m_ValueArray;
    if (values.count == 0 || values.data.IsNull())
        return;
    // Computed once, on the first call that gets this far, and matched to kTransformGroups by
    // position: a new table row also needs a hash here and a higher bound in the loop below.
    static const uint32_t groupHashes[] = {ComputeCRC32(kTransformGroups[0].firstValueName),
                                           ComputeCRC32(kTransformGroups[1].firstValueName),
                                           ComputeCRC32(kTransformGroups[2].firstValueName)};
    uint32_t index = 0;
    while (index < values.count)
    {
        const ValueConstant& value = values[index];
        ClipGenericBinding binding;
        uint32_t consumed = 1;
        binding.classID = kAnimatorClassID;
        binding.attribute = value.m_ID;
        for (size_t group = 0; group < 3; ++group)
            if (value.m_TypeID == groupHashes[group])
            {
                binding.classID = kTransformClassID;
                binding.path = value.m_ID;
                binding.attribute = kTransformGroups[group].attribute;
                consumed = kTransformGroups[group].valueCount;
                break;
            }
        bindings.push_back(binding);
        // Three position values followed by one float move index from 0 to 3 to 4, which gives two
        // bindings; the second and third position values are never looked at.
        index += consumed;
    }
}
