#pragma once
// NavMeshSettings (class 196, manager-context slot 22): the scene's manager that points to the
// scene's NavMeshData and loads it into the navigation manager when the scene is awoken; its
// class initialisation makes the navigation manager and its clean-up destroys it.
//
// Invariants:
// - Only a settings object that is the only one alive loads on awake (an additive scene's
//   settings exist beside the current one only while it loads); a scene without data clears the
//   navigation left from an earlier scene.
// - Every surface it loaded is unloaded when it is cleaned up, merged ones included.
// - An additively loaded scene's settings never outlive its load: the navigation module's scene
//   hook merges their data into the current settings under the scene's path and destroys them
//   before the scene's objects are awoken, so the next scene's settings load again.
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/PPtr.h"

class AwakeFromLoadQueue;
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
    // Takes another settings object's data (when it resolves) under the key; the other's
    // reference is cleared either way.
    void MergeFrom(const std::string& key, NavMeshSettings& other);
    int LoadedCount() const { return int(m_LoadedData.size()); }

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int32_t> m_LoadedData;
    bool m_Counted = false;
};

// The settings in manager-context slot 22 (null before a scene is loaded).
NavMeshSettings* GetNavMeshSettingsPtr();

// The navigation module's hook after a scene's objects were loaded and before they are awoken:
// for an additive load (modes 1 and 5) the first settings object of the queue is merged into the
// current settings under the scene's path and destroyed (and taken out of the queue).
void NavMeshSceneLoadedCallback(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode);
