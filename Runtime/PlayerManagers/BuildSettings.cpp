/*
 * Turns the serialized build data into answers about scenes, version and hashes. Transfer fills
 * the stored fields, then AwakeFromLoad derives the scene file names and the numeric version from
 * them, so those two are meaningful only after it has run. The constructor hooks a process-wide
 * callback that later reads the settings in the manager context and passes their plug-in names to
 * the platform.
 */
#include "Runtime/PlayerManagers/BuildSettings.h"
#include <cstdio>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// The platform finds and loads each plug-in the settings name, in order.
void LoadPreloadedPluginsAfterSettings()
{
    // Looked up when the callback runs, not captured at registration, so the names come from
    // whichever object then sits in the slot. An empty slot loads nothing.
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return;
    for (const KavriStr& name : settings->preloadedPlugins)
        GetPlatformServices().FindNativePlugin(name.c_str());
}

// Uses find because operator[] would insert a missing key and cannot be called on a const map.
template<class Map> typename Map::mapped_type FindOrZero(const Map& map, const typename Map::key_type& key)
{
    const auto found = map.find(key);
    return found != map.end() ? found->second : typename Map::mapped_type();
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), enableDynamicBatching(true), isDebugBuild(true), usesOnMouseEvents(true),
      hasClusterRendering(false), m_Version("1.6.0"), numericVersion(0)
{
    // Once per process: every further settings object (a reload, a copy) would otherwise take
    // another of the list's 20 slots and load the plug-ins again.
    CallbackArray& afterSettingsLoaded = GlobalCallbacks::Get().afterSettingsLoaded;
    if (!afterSettingsLoaded.IsRegistered(&LoadPreloadedPluginsAfterSettings))
        afterSettingsLoaded.Register(&LoadPreloadedPluginsAfterSettings);
}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An unnamed scene 0 always exists: the main data file.
    if (levels.empty())
        levels.emplace_back();
    // Replaces the whole list, so waking the same object twice does not append names. It has one
    // entry per scene, and at least one.
    levelFileNames.assign(levels.size(), KavriStr());
    levelFileNames[0] = "mainData";
    for (size_t index = 1; index < levels.size(); ++index)
    {
        char name[32];
        // File numbers lag the scene index by one because scene 0 took "mainData": three scenes
        // give "mainData", "level0", "level1".
        std::snprintf(name, sizeof(name), "level%d", static_cast<int>(index - 1));
        levelFileNames[index] = name;
    }
    // The leading :: is needed: inside the class the member GetNumericVersion, which takes no
    // argument, hides the free parsing function.
    numericVersion = static_cast<int>(::GetNumericVersion(m_Version.c_str()));
}

int BuildSettings::GetLevelCount() const { return static_cast<int>(levels.size()); }

KavriStr BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return KavriStr();
    // "Scenes/Town.scene" gives "Town".
    return DeletePathNameExtension(GetLastPathNameComponent(levels[index]));
}

KavriStr BuildSettings::GetLevelPathName(int index) const
{
    // Checked against the derived list, so every index gives an empty string until AwakeFromLoad
    // has run.
    if (index < 0 || index >= static_cast<int>(levelFileNames.size()))
        return KavriStr();
    return levelFileNames[index];
}

// Compares bare names, so name must carry no folder or extension. Scenes of the same name in
// different folders resolve to the lowest index.
int BuildSettings::GetLevelIndex(const KavriStr& name) const
{
    for (int index = 0; index < GetLevelCount(); ++index)
    {
        if (CompareCaseInsensitiveASCII(GetLevelName(index).c_str(), name.c_str()) == 0)
            return index;
    }
    return -1;
}

Hash128 BuildSettings::GetClassHash(int classID) const { return FindOrZero(runtimeClassHashes, classID); }

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const { return FindOrZero(scriptHashes, key); }

// The call order is the stored layout and differs from the declaration order in the class: both
// hash maps come last. Align pads after the four one-byte switches, before the version text.
template<class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashes, "scriptHashes");
}

IMPLEMENT_REGISTER_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings& GetBuildSettings() { return *GetBuildSettingsPtr(); }

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}
