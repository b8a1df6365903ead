/*
 * Writes a game's complete data folder while keeping an earlier output until the new one is whole.
 * WriteDataFolder checks the output path and has WriteDataFolderInto fill a staging folder:
 * scripting is staged first, the assemblies are searched and the game checked against them, then
 * WriteGameFiles writes the serialized files. Those files refer to each other by file index and
 * path ID, so the order in which externals are added and IDs handed out must agree between the
 * functions. Failures return false with a message in the error argument, and the staging folder is
 * removed when filling it fails.
 */
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/NavMeshWriters.h"
#include "Tools/GameBuilder/AnimationClipAssets.h"
#include "Tools/GameBuilder/AnimatorControllerAssets.h"
#include "Tools/GameBuilder/AnimatorOverrideControllerAssets.h"
#include "Tools/GameBuilder/AvatarAssets.h"
#include "Tools/GameBuilder/AssetBundleWriter.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/RealtimeGIWriters.h"
#include "Tools/GameBuilder/ClipScriptCurveChecks.h"
#include "Tools/GameBuilder/AudioSettingsWriter.h"
#include "Tools/GameBuilder/FontAssets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Tools/GameBuilder/BillboardAssets.h"
#include "Tools/GameBuilder/TerrainAssets.h"
#include "Tools/GameBuilder/TreeProbeSets.h"
#include "Tools/GameBuilder/TreeWindAssets.h"
#include "Tools/GameBuilder/BuiltinResourceFiles.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/ManagerWriters.h"
#include "Tools/GameBuilder/NetworkPrefabAssets.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/SceneWriter.h"
#include "Tools/GameBuilder/ScriptClassChecks.h"
#include "Tools/GameBuilder/AudioMixerAssets.h"
#include "Tools/GameBuilder/AudioWriters.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/MovieTextureAssets.h"
#include "Tools/GameBuilder/Physics2DWriters.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/ShaderAssets.h"
#include "Tools/GameBuilder/SpriteAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace fs = std::filesystem;

namespace
{
// The stored format the player reads natively.
constexpr int kFileVersion = 14;

// Encodes the file whole in memory before opening the path, so an encoding failure leaves what is
// on disk untouched.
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
    // Closing flushes what is still buffered, so the one test below covers opening, writing and
    // flushing: after a failed open the write does nothing and the stream stays failed.
    file.close();
    if (!file)
    {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

// The network prefabs' first path ID in "resources.assets", after the tree prefabs.
int64_t NetworkPrefabsFirstPathID(const GameDescription& game)
{
    // The tree prefabs' first ID is defined even without tree prefabs; the network prefabs then
    // start right there. Otherwise they start at the end of the tree prefabs' layout, which must
    // be the layout WriteSceneObjects gives them.
    const int64_t treePrefabs = TreePrefabsFirstPathID(game);
    return game.hasTreePrefabs ? LayOutScene(game.treePrefabs, treePrefabs).end : treePrefabs;
}

// The global managers take path IDs 1 to kGlobalManagerCount, one per global slot of the
// manager context in slot order; the script assets follow them.
constexpr int64_t kGlobalManagerCount = 18;

// The script mapper's table: every built-in shader and every shader of the game, by the name its
// text gives, then whether shaders preload (they do not).
void WriteScriptMapper(const GameDescription& game, int32_t resourcesFile, int32_t builtinFile, ObjectDataBuilder& out)
{
    struct Entry
    {
        // Index of the shader's file among the externals of "mainData", which holds this table.
        int32_t file;
        int64_t pathID;
        std::string name;
    };
    std::vector<Entry> entries;
    for (const BuiltinShaderFile& shader : BuiltinShaderFiles())
        entries.push_back({builtinFile, shader.localIdentifier, shader.shaderName});
    for (size_t i = 0; i < game.shaders.size(); ++i)
        entries.push_back({resourcesFile, ShaderAssetPathID(game, i), game.shaders[i].name});
    // Stored as a map ordered by the shader pointer (file index, then path ID).
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.file != b.file ? a.file < b.file : a.pathID < b.pathID; });
    out.Begin("NameToObjectMap", "m_Shaders");
    out.Array("map", "m_ObjectToName", entries.size(), [&](size_t i) {
        // The callback can be given kDescribeElement instead of a real index. The entries must not
        // be read then, as there is no such element, so a null pointer and an empty name stand in.
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        out.Begin("pair", "data");
        out.PPtr("Shader", "first", described ? 0 : entries[i].file, described ? 0 : entries[i].pathID);
        out.String("second", described ? std::string() : entries[i].name);
        out.End();
    });
    out.End();
    out.Bool("m_PreloadShaders", false);
}

