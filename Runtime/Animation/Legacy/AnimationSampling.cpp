// The blend of an Animation component's states onto the animated properties: binding the clips'
// curves, normalising the weights per property from the highest layer down, blending the
// blending states, adding the additive ones and announcing the transform changes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/ClipCurveIdentifiers.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Quaternions shorter than this are treated as having no direction and become identity.
constexpr float kRotationEpsilon = 0.00001f;

bool IsTransformBinding(int32_t bindType)
{
    return bindType == kLegacyBindLocalPosition || bindType == kLegacyBindLocalRotation ||
           bindType == kLegacyBindLocalScale;
}

bool IsPPtrBinding(int32_t bindType)
{
    return bindType == kLegacyBindMaterialReference || bindType == kLegacyBindSprite;
}

// The test for a normalised, blending state. Additive states fail it and are handled apart in
// ApplyAdditiveStates.
bool TakesPart(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kWeightThreshold &&
           state.GetBlendMode() == kAnimationBlend;
}

// Temporary arrays: small ones on the stack, the rest on the heap.
template<class T> class ScratchArray
{
public:
    // Both storages start zeroed, which NormaliseWeights needs for its sums. With 4-byte floats,
    // 499 elements (1996 bytes) stay local and 500 go to the heap.
    explicit ScratchArray(size_t count) : m_Data(count * sizeof(T) < 2000 ? m_Local : new T[count]()) {}
    ~ScratchArray()
    {
        if (m_Data != m_Local)
            delete[] m_Data;
    }
    // m_Data may point into this very object or at memory it owns, so a copy would dangle or free
    // twice.
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    T* get() { return m_Data; }

private:
    T m_Local[2000 / sizeof(T)] = {};
    T* m_Data;
};

// Normalised weights over a list of states: group by layer from the top, each layer takes what
// its summed weight claims of what the layers above left, then everything is scaled to sum 1.
template<class StateAt, class Takes>
void NormaliseWeights(size_t count, StateAt&& stateAt, Takes&& takes, float* weights)
{
    // Needs the states sorted so that equal layers are adjacent, as SortStates leaves them. The
    // extra element keeps the arrays non-empty when count is 0.
    ScratchArray<float> sums(count + 1);
    ScratchArray<int> groups(count + 1);
    int group = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const AnimationState& state = stateAt(i);
        if (i == 0 || state.GetLayer() != stateAt(i - 1).GetLayer())
            ++group;
        groups.get()[i] = group;
        weights[i] = 0.0f;
        if (!takes(i))
            continue;
        weights[i] = state.GetWeight();
        sums.get()[group] += state.GetWeight();
    }
    ScratchArray<float> factors(count + 1);
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        // Example: the top layer holds one state of weight 0.4, the next two states of 1.0. The
        // first factor is 1 and leaves 0.6; the second is 0.6 / 2 = 0.3, giving 0.4, 0.3 and 0.3.
        // Dividing by at least 1 keeps a layer with a small sum from claiming more than its
        // weight.
        factors.get()[g] = remaining / std::max(sums.get()[g], 1.0f);
        remaining = std::max(remaining - sums.get()[g] * remaining, 0.0f);
    }
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        weights[i] *= factors.get()[groups.get()[i]];
        total += weights[i];
    }
    // Scales up when the layers claim less than everything: 0.4 and 0.3 become about 0.57 and
    // 0.43. A total at or below the threshold gives zeros instead of a division by almost nothing.
    for (size_t i = 0; i < count; ++i)
        weights[i] = total > kWeightThreshold ? weights[i] / total : 0.0f;
}

// Running sums of one property's blend.
struct BlendAccumulator
{
    // Starts at all zeros, not identity, because it is a weighted sum; NormalisedOrIdentity turns
    // it into a rotation when it is written.
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f vector{0.0f, 0.0f, 0.0f};
    float value = 0.0f;
    // Object references do not blend: the heaviest state's key holds.
    int32_t reference = 0;
    // Below any real weight, so the first state added is taken even at weight 0. On equal weights
    // the earlier state in the sort order stays.
    float referenceWeight = -1.0f;

    void Add(int32_t bindType, const void* curve, float time, float weight)
    {
        if (IsPPtrBinding(bindType))
        {
            if (weight > referenceWeight)
            {
                reference =
                    LegacyClipCurves::EvaluatePPtrCurve(*static_cast<const std::vector<PPtrKeyframe>*>(curve), time);
                referenceWeight = weight;
            }
        }
        else if (bindType == kLegacyBindLocalRotation)
        {
            Quaternionf q = static_cast<const AnimationCurveQuat*>(curve)->EvaluateClamp(time);
            // q and -q are the same rotation. Flipping q to the side of the running sum keeps two
            // nearly equal rotations from cancelling each other out.
            if (Dot(rotation, q) < 0.0f)
                q = q * -1.0f;
            rotation = Quaternionf(rotation.x + weight * q.x, rotation.y + weight * q.y, rotation.z + weight * q.z,
                                   rotation.w + weight * q.w);
        }
        else if (bindType == kLegacyBindLocalPosition || bindType == kLegacyBindLocalScale)
            vector += static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(time) * weight;
        else
            value += static_cast<const AnimationCurve*>(curve)->EvaluateClamp(time) * weight;
    }
};

