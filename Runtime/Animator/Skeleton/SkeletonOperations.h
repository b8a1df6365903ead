#pragma once
// Operations over a rig's skeleton (Constants/AvatarConstant.h) and its poses: nodes found by ID,
// the node maps between two skeletons, poses copied by index or by ID, poses turned between
// their local form (each node relative to its parent) and their global form (relative to the
// skeleton's root space), and a node's rotation as the values of its axes.
//
// Walks use the skeleton's node count; a pose passed with a skeleton holds a transform for
// every node (AvatarConstantIsValid checks it for stored data). Indices out of range in a map
// (-1 included) are skipped, never written through. The local and global poses may be one pose:
// the conversions then work in place. Pure functions; none allocates.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

namespace Rig
{
struct Skeleton;
struct SkeletonPose;
} // namespace Rig

// The lowest node with the ID, or -1.
int32_t SkeletonFindNode(const Rig::Skeleton& skeleton, uint32_t id);
// Per node of a, the node of b with the same ID (or -1); out holds a's node count.
void SkeletonBuildIndexArray(int32_t* out, const Rig::Skeleton& a, const Rig::Skeleton& b);
// Per node of b (outCount of them), the last node i of the index array (indexCount entries)
// whose entry names it, or -1.
void SkeletonBuildReverseIndexArray(int32_t* out, uint32_t outCount, const int32_t* index, uint32_t indexCount);

// destination X[index[i]] = source X[i] for i below count, for entries inside the destination.
void SkeletonPoseCopyToIndices(const Rig::SkeletonPose& source, Rig::SkeletonPose& destination, uint32_t count,
                               const int32_t* index);
// Each source node's transform to the first destination node with its ID; others are skipped.
void SkeletonPoseCopyByID(const Rig::Skeleton& sourceSkeleton, const Rig::SkeletonPose& source,
                          const Rig::Skeleton& destinationSkeleton, Rig::SkeletonPose& destination);

// Local to global (parents first) and global to local (children first), whole skeleton.
void SkeletonPoseComputeGlobal(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local,
                               Rig::SkeletonPose& global);
void SkeletonPoseComputeLocal(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global, Rig::SkeletonPose& local);

// A node's local rotation as its axes' values, or as half-angle tangents without axes; and back.
float4 SkeletonGetDoF(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local, uint32_t node);
void SkeletonSetDoF(const Rig::Skeleton& skeleton, Rig::SkeletonPose& local, const float4& values, uint32_t node);
