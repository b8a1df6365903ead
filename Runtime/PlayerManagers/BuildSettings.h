#pragma once
// The build settings (global game manager, class 141, manager-context slot 10): what the built
// game holds. The scenes in build order and the file each is stored in inside the data folder,
// the native plug-ins to load at start, the switches chosen when the game was built, the
// version of the tool that built it, and the hashes asset bundles check their types against.
// Loaded from "mainData" with the settings managers; never changed afterwards.
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

class BuildSettings : public GlobalGameManager
{
    REGISTER_CLASS(BuildSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(BuildSettings)

public:
    typedef std::map<int, Hash128> ClassHashes;
    typedef std::map<Hash128, Hash128> ScriptHashes;

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Names the scene files ("mainData", then "level0", "level1", ...) and parses the version.
    // Without scenes, one unnamed scene 0 stored in "mainData" is assumed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int GetLevelCount() const;
    // The last path component of the scene's path without its extension; empty out of range.
    KavriStr GetLevelName(int index) const;
    // The scene's file in the data folder; empty out of range.
    KavriStr GetLevelPathName(int index) const;
    // The first scene whose name equals name, ASCII case-insensitively; -1 when none.
    int GetLevelIndex(const KavriStr& name) const;
    // The stored hash, all zero when absent.
    Hash128 GetClassHash(int classID) const;
    Hash128 GetScriptHash(const Hash128& key) const;
    int GetNumericVersion() const { return numericVersion; }

    // Serialized fields.
    std::vector<KavriStr> levels;           // scene paths in build order
    std::vector<KavriStr> preloadedPlugins; // native plug-ins loaded at start
    ClassHashes runtimeClassHashes;
    ScriptHashes scriptHashes;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    KavriStr m_AuthToken;
    KavriStr m_Version; // version text of the tool that built the game

    // Built by AwakeFromLoad.
    std::vector<KavriStr> levelFileNames;
    int numericVersion;
};

// The manager of manager-context slot 10.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();
