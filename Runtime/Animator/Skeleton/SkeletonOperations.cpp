/*
 * Works on whole skeletons and their poses: matches nodes between skeletons by ID, copies
 * transforms through the resulting index arrays, and converts poses between local and global
 * space. An index of -1 stands for no counterpart and is skipped by the copies, leaving that
 * destination transform as it was. The degree-of-freedom pair reads and writes a single node's
 * local rotation.
 */
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
// The sign is tested first, since a negative index cast to unsigned would become a huge value.
bool IsInside(int32_t index, uint32_t count) { return index >= 0 && uint32_t(index) < count; }
} // namespace

int32_t SkeletonFindNode(const Rig::Skeleton& skeleton, uint32_t id)
{
    // A linear search; if an ID occurs twice, the lowest index wins.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

void SkeletonBuildIndexArray(int32_t* out, const Rig::Skeleton& a, const Rig::Skeleton& b)
{
    for (uint32_t i = 0; i < a.m_Count; ++i)
        out[i] = SkeletonFindNode(b, a.m_ID[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* out, uint32_t outCount, const int32_t* index, uint32_t indexCount)
{
    for (uint32_t k = 0; k < outCount; ++k)
        out[k] = -1;
    // Index {1, 2, -1} with four outputs gives {-1, 0, 1, -1}. When two entries name the same
    // output, the later one wins.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (IsInside(index[i], outCount))
            out[index[i]] = int32_t(i);
}

void SkeletonPoseCopyToIndices(const Rig::SkeletonPose& source, Rig::SkeletonPose& destination, uint32_t count,
                               const int32_t* index)
{
    for (uint32_t i = 0; i < count && i < source.m_X.count; ++i)
        if (IsInside(index[i], destination.m_X.count))
            destination.m_X[uint32_t(index[i])] = source.m_X[i];
}

void SkeletonPoseCopyByID(const Rig::Skeleton& sourceSkeleton, const Rig::SkeletonPose& source,
                          const Rig::Skeleton& destinationSkeleton, Rig::SkeletonPose& destination)
{
    for (uint32_t i = 0; i < sourceSkeleton.m_Count; ++i)
    {
        const int32_t j = SkeletonFindNode(destinationSkeleton, sourceSkeleton.m_ID[i]);
        if (j >= 0)
            destination.m_X[uint32_t(j)] = source.m_X[i];
    }
}

void SkeletonPoseComputeGlobal(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local, Rig::SkeletonPose& global)
{
    // One ascending pass is enough only if parents precede their children in the node array;
    // otherwise a child would use a stale parent global.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        global.m_X[i] = parent >= 0 ? XformMul(global.m_X[uint32_t(parent)], local.m_X[i]) : local.m_X[i];
    }
}

void SkeletonPoseComputeLocal(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global, Rig::SkeletonPose& local)
{
    // Descending order handles children before their parents, so a parent's global is still intact
    // when both poses are the same object.
    for (uint32_t i = skeleton.m_Count; i-- > 0;)
    {
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        local.m_X[i] = parent >= 0 ? XformInvMul(global.m_X[uint32_t(parent)], global.m_X[i]) : global.m_X[i];
    }
}

float4 SkeletonGetDoF(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local, uint32_t node)
{
    const float4& q = local.m_X[node].q;
    const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, int(node));
    return axes != nullptr ? QuaternionToAxes(q, *axes) : QuaternionToHalfTan(q);
}

void SkeletonSetDoF(const Rig::Skeleton& skeleton, Rig::SkeletonPose& local, const float4& values, uint32_t node)
{
    const Rig::Axes* axes = SkeletonNodeAxes(&skeleton, int(node));
    // The choice must mirror SkeletonGetDoF: values read through a node's axes have to be written
    // back through the same axes, and half-angle tangents through their own inverse.
    local.m_X[node].q = axes != nullptr ? AxesToQuaternion(values, *axes) : QuaternionFromHalfTan(values);
}
