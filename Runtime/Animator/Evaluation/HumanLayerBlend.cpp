/*
 * Blends a layer's clip-slot poses and remembers the result per layer beyond the frame. Slots are
 * filled first, then blended into the shared m_LayerPose, whose content is also kept as the
 * layer's last pose. Freezing copies that last pose aside, so it must happen before the next blend
 * of the same layer replaces it.
 */
#include "Runtime/Animator/Evaluation/HumanLayerBlend.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"

bool CreateHumanBlendingStates(HumanEvaluation& evaluation, uint32_t layerCount, InstanceMemoryAllocator& allocator)
{
    const HumanPose start = *evaluation.m_EvaluatedPose;
    HumanPose* last = nullptr;
    HumanPose* interrupted = nullptr;
    if (!AllocateItems(last, layerCount, start, allocator) || !AllocateItems(interrupted, layerCount, start, allocator))
    {
        allocator.Deallocate(last);
        return false;
    }
    evaluation.m_BlendingStatePoses = last;
    evaluation.m_InterruptedStatePoses = interrupted;
    evaluation.m_BlendingStateCount = layerCount;
    return true;
}

HumanPose* HumanBlendingStatePose(const HumanEvaluation& evaluation, uint32_t layer)
{
    // The count is zero until the arrays are created, so every layer yields null before then.
    return layer < evaluation.m_BlendingStateCount ? evaluation.m_BlendingStatePoses + layer : nullptr;
}

HumanPose* HumanInterruptedStatePose(const HumanEvaluation& evaluation, uint32_t layer)
{
    return layer < evaluation.m_BlendingStateCount ? evaluation.m_InterruptedStatePoses + layer : nullptr;
}

void FreezeInterruptedHumanPose(HumanEvaluation& evaluation, uint32_t layer)
{
    if (layer < evaluation.m_BlendingStateCount)
        HumanPoseCopy(evaluation.m_InterruptedStatePoses[layer], evaluation.m_BlendingStatePoses[layer], false);
}

void SetHumanSlotPose(HumanEvaluation& evaluation, uint32_t slot, const HumanPose* state)
{
    // Without blending states the layers' last output stands in for the layer's.
    const HumanPose* source = state != nullptr ? state : evaluation.m_EvaluatedPose;
    // A slot past the capacity is ignored without notice.
    if (slot < evaluation.m_SlotCapacity && source != nullptr)
        HumanPoseCopy(evaluation.m_SlotPoses[slot], *source, false);
}

void BlendLayerHumanPoses(HumanEvaluation& evaluation, const float* weights, uint32_t count, uint32_t layer)
{
    // Slots beyond the capacity are dropped: a count of 5 with room for 4 blends the first 4.
    const uint32_t n = std::min(count, evaluation.m_SlotCapacity);
    if (n == 0 || evaluation.m_LayerPose == nullptr)
        return;
    HumanPose& result = *evaluation.m_LayerPose;
    // The tolerance absorbs rounding in the weight. A lone slot of weight 0.5 still goes through
    // the blend.
    if (n == 1 && std::fabs(weights[0] - 1.0f) <= 1e-6f)
        HumanPoseCopy(result, evaluation.m_SlotPoses[0], false);
    else
        HumanPoseBlend(result, evaluation.m_SlotPosePointers, weights, n);
    // Layers without blending states get null here and simply keep nothing.
    if (HumanPose* kept = HumanBlendingStatePose(evaluation, layer))
        HumanPoseCopy(*kept, result, false);
}