// Adds the global managers from path ID 1 on and returns the first free path ID. A manager
// whose fields the game does not set is stored empty: the player reads it with its defaults,
// as it would make it from code, but finds it in the file as it expects to.
int64_t WriteGlobalManagers(const GameDescription& game, const ScriptAssetTable& scripts,
                            const std::vector<RunOnLoadMethod>& runOnLoad, SerializedFileWriter& file)
{
    // The path IDs go to the MonoManager in the iteration order of the script table, the same IDs
    // WriteScriptAssets later stores the scripts under.
    std::vector<int64_t> scriptPathIDs;
    for (const auto& [name, entry] : scripts.scripts)
        scriptPathIDs.push_back(entry.pathID);
    // The order sets each assembly's index in the list: the game's own assembly comes third, at
    // index 2, and is left out when the game has no script sources.
    std::vector<std::string> assemblies = {"KavriEngine.dll", ""};
    if (!game.scriptSources.empty())
        assemblies.push_back(game.assemblyName);
    // Scenes that belong to an asset bundle are not levels of the build, so the build settings do
    // not list them.
    std::vector<std::string> levels;
    for (const SceneDescription& scene : game.scenes)
    {
        if (scene.bundle.empty())
            levels.push_back(ScenePathInBuildSettings(scene.name));
    }
    // The resources' file (text assets, textures, meshes, render textures and shaders) is "mainData"'s only external.
    const bool hasResources = HasResourceAssets(game);
    // This external has to be added before the built-in one: WriteGameFiles passes the fixed index
    // 1 for it when it writes the first scene into the same file. With resources the built-in file
    // gets index 2, without them index 1.
    const int32_t resourcesFile = hasResources ? file.AddExternal(kResourcesFileName) : 0;
    // The script mapper names the built-in shaders (in the built-in resources) and the game's.
    const int32_t builtinFile = file.AddExternal(kBuiltinResourcesPathInPlayer);
    // Made once and given to both the ResourceManager and the NetworkManager, so that the two
    // agree on the prefabs' path IDs.
    const std::vector<NetworkPrefab> networkPrefabs = NetworkPrefabs(game, NetworkPrefabsFirstPathID(game));

    struct Manager
    {
        int classID;
        const char* className;
        std::function<void(ObjectDataBuilder&)> write; // empty: no fields
    };
    // A manager's place in this array is its path ID minus one: PlayerSettings gets 1,
    // InputManager 2, and the last row 18. Moving a row therefore changes the stored IDs. The
    // lambdas capture locals by reference, which holds because they run before this function
    // returns.
    const Manager managers[] = {
        {kClassIDPlayerSettings, "PlayerSettings",
         [&](ObjectDataBuilder& out) { WritePlayerSettings(game, resourcesFile, out); }},
        {kClassIDInputManager, "InputManager", [&](ObjectDataBuilder& out) { WriteInputManager(game, out); }},
        {kClassIDTagManager, "TagManager", [&](ObjectDataBuilder& out) { WriteTagManager(game, out); }},
        {kClassIDAudioManager, "AudioManager", [&](ObjectDataBuilder& out) { WriteAudioManager(game.audio, out); }},
        {kClassIDScriptMapper, "ScriptMapper",
         [&](ObjectDataBuilder& out) { WriteScriptMapper(game, resourcesFile, builtinFile, out); }},
        {kClassIDMonoManager, "MonoManager",
         [&](ObjectDataBuilder& out) { WriteMonoManager(scriptPathIDs, assemblies, out); }},
        {kClassIDGraphicsSettings, "GraphicsSettings",
         [&](ObjectDataBuilder& out) { WriteGraphicsSettings(builtinFile, out); }},
        {kClassIDTimeManager, "TimeManager", [&](ObjectDataBuilder& out) { WriteTimeManager(game.settings, out); }},
        {kClassIDDelayedCallManager, "DelayedCallManager", nullptr},
        {kClassIDPhysicsManager, "PhysicsManager",
         [&](ObjectDataBuilder& out) { WritePhysicsManager(game, resourcesFile, out); }},
        {kClassIDBuildSettings, "BuildSettings",
         [&](ObjectDataBuilder& out) { WriteBuildSettings(game.settings, levels, out); }},
        {kClassIDQualitySettings, "QualitySettings",
         [&](ObjectDataBuilder& out) { WriteQualitySettings(game.quality, out); }},
        {kClassIDResourceManager, "ResourceManager",
         [&](ObjectDataBuilder& out) { WriteResourceManager(game, resourcesFile, networkPrefabs, out); }},
        {kClassIDNetworkManager, "NetworkManager",
         [&](ObjectDataBuilder& out) { WriteNetworkManager(game.settings, resourcesFile, networkPrefabs, out); }},
        {kClassIDMasterServerInterface, "MasterServerInterface", nullptr},
        {kClassIDNavMeshAreas, "NavMeshAreas", [&](ObjectDataBuilder& out) { WriteNavMeshAreas(out); }},
        {kClassIDPhysics2DSettings, "Physics2DSettings",
         [&](ObjectDataBuilder& out) { WritePhysics2DSettings(game, resourcesFile, out); }},
        {kClassIDRuntimeInitializeOnLoadManager, "RuntimeInitializeOnLoadManager",
         [&](ObjectDataBuilder& out) { WriteRuntimeInitializeOnLoadManager(MakeRunOnLoadTables(runOnLoad), out); }},
    };
    // Catches a row added or dropped without changing the constant, which would shift the script
    // assets' first path ID.
    static_assert(std::size(managers) == kGlobalManagerCount, "one manager per global slot");
    int64_t pathID = 1;
    for (const Manager& manager : managers)
    {
        ObjectDataBuilder out(manager.className);
        // A row with a null writer still gets its object and path ID, so the managers after it
        // keep their slots.
        if (manager.write)
            manager.write(out);
        AddBuiltObject(file, pathID++, manager.classID, out, manager.classID);
    }
    return pathID;
}

