#pragma once
// NavMeshSettings (class 196, manager-context slot 22): the scene's manager that points to the
// scene's NavMeshData and loads it into the navigation manager when the scene is awoken; its
// class initialisation makes the navigation manager and its clean-up destroys it.
//
// Invariants:
// - Only a settings object that is the only one alive loads on awake (an additive scene's
//   settings exist beside the current one only while it loads); a scene without data clears the
//   navigation left from an earlier scene.
// - Every surface it loaded is unloaded when it is cleaned up.
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
    REGISTER_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(NavMeshSettings)

public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    PPtr<NavMeshData> GetNavMeshData() const { return m_NavMeshData; }
    void SetNavMeshData(PPtr<NavMeshData> data) { m_NavMeshData = data; }
    // Loads the data under the key unless the key was loaded already.
    void LoadData(const std::string& key, NavMeshData& data);
    int LoadedCount() const { return int(m_LoadedData.size()); }

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int32_t> m_LoadedData;
    bool m_Counted = false;
};

// The settings in manager-context slot 22 (null before a scene is loaded).
NavMeshSettings* GetNavMeshSettingsPtr();
