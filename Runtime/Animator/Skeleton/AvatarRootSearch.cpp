/*
 * Finds the transform that best fits as a skeleton's root by scoring candidates from a depth-first
 * list. The path score walks skeleton and hierarchy together, handing the unfinished hash register
 * down so that a child adds only its own name to its parent's path. The name score compares direct
 * children only.
 */
#include "Runtime/Animator/Skeleton/AvatarRootSearch.h"
#include <cstring>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

uint32_t AppendPathHash(uint32_t parentRegister, const char* name)
{
    uint32_t result = parentRegister;
    // No separator goes before the first name: "Hips" followed by "Spine" hashes as "Hips/Spine",
    // not "/Hips/Spine".
    if (parentRegister != kPathHashStart)
        result = CRC32Update(result, "/", 1);
    return name != nullptr ? CRC32Update(result, name, std::strlen(name)) : result;
}

Transform* FindChildWithPathHash(const Transform& parent, uint32_t parentRegister, uint32_t target,
                                 uint32_t& childRegister, int start)
{
    const int count = parent.GetChildrenCount();
    for (int k = 0; k < count; ++k)
    {
        // The remainder is taken only inside the loop, so a parent without children never divides
        // by zero.
        Transform* child = parent.GetChildPtr((start + k) % count);
        const uint32_t candidate = AppendPathHash(parentRegister, child->GetName());
        if (PathHashOf(candidate) == target)
        {
            // The unfinished register is handed back, not the final hash, because deeper names can
            // only be appended to the former.
            childRegister = candidate;
            return child;
        }
    }
    return nullptr;
}

int CountSkeletonPathMatches(const Transform& t, const Rig::Skeleton& skeleton, uint32_t parent, uint32_t tRegister)
{
    const Rig::Node* nodes = skeleton.m_Node.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    if (nodes == nullptr || ids == nullptr)
        return 0;
    int sum = 0, found = 0;
    // Starting at parent relies on children having higher indices than their parent. The i ==
    // parent test keeps a node listed as its own parent from recursing forever.
    for (uint32_t i = parent; i < skeleton.m_Count; ++i)
    {
        if (nodes[i].m_ParentId != int32_t(parent) || i == parent)
            continue;
        uint32_t childRegister = kPathHashStart;
        // The number found so far is the first child tried: when hierarchy and skeleton list
        // children in the same order, the first comparison usually hits.
        if (Transform* child = FindChildWithPathHash(t, tRegister, ids[i], childRegister, found))
        {
            sum += 1 + CountSkeletonPathMatches(*child, skeleton, i, childRegister);
            ++found;
        }
    }
    return sum;
}

int CountSkeletonNameMatches(const Transform& t, const uint32_t* nameHashes, uint32_t nameCount)
{
    int count = 0;
    for (int c = 0; c < t.GetChildrenCount(); ++c)
    {
        const uint32_t hash = ComputeCRC32(t.GetChildPtr(c)->GetName());
        for (uint32_t i = 0; i < nameCount; ++i)
            count += nameHashes[i] == hash ? 1 : 0;
    }
    return count;
}

void CollectTransformsDepthFirst(Transform& t, std::vector<Transform*>& transforms)
{
    transforms.push_back(&t);
    for (int c = 0; c < t.GetChildrenCount(); ++c)
        CollectTransformsDepthFirst(*t.GetChildPtr(c), transforms);
}

Transform* FindAvatarRootTransform(const Rig::Skeleton& skeleton, const uint32_t* nameHashes, uint32_t nameCount,
                                   Transform& start, bool byPath)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectTransformsDepthFirst(start, candidates);
    const size_t count = candidates.size();
    size_t best = 0;
    Transform* result = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const int score = byPath ? CountSkeletonPathMatches(*candidates[i], skeleton, 0, kPathHashStart)
                                 : CountSkeletonNameMatches(*candidates[i], nameHashes, nameCount);
        // Strictly greater keeps the earliest candidate on a tie.
        if (score > 0 && size_t(score) > best)
        {
            best = size_t(score);
            result = candidates[i];
        }
        // No later candidate can beat the best with the transforms that remain.
        if (best >= count - i - 1)
            break;
    }
    return result;
}