// The files a scene's precomputed lighting reads from the data folder's "Lightmaps": its realtime
// GI systems and its terrains' tree probe sets.
bool WriteSceneLightingFiles(const GameDescription& game, const SceneDescription& scene, const std::string& dataFolder,
                             std::string& error)
{
    // A failure in the realtime GI files ends the scene here, with the message they set; the probe
    // sets are then not written.
    if (scene.hasRealtimeGI && !WriteRealtimeGIFiles(scene.realtimeGI, dataFolder, error))
        return false;
    return WriteTreeProbeSetFiles(game, scene, dataFolder, error);
}
} // namespace

// The first scene lives in "mainData", so the level numbers run one behind the scene index: scene
// 1 is "level0" and scene 2 is "level1".
std::string SceneFileName(size_t sceneIndex)
{
    return sceneIndex == 0 ? std::string("mainData") : "level" + std::to_string(sceneIndex - 1);
}

// Writes the serialized files and their data into an existing folder. The game must have at least
// one scene, since the first is read without a test, and the build's scenes must precede the
// bundles' scenes in the list.
bool WriteGameFiles(const GameDescription& game, const std::string& dataFolder, std::string& error,
                    const std::vector<RunOnLoadMethod>& runOnLoad)
{
    const fs::path folder(dataFolder);
    if (!WriteBuiltinResourceFiles(dataFolder, error))
        return false;
    ScriptAssetTable scripts;
    SerializedFileWriter mainData;
    // Gives the scripts their path IDs before anything is written, because the managers already
    // refer to them. With 18 managers the scripts start at 19, and scriptsEnd is where the first
    // scene's objects begin.
    const int64_t scriptsEnd = CollectScriptAssets(game, kGlobalManagerCount + 1, scripts);
    if (WriteGlobalManagers(game, scripts, runOnLoad, mainData) != kGlobalManagerCount + 1)
    {
        error = "internal error: the managers' path IDs overlap the script assets'";
        return false;
    }
    // The scripts go into "mainData" itself, so the first scene reaches them with file index 0 in
    // the call below, while other scenes need an external for them.
    WriteScriptAssets(game, scripts, mainData);
    // "mainData"'s only external is the resources' file (index 1), when there is one.
    WriteSceneObjects(game.scenes[0], game, scripts, 0, scriptsEnd, mainData, HasResourceAssets(game) ? 1 : 0);
    if (!SaveFile(mainData, folder / "mainData", error))
        return false;

    // The scenes of the build come first; the asset bundles' follow and are written with them.
    for (size_t index = 0; index < game.scenes.size() && game.scenes[index].bundle.empty(); ++index)
    {
        // Scene 0 is already in "mainData" and skips only the level file; it still needs its
        // lighting files and its shared assets below.
        if (index > 0)
        {
            SerializedFileWriter level;
            // A level stores no scripts of its own and points to those in "mainData". Its own
            // objects can start at path ID 1, since path IDs count separately in each file.
            const int32_t mainDataIndex = level.AddExternal("mainData");
            const int32_t resourcesIndex = HasResourceAssets(game) ? level.AddExternal(kResourcesFileName) : 0;
            WriteSceneObjects(game.scenes[index], game, scripts, mainDataIndex, 1, level, resourcesIndex);
            if (!SaveFile(level, folder / SceneFileName(index), error))
                return false;
        }
        if (!WriteSceneLightingFiles(game, game.scenes[index], dataFolder, error))
            return false;
        // Stored without objects. The number is the scene index itself, not the level number:
        // "sharedassets0.assets" goes with "mainData" and "sharedassets1.assets" with "level0".
        SerializedFileWriter sharedAssets;
        if (!SaveFile(sharedAssets, folder / ("sharedassets" + std::to_string(index) + ".assets"), error))
            return false;
    }
    if (!WriteAssetBundles(game, scripts, folder, error))
        return false;
    // A bundle's scene finds its precomputed lighting by hash in the game's "Lightmaps", like the
    // build's scenes: the bundle carries only the scene's lightmap settings that name it.
    for (const SceneDescription& scene : game.scenes)
        if (!scene.bundle.empty() && !WriteSceneLightingFiles(game, scene, dataFolder, error))
            return false;
    // Without resource assets the folder is complete here, and the audio clip data is not written
    // either.
    if (!HasResourceAssets(game))
        return true;
    SerializedFileWriter resources;
    WriteTextAssets(game, resources);
    WriteTextureAssets(game, resources);
    WriteMeshAssets(game, resources);
    WriteRenderTextureAssets(game, resources);
    WriteShaderAssets(game, resources);
    WriteSpriteAssets(game, resources);
    // The built-in resources are added as an external just when there are materials to refer to
    // them; with none, the 0 goes unused.
    const int32_t builtinResources = game.materials.empty() ? 0 : resources.AddExternal(kBuiltinResourcesPathInPlayer);
    WriteMaterialAssets(game, builtinResources, resources);
    WriteBillboardAssets(game, resources);
    WritePhysicMaterialAssets(game, resources);
    WriteAnimationClipAssets(game, scripts, resources);
    WriteAudioClipAssets(game, resources);
    WriteFontAssets(game, resources);
    WriteAudioMixerAssets(game, resources);
    WriteMovieTextureAssets(game, resources);
    WritePhysicsMaterial2DAssets(game, resources);
    WriteAnimatorControllerAssets(game, scripts, resources);
    WriteAnimatorOverrideControllerAssets(game, resources);
    WriteAvatarAssets(game, resources);
    WriteTreeWindAssets(game, resources);
    WriteTerrainAssets(game, resources);
    // The prefabs are stored as a scene inside the resources' file, so the resources are in the
    // same file (the last argument, 0) and the scripts are reached through "mainData".
    if (game.hasTreePrefabs)
        WriteSceneObjects(game.treePrefabs, game, scripts, resources.AddExternal("mainData"),
                          TreePrefabsFirstPathID(game), resources, 0);
    if (game.hasNetworkPrefabs)
    {
        // Tree prefabs have already added "mainData" when the game has them, and its index is used
        // again. FindExternal's 0 can mean absent because index 0 stands for the file itself.
        const int32_t mainData = resources.FindExternal("mainData");
        WriteSceneObjects(game.networkPrefabs, game, scripts,
                          mainData != 0 ? mainData : resources.AddExternal("mainData"), NetworkPrefabsFirstPathID(game),
                          resources, 0);
    }
    // The clips' sample data has a file of its own beside the resources' file, and a failure here
    // stops before the resources are saved.
    if (!WriteAudioClipData(game, (folder / kAudioClipDataFileName).string(), error))
        return false;
    return SaveFile(resources, folder / kResourcesFileName, error);
}

