#pragma once
// The human side of a layer's blending states: per layer the pose the layer showed last (held
// by an empty state that keeps the layer's last result, copied into the interrupted state when a
// transition is interrupted) and the frozen pose of its interrupted transition (blended against
// the new destination while that transition fades out). They mirror the values and root motion
// of the layer's BlendingState records (Evaluation/LayerBlend.h) and live in the Animator's
// HumanEvaluation, created with it when the Animator binds.
#include <cstdint>

class InstanceMemoryAllocator;
struct HumanEvaluation;
struct HumanPose;

// One pair of poses per layer, each starting as the evaluated pose's start (the reference root,
// zero muscles). False, keeping none, when an allocation fails.
bool CreateHumanBlendingStates(HumanEvaluation& evaluation, uint32_t layerCount, InstanceMemoryAllocator& allocator);
// The layer's last pose and its interrupted transition's pose; null past the layers created.
HumanPose* HumanBlendingStatePose(const HumanEvaluation& evaluation, uint32_t layer);
HumanPose* HumanInterruptedStatePose(const HumanEvaluation& evaluation, uint32_t layer);
// The interrupted transition's pose = the layer's last pose.
void FreezeInterruptedHumanPose(HumanEvaluation& evaluation, uint32_t layer);
// A state's pose as the pose of clip slot `slot` (the slot AddInterruptedBlendSlot filled); without
// one (no blending states were made) the evaluated pose.
void SetHumanSlotPose(HumanEvaluation& evaluation, uint32_t slot, const HumanPose* state);
// The layer's count slots blended by weight into the layer pose (a single slot of full weight
// copied), and the result kept as the layer's last pose. No slot leaves both as they are.
void BlendLayerHumanPoses(HumanEvaluation& evaluation, const float* weights, uint32_t count, uint32_t layer);
