#pragma once
// LODGroup (class 205): lists the renderers of an object in up to eight levels of detail, each
// with the screen-relative height below which the next level takes over, and a fade between
// levels. While its game object is active the group keeps one record in the global
// LODGroupManager (Runtime/Meshes) and claims its renderers: each renderer's scene node carries
// the record's index and the renderer's level mask, so culling keeps a renderer exactly when its
// mask meets the group's active mask for the camera. A renderer claimed by another group stays
// with that group (logged).
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    int fadeMode = 0; // 0 none, 1 percentage, 2 cross-fade
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers = dynamic_array<LODRenderer>(kMemDynamicArray);

    static const char* GetTypeString() { return "LOD"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LODGroup : public Kavri::Component, public LODGroupRecordOwner
{
    REGISTER_CLASS(LODGroup, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(LODGroup)

public:
    LODGroup(MemLabelId label, ObjectCreationMode mode);
    ~LODGroup() override;

    // Registers the transform handler: a scale change recomputes the record's distances, any
    // other change moves its reference point.
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;
    void Reset() override;
    // Three levels at 0.6, 0.3 and 0.1.
    void SmartReset() override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(const std::vector<LOD>& lods);
    int GetLODCount() const { return int(m_LODs.size()); }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Forces level `level` (-1 clears the force); a level at or beyond the count, or a group
    // without a record, logs and changes nothing.
    void ForceLOD(int level);
    // Fits the reference point and size to the renderers of every level: the centre of their
    // local boxes taken into the group's space, and the longest side of that box; zero and 1
    // when no level lists a renderer with bounds.
    void RecalculateBounds();
    // The largest absolute component of the transform's world scale, times the size.
    float GetWorldSpaceSize() const;
    int GetLODGroupIndex() const { return m_LODGroupIndex; }

    // The renderer side: the record index and the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const;
    void RemoveFromCachedRenderers(Renderer& renderer);
    void SetLODGroupIndex(int index) override;
    void OnTransformChanged(int changeMask);

private:
    void RegisterWithManager();
    void UnregisterFromManager();
    void RegisterCachedRenderers();
    void ClearCachedRenderers();
    void ReRegister();
    Vector3f GetWorldReferencePoint() const;
    void CollectLevelSettings(LODLevelSettings* levels) const;

    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    std::vector<LOD> m_LODs;
    int m_LODGroupIndex = -1;
    bool m_Enabled = true;
    dynamic_array<Renderer*> m_CachedRenderers;
};
