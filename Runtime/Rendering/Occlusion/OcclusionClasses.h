#pragma once
// The occlusion module's objects: the per-scene SceneSettings (class 29) that stores the baked
// occlusion data with the renderers and portals it refers to, and the two components that
// describe occlusion geometry, OcclusionPortal (41: a door opened and closed at run time) and
// OcclusionArea (192: a volume used when baking; the player only stores it).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class OcclusionPortal : public Kavri::Component
{
    REGISTER_CLASS(OcclusionPortal, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(OcclusionPortal)

public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    // Pushes the effective state to the gate states when the portal is part of the data.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A deactivated portal lets sight through.
    void Deactivate(DeactivateOperation operation) override;

    // The script "open" property: the requested state.
    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    // m_Open while the game object exists and is active; open otherwise.
    bool CalculatePortalEnabled() const;

    int32_t GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    Vector3f m_Center;
    Vector3f m_Size;
    int32_t m_PortalIndex; // in the loaded data; -1 when not part of it (run time only)
    bool m_Open;
};

class OcclusionArea : public Kavri::Component
{
    REGISTER_CLASS(OcclusionArea, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(OcclusionArea)

public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};

class SceneSettings : public LevelGameManager
{
    REGISTER_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(SceneSettings)

public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode);

    // The renderer scene rebuilds its static part before the next camera.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Gives up the data (the renderer scene first, when it was built from it).
    void MainThreadCleanup() override;
    // Whether occlusion data is loaded.
    bool ShouldWriteForBuild() const override { return m_OcclusionData != nullptr; }

    // The loaded data (IUmbra's handle), or null.
    void* GetOcclusionData() const { return m_OcclusionData; }
    // Replaces the data with one built from the bytes (none for an empty array). The stored field
    // m_PVSData is loaded on every read that holds it and written back from the data's image.
    void SetOcclusionBytes(const uint8_t* bytes, size_t count);

    std::vector<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    std::vector<PPtr<OcclusionPortal>>& GetPVSPortalsArray() { return m_PVSPortalsArray; }

private:
    void UnloadOcclusionData();

    void* m_OcclusionData;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

// The scene settings of the manager context (slot 18), or null.
SceneSettings* GetSceneSettingsPtr();

// Fills the class-table rows of the portal and area (core classes) and of the scene settings
// (the occlusion module's class), and the occlusion module's row of the module table (its setup
// and clean-up, which publish and withdraw the IUmbra object; the module manager runs them
// through RegisterModule_Umbra). Occlusion/OcclusionModule.cpp implements IUmbra over our
// occlusion kit.
void RegisterOcclusionModule();

// The module's setup and clean-up (the occlusion module's row of the module table).
void SetupOcclusionModule();
void CleanupOcclusionModule();
