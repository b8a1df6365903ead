/*
 * Converts one limb of a pose between local and global space without touching the rest of the
 * skeleton. The global direction needs parents finished before children, so a shared template
 * collects the path upwards and then composes it downwards, with a callback deciding whether whole
 * transforms or only rotations are written. The local direction needs no such list and converts
 * while walking up. The axis alignment works on single rotations, not on a pose.
 */
#include "Runtime/Animator/Skeleton/SkeletonChains.h"
#include <algorithm>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
int32_t ChainParent(const Rig::Skeleton& skeleton, int32_t node) { return skeleton.m_Node[uint32_t(node)].m_ParentId; }

// The X axis of the rotation's matrix.
float4 RotationXAxis(const float4& q)
{
    // This form of the matrix column holds only for unit quaternions, so callers normalise first.
    // A quarter turn about Z, with z and w both about 0.7071, gives (0, 1, 0).
    return {2.0f * (q.x * q.x + q.w * q.w) - 1.0f, 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y),
            0.0f};
}
} // namespace

void SkeletonPoseCopy(const Rig::SkeletonPose& source, Rig::SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_X.count, destination.m_X.count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

namespace
{
// Both global chains walk up to the stop node (or the root) first and then come down, so each
// node is composed onto its parent's fresh global. The walk up is kept in a small array; a chain
// deeper than it falls back to finding each next node from the bottom again.
template<class Compose>
void ComputeGlobalChain(const Rig::Skeleton& skeleton, int32_t node, int32_t stop, Compose&& compose)
{
    constexpr int kKept = 64;
    int32_t chain[kKept];
    int count = 0;
    int32_t top = node;
    for (;;)
    {
        if (count < kKept)
            chain[count] = top;
        // The count goes on past the array's end, so it also tells whether the whole path was
        // kept.
        ++count;
        // The stop node itself is part of the chain; a negative parent index marks the root and
        // ends the walk even if stop was never met.
        if (top == stop || ChainParent(skeleton, top) < 0)
            break;
        top = ChainParent(skeleton, top);
    }
    if (count <= kKept)
    {
        for (int i = count - 1; i >= 0; --i)
            compose(chain[i]);
        return;
    }
    // With 70 nodes, say, the array lacks the six nearest the top. Each step down therefore climbs
    // again from node until it reaches the one whose parent is current, costing quadratic time but
    // no extra storage.
    for (int32_t current = top;;)
    {
        compose(current);
        if (current == node)
            break;
        int32_t next = node;
        while (ChainParent(skeleton, next) != current)
            next = ChainParent(skeleton, next);
        current = next;
    }
}
} // namespace

void SkeletonPoseComputeGlobalChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local,
                                    Rig::SkeletonPose& global, int32_t node, int32_t stop)
{
    // The stop node is composed onto its parent's global, which is not recomputed here and must
    // already be up to date.
    ComputeGlobalChain(skeleton, node, stop, [&](int32_t current) {
        const int32_t parent = ChainParent(skeleton, current);
        global.m_X[uint32_t(current)] = parent >= 0
                                            ? XformMul(global.m_X[uint32_t(parent)], local.m_X[uint32_t(current)])
                                            : local.m_X[uint32_t(current)];
    });
}

void SkeletonPoseComputeGlobalRotationChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local,
                                            Rig::SkeletonPose& global, int32_t node, int32_t stop)
{
    ComputeGlobalChain(skeleton, node, stop, [&](int32_t current) {
        const int32_t parent = ChainParent(skeleton, current);
        const float4& q = local.m_X[uint32_t(current)].q;
        // A root's rotation is copied without being normalised; the others are normalised after
        // each product, which keeps rounding error from growing along the chain.
        global.m_X[uint32_t(current)].q =
            parent >= 0 ? NormalizeFast(QuaternionMul(global.m_X[uint32_t(parent)].q, q)) : q;
    });
}

void SkeletonPoseComputeLocalChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                                   Rig::SkeletonPose& local, int32_t node, int32_t stop)
{
    // Going upwards is what allows local and global to be the same pose: a parent's global is read
    // for its child before the parent's own entry is overwritten.
    int32_t current = node;
    for (;;)
    {
        const int32_t parent = ChainParent(skeleton, current);
        if (parent < 0)
        {
            local.m_X[uint32_t(current)] = global.m_X[uint32_t(current)];
            return;
        }
        local.m_X[uint32_t(current)] = XformInvMul(global.m_X[uint32_t(parent)], global.m_X[uint32_t(current)]);
        // Tested after the conversion, so stop gets its local too, and its parent's global must be
        // valid.
        if (current == stop)
            return;
        current = parent;
    }
}

void SkeletonPoseComputeLocalRotationChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                                           Rig::SkeletonPose& local, int32_t node, int32_t stop)
{
    int32_t current = node;
    for (;;)
    {
        const int32_t parent = ChainParent(skeleton, current);
        if (parent < 0)
        {
            local.m_X[uint32_t(current)].q = global.m_X[uint32_t(current)].q;
            return;
        }
        local.m_X[uint32_t(current)].q = NormalizeFast(
            QuaternionMul(QuaternionConjugate(global.m_X[uint32_t(parent)].q), global.m_X[uint32_t(current)].q));
        if (current == stop)
            return;
        current = parent;
    }
}

void SkeletonAlignMainAxis(const Rig::Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, node);
    if (axes == nullptr)
        return;
    // The post-rotation carries the axes frame into the bone's frame, so the X axis of the product
    // is the main axis as turned by each rotation.
    const float4 a = RotationXAxis(NormalizeFast(QuaternionMul(reference, axes->m_PostQ)));
    const float4 b = RotationXAxis(NormalizeFast(QuaternionMul(rotation, axes->m_PostQ)));
    // The swing is multiplied on the left because both directions are measured after rotation has
    // been applied.
    rotation = NormalizeFast(QuaternionMul(QuaternionFromTo(a, b), rotation));
}