namespace
{
// Writes the whole folder into an existing, empty folder.
bool WriteDataFolderInto(const GameDescription& game, const std::string& sourceFolder, const ScriptingInputs& scripting,
                         const fs::path& folder, std::string& error)
{
    std::error_code failure;
    std::vector<std::string> sources;
    // Checked before any staging, so a missing source is reported by the name the game gives it
    // along with the full path that was tried.
    for (const std::string& source : game.scriptSources)
    {
        // A relative source is taken from the source folder: "../Shared/A.cs" under "/game/src"
        // becomes "/game/Shared/A.cs". An absolute source replaces the folder, as the path
        // operator defines.
        const fs::path path = fs::absolute(fs::path(sourceFolder) / source, failure).lexically_normal();
        if (failure || !fs::is_regular_file(path, failure))
        {
            error = "script source '" + source + "' does not exist (looked for '" + path.string() + "')";
            return false;
        }
        sources.push_back(path.string());
    }
    ScriptingInputs staged = scripting;
    staged.sourceRoot = fs::absolute(fs::path(sourceFolder), failure).lexically_normal().string();
    // Normalizing keeps a trailing slash, so "/game/src/" would differ from the folder part of the
    // source paths. The size test leaves the root "/" as it is.
    while (staged.sourceRoot.size() > 1 && staged.sourceRoot.back() == '/')
        staged.sourceRoot.pop_back();
    if (!StageScripting(staged, sources, game.assemblyName, folder.string(), error))
        return false;
    // The run-on-load methods and the script classes are found in the compiled assemblies, so
    // "mainData" comes after them.
    std::vector<std::string> assemblies = {(folder / "Managed" / "KavriEngine.dll").string()};
    if (!sources.empty())
        assemblies.push_back((folder / "Managed" / game.assemblyName).string());
    std::vector<RunOnLoadMethod> runOnLoad;
    ScriptClassCatalog classes;
    // The class catalog is asked for only when the game has sources; both checks below depend on
    // it and are skipped under the same condition.
    if (!FindRunOnLoadMethods(scripting, assemblies, runOnLoad, error, sources.empty() ? nullptr : &classes))
        return false;
    if (!sources.empty() && !CheckScriptComponents(game, classes, error))
        return false;
    if (!sources.empty() && !CheckClipScriptCurves(game, classes, error))
        return false;
    return WriteGameFiles(game, folder.string(), error, runOnLoad);
}

// WriteDataFolder looks for this marker before it replaces a folder that is not empty; without it
// the next build to the same place would be refused.
bool WriteMarker(const fs::path& folder, std::string& error)
{
    std::ofstream marker(folder / kDataFolderMarker, std::ios::trunc);
    marker << "written by kavri-game-builder; it replaces this folder when it writes here again\n";
    marker.close();
    if (!marker)
    {
        error = "cannot write '" + (folder / kDataFolderMarker).string() + "'";
        return false;
    }
    return true;
}
} // namespace

