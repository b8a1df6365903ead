#include "Tools/GameBuilder/DataFolderWriter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/ManagerWriters.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/SceneWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace fs = std::filesystem;

namespace
{
// The stored format the player reads natively.
constexpr int kFileVersion = 14;

bool SaveFile(const SerializedFileWriter& writer, const fs::path& path, std::string& error)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!writer.Write(bytes, kFileVersion, kLittleEndian))
    {
        error = "cannot encode '" + path.string() + "'";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file)
    {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

// The global managers take path IDs 1 to kGlobalManagerCount, one per global slot of the
// manager context in slot order; the script assets follow them.
constexpr int64_t kGlobalManagerCount = 18;

// Adds the global managers from path ID 1 on and returns the first free path ID. A manager
// whose fields the game does not set is stored empty: the player reads it with its defaults,
// as it would make it from code, but finds it in the file as it expects to.
int64_t WriteGlobalManagers(const GameDescription& game, const ScriptAssetTable& scripts,
                            const std::vector<RunOnLoadMethod>& runOnLoad, SerializedFileWriter& file)
{
    std::vector<int64_t> scriptPathIDs;
    for (const auto& [name, entry] : scripts.scripts)
        scriptPathIDs.push_back(entry.pathID);
    std::vector<std::string> assemblies = {"KavriEngine.dll", ""};
    if (!game.scriptSources.empty())
        assemblies.push_back(game.assemblyName);
    std::vector<std::string> levels;
    for (const SceneDescription& scene : game.scenes)
        levels.push_back(ScenePathInBuildSettings(scene.name));
    // The text assets' file is "mainData"'s only external.
    const int32_t resourcesFile = game.textAssets.empty() ? 0 : file.AddExternal(kResourcesFileName);

    struct Manager
    {
        int classID;
        const char* className;
        std::function<void(ObjectDataBuilder&)> write; // empty: no fields
    };
    const Manager managers[] = {
        {kClassIDPlayerSettings, "PlayerSettings", [&](ObjectDataBuilder& out) { WritePlayerSettings(game, out); }},
        {kClassIDInputManager, "InputManager", nullptr},
        {kClassIDTagManager, "TagManager", [&](ObjectDataBuilder& out) { WriteTagManager(game, out); }},
        {kClassIDAudioManager, "AudioManager", nullptr},
        {kClassIDScriptMapper, "ScriptMapper", nullptr},
        {kClassIDMonoManager, "MonoManager",
         [&](ObjectDataBuilder& out) { WriteMonoManager(scriptPathIDs, assemblies, out); }},
        {kClassIDGraphicsSettings, "GraphicsSettings", nullptr},
        {kClassIDTimeManager, "TimeManager", [&](ObjectDataBuilder& out) { WriteTimeManager(game.settings, out); }},
        {kClassIDDelayedCallManager, "DelayedCallManager", nullptr},
        {kClassIDPhysicsManager, "PhysicsManager", nullptr},
        {kClassIDBuildSettings, "BuildSettings",
         [&](ObjectDataBuilder& out) { WriteBuildSettings(game.settings, levels, out); }},
        {kClassIDQualitySettings, "QualitySettings", nullptr},
        {kClassIDResourceManager, "ResourceManager",
         [&](ObjectDataBuilder& out) { WriteResourceManager(game, resourcesFile, out); }},
        {kClassIDNetworkManager, "NetworkManager", nullptr},
        {kClassIDMasterServerInterface, "MasterServerInterface", nullptr},
        {kClassIDNavMeshAreas, "NavMeshAreas", nullptr},
        {kClassIDPhysics2DSettings, "Physics2DSettings", nullptr},
        {kClassIDRuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager",
         [&](ObjectDataBuilder& out) { WriteRuntimeInitializeOnLoadManager(MakeRunOnLoadTables(runOnLoad), out); }},
    };
    static_assert(std::size(managers) == kGlobalManagerCount, "one manager per global slot");
    int64_t pathID = 1;
    for (const Manager& manager : managers)
    {
        ObjectDataBuilder out(manager.className);
        if (manager.write)
            manager.write(out);
        AddBuiltObject(file, pathID++, manager.classID, out, manager.classID);
    }
    return pathID;
}
} // namespace

