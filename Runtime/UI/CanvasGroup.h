#pragma once
// CanvasGroup (class 225): fades a part of a UI hierarchy as a whole and tells the managed UI
// code whether that part reacts to input. The engine reads only its alpha and its
// ignore-parent-groups flag (through ComputeGroupAlpha); the interaction flags are stored for the
// managed code. Every change is announced below the group with "OnCanvasGroupChanged", to which
// the canvas renderers answer by recomputing their group alpha.
// Invariant after loading: alpha lies in [0, 1] (not-a-number becomes 1); the setters store what
// they are given.
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class Transform;

class CanvasGroup : public Behaviour
{
    REGISTER_SEALED_CLASS(CanvasGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE(CanvasGroup)

public:
    CanvasGroup(MemLabelId label, ObjectCreationMode mode);

    // The handler of "OnTransformParentChanged": a new parent above changes what the group fades.
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Each does nothing for the stored value; otherwise stores it (alpha unclamped) and announces.
    void SetAlpha(float alpha);
    void SetInteractable(bool interactable);
    void SetBlocksRaycasts(bool blocks);
    void SetIgnoreParentGroups(bool ignore);

    // "OnCanvasGroupChanged" to the group's transform and everything below it, when the game
    // object is active.
    void AnnounceChange();

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the alphas of the enabled groups from the transform upwards, stopping before
// `stop` (null: past the top), times `alpha`. An enabled group that ignores parent groups ends
// the walk and the product is returned without `alpha`.
float ComputeGroupAlpha(const Transform* transform, const Transform* stop, float alpha);
