#pragma once
// Behaviour (class 8): a component that can be switched on and off. While it is enabled and its
// game object is active in the hierarchy it is registered with the behaviour managers, which call
// its Update / FixedUpdate / LateUpdate every frame. Scripts, cameras, lights, animators and audio
// sources derive from it; each subclass decides in AddToManager / RemoveFromManager which managers
// it joins and at which queue index.
#include "Runtime/ObjectModel/GameObject/Component.h"

class Behaviour : public Kavri::Component
{
    REGISTER_ABSTRACT_CLASS(Behaviour, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Behaviour)

public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // --- Virtual operations added after Component's, in this order ---
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Stores the flag and registers with / unregisters from the managers as the new state wants.
    virtual void SetEnabled(bool enabled);
    // Registration with the managers. Every subclass must say which managers it joins (possibly
    // none): a class that forgot would silently never be updated, so it does not build instead.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Base awakening, then registers or unregisters by (enabled, game object active).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the managers when registered.
    void Deactivate(DeactivateOperation operation) override;
    // The enabled flag.
    bool IsEnabledBehaviour() const override { return m_Enabled; }
    // When enabled: disabled and enabled again (through SetEnabled), which moves the behaviour to
    // the end of its managers' lists, so update order follows the new component order.
    void ComponentOrderDidChange() override;

    bool GetEnabled() const { return m_Enabled; }
    // The registration rule with the given hierarchy-active state instead of asking the game
    // object (used by the activation pass).
    void UpdateEnabledState(bool active);
    // True exactly while the behaviour is in its managers' lists.
    bool IsAddedToManager() const { return m_InManagers; }
    // Writes the flag only (loading and copying); nothing is registered.
    void SetEnabledInternal(bool enabled) { m_Enabled = enabled; }

    // Creates / destroys the four behaviour managers (class initialise and clean-up callbacks).
    static void InitializeClass();
    static void CleanupClass();

private:
    // Applies the registration rule for the wanted state.
    void ApplyManagerState(bool wanted);

    bool m_Enabled;    // serialized as "m_Enabled"
    bool m_InManagers; // true while registered with the managers
};
