#pragma once
// AudioReverbZone (class 167): a sphere of reverberation in the world. It owns one of the kit's
// 3D reverbs at its transform's position with its two radii; the kit weighs the zones by the
// listener's place (all of a zone within its minimum distance, none from its maximum on) and
// every source sends to their blended reverb by its reverb-zone mix. A preset from 0 to 26 gives
// the zone that row's values; 27 and above keep the zone's own.
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

namespace AudioKit
{
class Reverb;
}

class AudioReverbZone : public Behaviour
{
    REGISTER_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE(AudioReverbZone)

public:
    AudioReverbZone(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // The component check, then the clamps of every field.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Releases the kit reverb and leaves the manager's list.
    void MainThreadCleanup() override;
    // The manager's per-frame update: the kit reverb follows the transform.
    void Update() override { UpdateZonePosition(); }
    // Makes (or re-activates) the kit reverb and joins the manager's list.
    void AddToManager() override;
    // Deactivates the kit reverb (kept) and leaves the list.
    void RemoveFromManager() override;

    // The preset's row for 0 to 26; for any other preset a record of the zone's own fields.
    ReverbProperties GetReverbProperties(int preset) const;
    // A new preset loads its record into the fields (the kit reverb hears of it at the next
    // distance or property change); the current one changes nothing.
    void SetZoneReverbPreset(int preset);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    // Clamps the fields (minimum not below 0, maximum not below the minimum, levels and times
    // within their ranges).
    void ClampReverbZoneParameters();
    // Sends position, radii and properties to the kit reverb, when there is one.
    void ApplyZoneReverb();
    void UpdateZonePosition();
    void InitZoneReverb();
    // Gives the kit reverb back (before the kit restarts or closes).
    void ReleaseZoneReverb();
    AudioKit::Reverb* GetKitReverb() const { return m_KitReverb; }

    ListNode<AudioReverbZone> m_ManagerNode;

    float m_MinDistance, m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room, m_RoomHF, m_RoomLF;
    float m_DecayTime, m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay, m_HFReference, m_LFReference, m_RoomRolloffFactor, m_Diffusion, m_Density;

private:
    void LoadPresetValues(const ReverbProperties& properties);
    void Send3DAttributes();

    AudioKit::Reverb* m_KitReverb;
};