// Weighted rotations can add up to almost zero; identity then avoids dividing by that length.
Quaternionf NormalisedOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < kRotationEpsilon ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : q / length;
}

// Writes a blended value. Objects whose fields are written directly are re-awoken when the
// writes move on to another object (and once after the last record).
void WriteBlended(const AnimationBoundCurve& record, const BlendAccumulator& sum, Object*& lastFieldObject)
{
    switch (record.bindType)
    {
        case kLegacyBindLocalRotation:
            // The transform setters used here send no notification; SendTransformChanged does that
            // once per transform after all writes, additive ones included.
            static_cast<Transform*>(record.targetObject)
                ->SetLocalRotationWithoutNotification(NormalisedOrIdentity(sum.rotation));
            break;
        case kLegacyBindLocalPosition:
            static_cast<Transform*>(record.targetObject)->SetLocalPositionWithoutNotification(sum.vector);
            break;
        case kLegacyBindLocalScale:
        {
            Transform* transform = static_cast<Transform*>(record.targetObject);
            transform->SetLocalScaleWithoutNotification(sum.vector);
            transform->RecalculateTransformType();
            break;
        }
        case kLegacyBindNone: break;
        case kLegacyBindMaterialReference:
        case kLegacyBindSprite: SetLegacyBoundPPtr(record, sum.reference); break;
        default:
            // lastFieldObject lives across calls, so a run of records on one object costs one
            // AwakeFromLoad. Records in the order A, A, B, A wake A twice, the last time from the
            // caller's final check.
            if ((record.bindType == 5 || record.bindType == 6) && record.targetObject != lastFieldObject)
            {
                if (lastFieldObject != nullptr)
                    lastFieldObject->AwakeFromLoad(kAnimationAwakeFromLoad);
                lastFieldObject = record.targetObject;
            }
            SetLegacyBoundFloat(record, sum.value);
            break;
    }
}
} // namespace

using LegacyClipCurves::ForEachClipCurve;

// The order matters: validation may request a rebind, the rebind must give every state its curve
// slots before blending reads them, and sorting must precede the weights, which rely on layer
// order. Additive states come after the blend because they build on the values it wrote.
void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if ((m_DirtyMask & kRebindDirtyMask) != 0)
        RebuildBindings();
    if ((m_DirtyMask & kLayersDirtyMask) != 0)
    {
        SortStates();
        m_DirtyMask &= ~uint32_t(kLayersDirtyMask);
        // The bits of stateMask are positions in the active list, so a new order makes them stale.
        // A count of 0 forces RebuildActiveStates to compute them again once a state takes part.
        m_ActiveStateCount = 0;
    }
    if (m_BoundCurves.empty())
        return;
    // False means more states take part than a 32-bit mask can hold, so the slower path without
    // masks runs.
    if (!RebuildActiveStates())
        BlendAllStates();
    else if (m_ActiveStateCount > 0)
        BlendActiveStates();
    ApplyAdditiveStates();
    SendTransformChanged();
}

void Animation::SortStates()
{
    // Highest layer first, as NormaliseWeights expects. Within a layer "run" comes before "idle",
    // and "walk2" before "walk" because the longer name wins when the common part is equal. States
    // equal in both keep their order.
    std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        // Greater names first, compared as byte strings.
        const KavriStr& left = a->GetName();
        const KavriStr& right = b->GetName();
        const size_t common = std::min(left.size(), right.size());
        const int order = memcmp(left.data(), right.data(), common);
        return order != 0 ? order > 0 : left.size() > right.size();
    });
}

void Animation::ValidateBoundCurves()
{
    for (const AnimationBoundCurve& record : m_BoundCurves)
    {
        if (record.bindType == kLegacyBindNone)
            continue;
        // The record keeps a raw pointer, so it is compared with what the instance ID resolves to
        // now and not dereferenced. One mismatch drops all records, and SampleInternal rebuilds
        // them in the same call.
        if (Object::IDToPointer(record.targetInstanceID) != record.targetObject)
        {
            m_BoundCurves.clear();
            m_DirtyMask |= kRebindDirtyMask;
            return;
        }
    }
}

