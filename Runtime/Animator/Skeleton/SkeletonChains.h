#pragma once
// Operations on one chain of a skeleton's pose (Skeleton/SkeletonOperations.h): the globals
// recomputed from a stop node down to a node, the locals from a node up to a stop node (whole
// transforms or rotations only), a whole pose copied, and a bone swung so its main axis points
// where a reference rotation's does. The humanoid retargeting and IK move one limb at a time
// with them. The local and global pose may be one pose (the chain converts in place).
//
// Nodes are the caller's: they must lie inside the skeleton (the humanoid callers pass only the
// nodes of present human bones). A stop node outside the node's ancestry makes the global chain
// recompute the whole ancestry from the root, and the local chain walk up to the root.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

namespace Rig
{
struct Skeleton;
struct SkeletonPose;
} // namespace Rig

// The first min(source, destination) transforms.
void SkeletonPoseCopy(const Rig::SkeletonPose& source, Rig::SkeletonPose& destination);

// global X[n] = global X[parent] ∘ local X[n] for the nodes from stop down to node.
void SkeletonPoseComputeGlobalChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local,
                                    Rig::SkeletonPose& global, int32_t node, int32_t stop);
// The same for the rotations alone; translations and scales of global stay.
void SkeletonPoseComputeGlobalRotationChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& local,
                                            Rig::SkeletonPose& global, int32_t node, int32_t stop);
// local X[n] = global X[parent]⁻¹ ∘ global X[n] from node up to stop; the root copies its global.
void SkeletonPoseComputeLocalChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                                   Rig::SkeletonPose& local, int32_t node, int32_t stop);
// The same for the rotations alone.
void SkeletonPoseComputeLocalRotationChain(const Rig::Skeleton& skeleton, const Rig::SkeletonPose& global,
                                           Rig::SkeletonPose& local, int32_t node, int32_t stop);

// rotation swung (keeping its twist) so that its main axis (the X axis of its axes frame) takes
// the direction of reference's; unchanged for a node without axes. Both in the same frame.
void SkeletonAlignMainAxis(const Rig::Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
