/*
 * Runs the avatar root search over the skeleton and its node name IDs, falling back to the
 * Animator's own transform so that callers receive a usable reference.
 */
#include "Runtime/Animator/Component/AnimatorAvatarRoot.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Skeleton/AvatarRootSearch.h"

Transform& FindAnimatorAvatarRoot(const AvatarConstant* avatar, Transform& own, bool byPath)
{
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return own;
    const BlobArray<uint32_t>& names = avatar->m_SkeletonNameIDArray;
    Transform* found = FindAvatarRootTransform(*avatar->m_AvatarSkeleton, names.data.Get(), names.count, own, byPath);
    return found != nullptr ? *found : own;
}