void Animation::RebuildBindings()
{
    LegacyCurveIdentifierSet set;
    Transform* root = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        // First pass: gathers the identifiers of all clips, so that curves of different clips on
        // the same property share one record and one index.
        for (AnimationState* state : m_States)
            if (state->GetClip() != nullptr)
                ForEachClipCurve(*state->GetClip(), [&set](const LegacyCurveIdentifier& identifier, const void*, int,
                                                           bool) { set.Add(identifier); });
        BindLegacyCurves(set, *root, m_BoundCurves, m_AffectedTransforms, m_TransformChangeMask);
        for (AnimationState* state : m_States)
        {
            // Done for states without a clip too, since BlendAllStates asks every state for its
            // curve at every index.
            state->AllocateCurves(set.GetCount());
            if (state->GetClip() == nullptr)
                continue;
            ForEachClipCurve(*state->GetClip(), [&](const LegacyCurveIdentifier& identifier, const void* curve,
                                                    int keyCount, bool isFloat) {
                // A curve without keys gets no slot, so the state does not count as driving the
                // property, and ApplyAdditiveStates can rely on key 0 being there.
                if (keyCount == 0)
                    return;
                // Every identifier was added in the first pass, so this Add only looks up its
                // index, which is also the index into m_BoundCurves and the states' curve slots.
                const size_t index = size_t(set.Add(identifier));
                const AnimationBoundCurve& record = m_BoundCurves[index];
                // A float curve named like a transform field would be read as a vector curve.
                if (isFloat && IsTransformBinding(record.bindType))
                    return;
                // Mixing limits apply to transform bindings alone. A transform the state should
                // not mix leaves the slot unset, which later shares the weight among the other
                // states.
                if (!IsTransformBinding(record.bindType) ||
                    state->ShouldMixTransform(*static_cast<Transform*>(record.targetObject)))
                    state->SetCurve(index, curve);
            });
        }
    }
    else
    {
        m_BoundCurves.clear();
        m_AffectedTransforms.clear();
        m_TransformChangeMask = 0;
        for (AnimationState* state : m_States)
            state->AllocateCurves(0);
    }
    m_DirtyMask &= ~uint32_t(kRebindDirtyMask);
    // The new records have no valid masks yet; this makes RebuildActiveStates fill them.
    m_ActiveStateCount = 0;
}

// Collects the blending states in sort order and gives each record a mask of those that have a
// curve for it. Returns false, leaving the previous list in place, when a 33rd state takes part.
bool Animation::RebuildActiveStates()
{
    AnimationState* collected[kMaxActiveStates];
    int count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        if (!TakesPart(*m_States[i]))
            continue;
        if (count == kMaxActiveStates)
            return false;
        collected[count++] = m_States[i];
    }
    // Same states in the same order: the masks still hold. Weights and times may have changed, but
    // they are read afresh on each sample.
    if (count == m_ActiveStateCount && std::equal(collected, collected + count, m_ActiveStates))
        return true;
    std::copy(collected, collected + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        uint32_t mask = 0;
        // If active states 0 and 2 have a curve for record k, the mask is binary 101, that is 5.
        for (int l = 0; l < count; ++l)
            if (m_ActiveStates[l]->GetCurve(k) != nullptr)
                mask |= 1u << l;
        m_BoundCurves[k].stateMask = mask;
    }
    return true;
}

void Animation::ComputeMaskWeights(uint32_t mask, float* weights) const
{
    NormaliseWeights(
        size_t(m_ActiveStateCount), [this](size_t i) -> const AnimationState& { return *m_ActiveStates[i]; },
        [mask](size_t i) { return (mask & (1u << i)) != 0; }, weights);
}

// Counterpart of ComputeMaskWeights for the path without masks: it walks the whole state list and
// tests each curve slot directly.
void Animation::ComputeBindingWeights(size_t index, float* weights) const
{
    NormaliseWeights(
        m_States.size(), [this](size_t i) -> const AnimationState& { return *m_States[i]; },
        [this, index](size_t i) { return TakesPart(*m_States[i]) && m_States[i]->GetCurve(index) != nullptr; },
        weights);
}

void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates];
    uint32_t weightsMask = 0;
    bool haveWeights = false;
    Object* lastFieldObject = nullptr;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const AnimationBoundCurve& record = m_BoundCurves[k];
        // No active state drives this property, so it keeps its current value.
        if (record.stateMask == 0 || record.bindType == kLegacyBindNone)
            continue;
        // Weights depend only on the mask during one pass, so neighbouring records with the same
        // mask, such as those of one clip, reuse them.
        if (!haveWeights || record.stateMask != weightsMask)
        {
            ComputeMaskWeights(record.stateMask, weights);
            weightsMask = record.stateMask;
            haveWeights = true;
        }
        BlendAccumulator sum;
        for (int l = 0; l < m_ActiveStateCount; ++l)
            if ((record.stateMask & (1u << l)) != 0)
                sum.Add(record.bindType, m_ActiveStates[l]->GetCurve(k), m_ActiveStates[l]->GetWrappedTime(),
                        weights[l]);
        WriteBlended(record, sum, lastFieldObject);
    }
    if (lastFieldObject != nullptr)
        lastFieldObject->AwakeFromLoad(kAnimationAwakeFromLoad);
}