// Builds the folder in staging, then swaps it in with renames. An existing output is replaced only
// if it is empty or carries the marker.
bool WriteDataFolder(const GameDescription& game, const std::string& sourceFolder, const ScriptingInputs& scripting,
                     const std::string& dataFolder, std::string& error)
{
    // With a trailing slash the path has no file name: "build/Data/" is cut to "build/Data". The
    // staging and backup names are made from that last part, so it must not be empty.
    fs::path folder = fs::path(dataFolder).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::error_code failure;
    // Looks at the path itself without following a link. A symbolic link therefore counts as
    // existing but not as a folder and is refused, even if it points to one, and its target is
    // left alone.
    const bool exists = fs::exists(fs::symlink_status(folder, failure));
    if (exists)
    {
        if (!fs::is_directory(fs::symlink_status(folder, failure)))
        {
            error = "'" + dataFolder + "' exists and is not a folder; refusing to replace it";
            return false;
        }
        // An empty folder needs no marker, since replacing it loses nothing.
        if (!fs::is_empty(folder, failure) && !fs::is_regular_file(folder / kDataFolderMarker, failure))
        {
            error = "'" + dataFolder + "' is a folder that kavri-game-builder did not write (it has no " +
                    kDataFolderMarker + "); refusing to replace it: remove it or choose another output folder";
            return false;
        }
    }
    // A bare name such as "Data" has no parent path, so the current folder is used. If the parent
    // cannot be created, creating the staging folder below fails and reports it.
    const fs::path parent = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    fs::create_directories(parent, failure);
    // Written beside the output and moved into place only when complete, so that a fault leaves
    // the earlier output (or none) rather than a partial folder.
    const std::string suffix = "." + std::to_string(getpid());
    // Sharing the output's parent keeps the final rename within one folder. For "Data" and process
    // 4711 the name is ".Data.building.4711", so builds running at the same time do not share a
    // staging folder.
    const fs::path staging = parent / ("." + folder.filename().string() + ".building" + suffix);
    // Clears what an earlier run with the same process ID may have left; create_directory returns
    // false for a folder that already exists.
    fs::remove_all(staging, failure);
    if (!fs::create_directory(staging, failure))
    {
        error = "cannot create '" + staging.string() + "': " + failure.message();
        return false;
    }
    // The marker comes last and is written only after the content succeeded.
    if (!WriteDataFolderInto(game, sourceFolder, scripting, staging, error) || !WriteMarker(staging, error))
    {
        fs::remove_all(staging, failure);
        return false;
    }
    const fs::path previous = parent / ("." + folder.filename().string() + ".previous" + suffix);
    // Both renames below report through this code, and the first is skipped when there is no
    // earlier output, so it must start out clear.
    failure.clear();
    // The earlier output is moved aside first because a folder cannot be renamed onto one that has
    // content. If this fails, the second rename is not tried.
    if (exists)
        fs::rename(folder, previous, failure);
    if (!failure)
        fs::rename(staging, folder, failure);
    if (failure)
    {
        // The message is built before the rollback, which overwrites the error code.
        error = "cannot move the written folder into place as '" + dataFolder + "': " + failure.message();
        // Puts the earlier output back when the second rename failed. If the first one failed, the
        // folder is still in its place and there is nothing to restore.
        if (exists && !fs::exists(folder))
            fs::rename(previous, folder, failure);
        fs::remove_all(staging, failure);
        return false;
    }
    // The earlier output is deleted only once the new one is in place; failing to delete it does
    // not fail the build.
    if (exists)
        fs::remove_all(previous, failure);
    return true;
}