std::string SceneFileName(size_t sceneIndex)
{
    return sceneIndex == 0 ? std::string("mainData") : "level" + std::to_string(sceneIndex - 1);
}

bool WriteGameFiles(const GameDescription& game, const std::string& dataFolder, std::string& error,
                    const std::vector<RunOnLoadMethod>& runOnLoad)
{
    const fs::path folder(dataFolder);
    ScriptAssetTable scripts;
    SerializedFileWriter mainData;
    const int64_t scriptsEnd = CollectScriptAssets(game, kGlobalManagerCount + 1, scripts);
    if (WriteGlobalManagers(game, scripts, runOnLoad, mainData) != kGlobalManagerCount + 1)
    {
        error = "internal error: the managers' path IDs overlap the script assets'";
        return false;
    }
    WriteScriptAssets(game, scripts, mainData);
    WriteSceneObjects(game.scenes[0], game, scripts, 0, scriptsEnd, mainData);
    if (!SaveFile(mainData, folder / "mainData", error))
        return false;

    for (size_t index = 0; index < game.scenes.size(); ++index)
    {
        if (index > 0)
        {
            SerializedFileWriter level;
            const int32_t mainDataIndex = level.AddExternal("mainData");
            WriteSceneObjects(game.scenes[index], game, scripts, mainDataIndex, 1, level);
            if (!SaveFile(level, folder / SceneFileName(index), error))
                return false;
        }
        SerializedFileWriter sharedAssets;
        if (!SaveFile(sharedAssets, folder / ("sharedassets" + std::to_string(index) + ".assets"), error))
            return false;
    }
    if (game.textAssets.empty())
        return true;
    SerializedFileWriter resources;
    WriteTextAssets(game, resources);
    return SaveFile(resources, folder / kResourcesFileName, error);
}

bool WriteDataFolder(const GameDescription& game, const std::string& sourceFolder, const ScriptingInputs& scripting,
                     const std::string& dataFolder, std::string& error)
{
    const fs::path folder(dataFolder);
    std::error_code failure;
    if (fs::exists(folder, failure))
    {
        if (!fs::is_directory(folder, failure))
        {
            error = "'" + dataFolder + "' exists and is not a folder";
            return false;
        }
        if (!fs::is_empty(folder, failure) && !fs::exists(folder / "mainData", failure))
        {
            error = "'" + dataFolder + "' holds other files and no mainData; refusing to write into it";
            return false;
        }
    }
    else if (!fs::create_directories(folder, failure))
    {
        error = "cannot create '" + dataFolder + "': " + failure.message();
        return false;
    }

    std::vector<std::string> sources;
    for (const std::string& source : game.scriptSources)
    {
        const fs::path path = fs::absolute(fs::path(sourceFolder) / source, failure).lexically_normal();
        if (failure || !fs::is_regular_file(path, failure))
        {
            error = "script source '" + source + "' does not exist (looked for '" + path.string() + "')";
            return false;
        }
        sources.push_back(path.string());
    }
    if (!StageScripting(scripting, sources, game.assemblyName, dataFolder, error))
        return false;
    // The run-on-load methods are found in the compiled assemblies, so "mainData" comes after them.
    std::vector<std::string> assemblies = {(folder / "Managed" / "KavriEngine.dll").string()};
    if (!sources.empty())
        assemblies.push_back((folder / "Managed" / game.assemblyName).string());
    std::vector<RunOnLoadMethod> runOnLoad;
    return FindRunOnLoadMethods(scripting, assemblies, runOnLoad, error) &&
           WriteGameFiles(game, dataFolder, error, runOnLoad);
}