void Animation::BlendAllStates()
{
    ScratchArray<float> weights(m_States.size());
    Object* lastFieldObject = nullptr;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const AnimationBoundCurve& record = m_BoundCurves[k];
        if (record.bindType == kLegacyBindNone)
            continue;
        ComputeBindingWeights(k, weights.get());
        BlendAccumulator sum;
        bool contributed = false;
        for (size_t i = 0; i < m_States.size(); ++i)
        {
            const void* curve = m_States[i]->GetCurve(k);
            // States that do not take part got weight 0 from NormaliseWeights and are dropped
            // here, along with those that higher layers left nothing.
            if (curve == nullptr || weights.get()[i] <= kWeightThreshold)
                continue;
            sum.Add(record.bindType, curve, m_States[i]->GetWrappedTime(), weights.get()[i]);
            contributed = true;
        }
        // Without this check a property that no state drives would be overwritten with zero or
        // identity.
        if (contributed)
            WriteBlended(record, sum, lastFieldObject);
    }
    if (lastFieldObject != nullptr)
        lastFieldObject->AwakeFromLoad(kAnimationAwakeFromLoad);
}

// Adds each additive state's change since its first key to the transform's current value. Other
// kinds of property are left alone, and weights are clamped to 0..1 but not normalised, so several
// states can add up to more than one full change.
void Animation::ApplyAdditiveStates()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (state->GetClip() != nullptr && state->GetEnabled() && state->GetWeight() > kWeightThreshold &&
            state->GetBlendMode() == kAnimationAdditive)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const AnimationBoundCurve& record = m_BoundCurves[k];
        if (!IsTransformBinding(record.bindType))
            continue;
        Transform& transform = *static_cast<Transform*>(record.targetObject);
        Quaternionf rotation = transform.GetLocalRotation();
        // For a rotation record this reads the scale, which is then not used.
        Vector3f vector =
            record.bindType == kLegacyBindLocalPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        bool contributed = false;
        for (AnimationState* state : additive)
        {
            const void* curve = state->GetCurve(k);
            if (curve == nullptr)
                continue;
            const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            const float time = state->GetWrappedTime();
            if (record.bindType == kLegacyBindLocalRotation)
            {
                const AnimationCurveQuat& quatCurve = *static_cast<const AnimationCurveQuat*>(curve);
                const Quaternionf q = quatCurve.EvaluateClamp(time);
                const Quaternionf reference = quatCurve.GetKey(0).value;
                // The rotation from the first key to the current one. A negative w is flipped so
                // that the scaling below takes the shorter way round.
                Quaternionf d = Conjugate(reference) * q;
                if (d.w < 0.0f)
                    d = d * -1.0f;
                // Moves from identity towards d by w, then normalises. A 90 degree turn about x is
                // (0.707, 0, 0, 0.707); at w = 0.5 it becomes (0.354, 0, 0, 0.854), which
                // normalises to 45 degrees.
                const Quaternionf scaled =
                    NormalisedOrIdentity(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f));
                // Multiplication order counts for rotations, so the result depends on the sorted
                // order of the states.
                rotation = rotation * scaled;
            }
            else
            {
                const AnimationCurveVec3& vectorCurve = *static_cast<const AnimationCurveVec3*>(curve);
                // Scale is added like position, not multiplied: first key 1.0, current value 1.2
                // and weight 0.5 add 0.1.
                vector += (vectorCurve.EvaluateClamp(time) - vectorCurve.GetKey(0).value) * w;
            }
            contributed = true;
        }
        if (!contributed)
            continue;
        if (record.bindType == kLegacyBindLocalRotation)
            transform.SetLocalRotationWithoutNotification(NormalisedOrIdentity(rotation));
        else if (record.bindType == kLegacyBindLocalPosition)
            transform.SetLocalPositionWithoutNotification(vector);
        else
        {
            transform.SetLocalScaleWithoutNotification(vector);
            transform.RecalculateTransformType();
        }
    }
}

// Notifies every affected transform with the same mask, whether or not a state wrote to it in this
// sample.
void Animation::SendTransformChanged()
{
    const int mask = int(m_TransformChangeMask) | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}
