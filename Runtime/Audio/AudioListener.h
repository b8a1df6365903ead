#pragma once
// AudioListener (class 81): the ears of the scene. Every frame (or fixed step, by its velocity
// mode) it gives the kit's listener its game object's position, velocity and orientation; it
// connects the audio filters of its game object at the head of the manager's "FX_IgnoreVol"
// group, so they process everything heard through the FX groups. The most recently enabled
// listener is the one sources measure their distances from.
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    REGISTER_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE(AudioListener)

public:
    AudioListener(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass() {}

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Connects the filters of the game object (last component first in the chain).
    void ApplyFilters();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    ListNode<AudioListener> m_ManagerNode;

private:
    void DoUpdate();

    Vector3f m_LastPosition;
    int32_t m_VelocityUpdateMode;
};
