// The game's asset bundles: read from the description, written as content streams.
#include "Tools/GameBuilder/AssetBundleWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <zlib.h>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace fs = std::filesystem;
using namespace DescriptionReading;

namespace
{
// The stored format the player reads natively, and the index's stored version.
constexpr int kFileVersion = 14;
constexpr int16_t kAssetBundleVersion = 3;

constexpr FieldTable kAssetBundleFields(
    "asset bundle", "an entry of \"assetBundles\"",
    {
        MemberField("name", "string", "the bundle's name (scripts and manifests know it by it)",
                    &AssetBundleDescription::name),
        MemberField("file", "file name", "the bundle's file in the data folder's StreamingAssets",
                    &AssetBundleDescription::file),
        MemberField("compressed", "boolean", "LZMA-compressed (true, the default) or stored as it is",
                    &AssetBundleDescription::compressed),
        OwnField<AssetBundleDescription>("assets", "array of resource paths",
                                         "the text assets and textures it holds; the first is its main asset"),
        OwnField<AssetBundleDescription>("prefabs", "array of game objects",
                                         "game objects as a scene's \"objects\" give them: each root object with "
                                         "its children is a prefab the bundle holds under \"prefabs/<name>\""),
        OwnField<AssetBundleDescription>("scene", "scene",
                                         "a scene as an entry of \"scenes\" gives it: the bundle holds this one "
                                         "scene (and nothing else), which Application.LoadLevel finds by its name "
                                         "once the bundle is loaded; it is not part of the game's build"),
        OwnField<AssetBundleDescription>("dependencies", "array of bundle names",
                                         "other bundles of the game whose assets its assets use"),
    });

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

int FindTextAssetIndex(const GameDescription& game, const std::string& path)
{
    for (size_t i = 0; i < game.textAssets.size(); ++i)
        if (Lower(game.textAssets[i].path) == Lower(path))
            return int(i);
    return -1;
}

std::vector<std::string> ReadStringArray(const json& entry, const char* key, const Place& place)
{
    std::vector<std::string> values;
    const json* given = Find(entry, key);
    if (given == nullptr)
        return values;
    if (!given->is_array())
        place.FailField(key, "must be an array of names");
    for (const json& value : *given)
    {
        if (!value.is_string())
            place.FailField(key, "must be an array of names");
        values.push_back(value.get<std::string>());
    }
    return values;
}

// The paths a bundle may name: the game's text assets and its plain 2D textures.
std::vector<std::string> BundlablePaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const TextAssetDescription& text : game.textAssets)
        paths.push_back(text.path);
    for (const TextureAssetDescription& texture : game.textures)
        if (texture.faces.empty() && texture.slices.empty())
            paths.push_back(texture.path);
    return paths;
}

void ReadBundleAssets(const json& entry, const Place& place, const GameDescription& game,
                      AssetBundleDescription& bundle)
{
    const json* assets = Find(entry, "assets");
    if (assets == nullptr)
        return;
    if (!assets->is_array() || assets->empty())
        place.FailField("assets", "must be a non-empty array of resource paths");
    const std::vector<std::string> known = BundlablePaths(game);
    std::set<std::string> seen;
    for (const json& asset : *assets)
    {
        if (!asset.is_string())
            place.FailField("assets", "must hold resource paths (strings)");
        const std::string path = asset.get<std::string>();
        const bool isKnown = std::any_of(known.begin(), known.end(),
                                         [&](const std::string& candidate) { return Lower(candidate) == Lower(path); });
        if (!isKnown)
            place.FailField("assets", "names '" + path + "', which is none of the game's text assets or 2D textures" +
                                          DidYouMean(path, known));
        if (!seen.insert(Lower(path)).second)
            place.FailField("assets", "names '" + path + "' twice");
        bundle.assets.push_back(path);
    }
}

struct IndexEntry
{
    std::string key; // the lower-case path scripts find the asset by
    int64_t pathID;  // 0 for a scene's entry
    int preloadIndex;
    int preloadSize = 1;
};

// An object of the preload table: in the bundle's file (file index 0) or in another file.
struct PreloadObject
{
    int32_t fileIndex;
    int64_t pathID;
};

// What a bundle's index lists besides its entries.
struct IndexExtras
{
    std::vector<PreloadObject> preloadTable; // empty: one object per entry, the entry's own
    bool isSceneBundle = false;
};

// The bundle's index at path ID 1: the preload table (by default one object per asset), the
// container in key order, the first entry as the main asset (none for a scene bundle).
void WriteIndexObject(const std::string& name, const std::vector<IndexEntry>& entries,
                      const std::vector<std::string>& dependencies, SerializedFileWriter& file,
                      const IndexExtras& extras = IndexExtras())
{
    std::vector<PreloadObject> preloadTable = extras.preloadTable;
    if (preloadTable.empty() && !extras.isSceneBundle)
    {
        for (const IndexEntry& entry : entries)
            preloadTable.push_back({0, entry.pathID});
    }
    // The container is a map: its entries in key order.
    std::vector<IndexEntry> container = entries;
    std::stable_sort(container.begin(), container.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });

    ObjectDataBuilder out("AssetBundle", kAssetBundleVersion);
    out.String("m_Name", name);
    out.Array("vector", "m_PreloadTable", preloadTable.size(), [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        out.PPtr("Object", "data", described ? 0 : preloadTable[i].fileIndex, described ? 0 : preloadTable[i].pathID);
    });
    auto writeInfo = [&](const char* field, const IndexEntry& entry) {
        out.Begin("AssetInfo", field);
        out.Int("preloadIndex", entry.preloadIndex);
        out.Int("preloadSize", entry.preloadSize);
        out.PPtr("Object", "asset", 0, entry.pathID);
        out.End();
    };
    out.Array("map", "m_Container", container.size(), [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        const IndexEntry& entry = described ? container.front() : container[i];
        out.Begin("pair", "data");
        out.String("first", entry.key);
        writeInfo("second", entry);
        out.End();
    });
    writeInfo("m_MainAsset", extras.isSceneBundle ? IndexEntry{"", 0, 0, 0} : entries.front());
    out.UInt("m_RuntimeCompatibility", 1);
    out.String("m_AssetBundleName", name);
    out.Array("vector", "m_Dependencies", dependencies.size(), [&](size_t i) {
        out.String("data", i == ObjectDataBuilder::kDescribeElement ? std::string() : dependencies[i]);
    });
    out.Bool("m_IsStreamedSceneAssetBundle", extras.isSceneBundle);
    out.Align();
    AddBuiltObject(file, 1, kClassIDAssetBundle, out, kClassIDAssetBundle);
}
// Adds the bundle's prefabs from firstPathID on, as the objects of a scene (their script
// components refer to "mainData"'s script assets), with an entry "prefabs/<name>" per root object.
// Loading a prefab preloads the script assets its components use (read before the components, so
// a component read in the background finds its class and reads its fields) and every prefab
// object, so references between them always resolve.
void AddPrefabs(const GameDescription& game, const SceneDescription& holder, const ScriptAssetTable& scripts,
                int64_t firstPathID, SerializedFileWriter& file, std::vector<IndexEntry>& entries,
                std::vector<PreloadObject>& preloadTable)
{
    const int32_t mainDataIndex = file.AddExternal("mainData");
    const int32_t resourcesIndex = HasResourceAssets(game) ? file.AddExternal(kResourcesFileName) : 0;
    const int64_t end = WriteSceneObjects(holder, game, scripts, mainDataIndex, firstPathID, file, resourcesIndex);
    const SceneLayout layout = LayOutScene(holder, firstPathID);
    const int preloadIndex = int(preloadTable.size());
    std::set<int64_t> scriptAssets;
    for (const GameObjectDescription& object : holder.objects)
        for (const ScriptComponentDescription& script : object.scripts)
            scriptAssets.insert(scripts.scripts.at(script.FullClassName()).pathID);
    for (const int64_t script : scriptAssets)
        preloadTable.push_back({mainDataIndex, script});
    for (int64_t pathID = firstPathID; pathID < end; ++pathID)
        preloadTable.push_back({0, pathID});
    const int preloadSize = int(preloadTable.size()) - preloadIndex;
    for (size_t i = 0; i < holder.objects.size(); ++i)
    {
        if (holder.objects[i].parent < 0)
            entries.push_back(
                {"prefabs/" + Lower(holder.objects[i].name), layout.gameObjects[i], preloadIndex, preloadSize});
    }
}

// A bundle's serialized file: the index at path ID 1, the assets from 2 on, then the prefabs.
bool WriteBundleFile(const GameDescription& game, const AssetBundleDescription& bundle, const ScriptAssetTable& scripts,
                     dynamic_array<uint8_t>& bytes)
{
    SerializedFileWriter file;
    std::vector<IndexEntry> entries;
    for (size_t i = 0; i < bundle.assets.size(); ++i)
    {
        const std::string& path = bundle.assets[i];
        const int64_t pathID = int64_t(i) + 2;
        if (const int text = FindTextAssetIndex(game, path); text >= 0)
        {
            const TextAssetDescription& asset = game.textAssets[size_t(text)];
            ObjectDataBuilder out("TextAsset");
            WriteTextAssetFields(ResourceAssetName(asset.path), asset.text, asset.file, out);
            AddBuiltObject(file, pathID, kClassIDTextAsset, out, kClassIDTextAsset);
        }
        else
        {
            const TextureAssetDescription& texture = game.textures[size_t(FindTextureIndex(game, path))];
            WriteTexture2DObject(texture, ResourceAssetName(texture.path), pathID, file);
        }
        entries.push_back({Lower(path), pathID, int(i)});
    }
    IndexExtras extras;
    for (const IndexEntry& entry : entries)
        extras.preloadTable.push_back({0, entry.pathID});
    if (bundle.prefabsIndex >= 0)
        AddPrefabs(game, game.scenes[size_t(bundle.prefabsIndex)], scripts, int64_t(bundle.assets.size()) + 2, file,
                   entries, extras.preloadTable);
    WriteIndexObject(bundle.name, entries, bundle.dependencies, file, extras);
    return file.Write(bytes, kFileVersion, kLittleEndian);
}

// A scene bundle's two files: "BuildPlayer-<scene>.sharedAssets" with the index (a streamed-scene
// bundle whose one entry is the scene's path), and "BuildPlayer-<scene>", the scene itself as the
// build writes a level (referring to "mainData" and the resources). The player mounts them under
// "archive:/BuildPlayer-<scene>/", where loading a level of that name finds them.
bool WriteSceneBundleFiles(const GameDescription& game, const AssetBundleDescription& bundle,
                           const ScriptAssetTable& scripts, std::vector<ContentStreamWriter::StreamFile>& files)
{
    const SceneDescription& scene = game.scenes[size_t(bundle.sceneIndex)];
    const std::string fileName = "BuildPlayer-" + scene.name;
    SerializedFileWriter index;
    IndexExtras extras;
    extras.isSceneBundle = true;
    WriteIndexObject(bundle.name, {{"assets/" + Lower(scene.name) + ".scene", 0, 0, 0}}, bundle.dependencies, index,
                     extras);
    SerializedFileWriter level;
    const int32_t mainDataIndex = level.AddExternal("mainData");
    const int32_t resourcesIndex = HasResourceAssets(game) ? level.AddExternal(kResourcesFileName) : 0;
    WriteSceneObjects(scene, game, scripts, mainDataIndex, 1, level, resourcesIndex);
    dynamic_array<uint8_t> indexBytes(kMemTempAlloc);
    dynamic_array<uint8_t> levelBytes(kMemTempAlloc);
    if (!index.Write(indexBytes, kFileVersion, kLittleEndian) || !level.Write(levelBytes, kFileVersion, kLittleEndian))
        return false;
    files.push_back({fileName + ".sharedAssets", std::string(indexBytes.begin(), indexBytes.end())});
    files.push_back({fileName, std::string(levelBytes.begin(), levelBytes.end())});
    return true;
}

// The manifest: every bundle by its index in the description, the hash of its serialized file and
// the indices of the bundles it depends on (ascending, as a set is stored).
void WriteManifestObject(const GameDescription& game, const std::vector<Hash128>& hashes, SerializedFileWriter& file)
{
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < game.assetBundles.size(); ++i)
            if (game.assetBundles[i].name == name)
                return int32_t(i);
        return int32_t(-1);
    };
    const size_t count = game.assetBundles.size();
    ObjectDataBuilder out("AssetBundleManifest");
    out.String("m_Name", "AssetBundleManifest");
    out.Array("map", "AssetBundleNames", count, [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        out.Begin("pair", "data");
        out.Int("first", described ? 0 : int32_t(i));
        out.String("second", described ? std::string() : game.assetBundles[i].name);
        out.End();
    });
    out.Array("set", "AssetBundlesWithVariant", 0, [&](size_t) { out.Int("data", 0); });
    out.Array("map", "AssetBundleInfos", count, [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        std::vector<int32_t> dependencies;
        if (!described)
            for (const std::string& name : game.assetBundles[i].dependencies)
                dependencies.push_back(indexOf(name));
        std::sort(dependencies.begin(), dependencies.end());
        out.Begin("pair", "data");
        out.Int("first", described ? 0 : int32_t(i));
        out.Begin("AssetBundleInfo", "second");
        out.Begin("Hash128", "AssetBundleHash");
        for (int byte = 0; byte < 16; ++byte)
        {
            const std::string name = "bytes[" + std::to_string(byte) + "]";
            out.UInt8(name.c_str(), described ? 0 : hashes[i].hashData.bytes[byte]);
        }
        out.End();
        out.Array("set", "AssetBundleDependencies", dependencies.size(),
                  [&](size_t j) { out.Int("data", j == ObjectDataBuilder::kDescribeElement ? 0 : dependencies[j]); });
        out.End();
        out.End();
    });
    AddBuiltObject(file, 2, kClassIDAssetBundleManifest, out, kClassIDAssetBundleManifest);
}

// "CAB-" and a hash of the bundle's name: the bundle's file within its stream, which also names
// the folder the player mounts it under.
std::string BundleFileName(const std::string& name)
{
    char text[32];
    std::snprintf(text, sizeof(text), "CAB-%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size())));
    return text;
}

// The manifest's bundle and its file in StreamingAssets.
const char* const kManifestBundleName = "StreamingAssets";
// Writes a bundle's stream of the files into the folder; false with the reason.
bool WriteBundleStream(const std::string& name, const std::string& fileName,
                       const std::vector<ContentStreamWriter::StreamFile>& files, bool compressed,
                       const fs::path& folder, std::string& error)
{
    const ContentStreamWriter::Bytes stream = ContentStreamWriter::MakeStream(files, compressed);
    const fs::path path = folder / fileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    out.close();
    if (stream.empty() || !out)
    {
        error = "cannot write asset bundle '" + name + "' to '" + path.string() + "'";
        return false;
    }
    return true;
}
} // namespace

const KeyTable KeyTables::kAssetBundle = kAssetBundleFields.Keys();

void ReadAssetBundles(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("assetBundles", "must be an array of asset bundles");
    std::set<std::string> names, files;
    for (const json& entry : given)
    {
        const Place numbered("asset bundle #" + std::to_string(game.assetBundles.size() + 1));
        RequireObject(entry, numbered, "every entry of 'assetBundles'");
        AssetBundleDescription bundle;
        bundle.name = ReadString(entry, "name", numbered, true);
        const Place place("asset bundle '" + bundle.name + "'");
        if (bundle.name.empty())
            numbered.FailField("name", "must not be empty");
        ReadFields(entry, place, kAssetBundleFields, bundle, [&](const std::string& key) {
            if (key == "assets")
                ReadBundleAssets(entry, place, game, bundle);
            else if (key == "dependencies")
                bundle.dependencies = ReadStringArray(entry, "dependencies", place);
            else if (key == "prefabs")
            {
                const json* prefabs = Find(entry, "prefabs");
                if (prefabs != nullptr && (!prefabs->is_array() || prefabs->empty()))
                    place.FailField("prefabs", "must be a non-empty array of game objects");
            }
            else if (const json* scene = Find(entry, "scene"); scene != nullptr && !scene->is_object())
                place.FailField("scene", "must be a scene (an object)");
        });
        // What it holds: assets and prefabs, or one scene alone. (Its prefabs and scene are read
        // with the game's scenes, ReadAssetBundleScenes.)
        const bool hasScene = Find(entry, "scene") != nullptr;
        if (hasScene && (Find(entry, "assets") != nullptr || Find(entry, "prefabs") != nullptr))
            place.FailField("scene", "makes a scene bundle, which holds no 'assets' or 'prefabs'");
        if (!hasScene && Find(entry, "assets") == nullptr && Find(entry, "prefabs") == nullptr)
            place.Fail("holds nothing: give 'assets', 'prefabs' or a 'scene'");
        // The file lands in StreamingAssets: one plain name, never a path out of it.
        if (bundle.file.empty() || bundle.file == "." || bundle.file == ".." ||
            bundle.file.find_first_of("/\\") != std::string::npos)
            place.FailField("file", "must be a plain file name (no folders)");
        // The manifest's bundle takes that name and file.
        if (bundle.name == "StreamingAssets")
            place.FailField("name", "is the manifest's bundle (choose another name)");
        if (Lower(bundle.file) == "streamingassets")
            place.FailField("file", "is the manifest's file (choose another name)");
        if (!names.insert(bundle.name).second)
            place.FailField("name", "is the name of another bundle");
        if (!files.insert(Lower(bundle.file)).second)
            place.FailField("file", "is the file of another bundle");
        game.assetBundles.push_back(bundle);
    }
    // Dependencies name bundles of the game, each once, never the bundle itself.
    for (const AssetBundleDescription& bundle : game.assetBundles)
    {
        const Place place("asset bundle '" + bundle.name + "'");
        std::set<std::string> seen;
        for (const std::string& dependency : bundle.dependencies)
        {
            if (names.count(dependency) == 0 || dependency == bundle.name)
                place.FailField("dependencies",
                                "names '" + dependency + "', which is not another bundle of the game" +
                                    DidYouMean(dependency, std::vector<std::string>(names.begin(), names.end())));
            if (!seen.insert(dependency).second)
                place.FailField("dependencies", "names '" + dependency + "' twice");
        }
    }
}

bool WriteAssetBundles(const GameDescription& game, const ScriptAssetTable& scripts, const fs::path& dataFolder,
                       std::string& error)
{
    if (game.assetBundles.empty())
        return true;
    const fs::path folder = dataFolder / "StreamingAssets";
    std::error_code code;
    fs::create_directories(folder, code);
    std::vector<Hash128> hashes;
    for (const AssetBundleDescription& bundle : game.assetBundles)
    {
        std::vector<ContentStreamWriter::StreamFile> files;
        dynamic_array<uint8_t> serialized(kMemTempAlloc);
        const bool encoded = bundle.sceneIndex >= 0 ? WriteSceneBundleFiles(game, bundle, scripts, files)
                                                    : WriteBundleFile(game, bundle, scripts, serialized);
        if (!encoded)
        {
            error = "cannot encode asset bundle '" + bundle.name + "'";
            return false;
        }
        if (files.empty())
            files.push_back({BundleFileName(bundle.name), std::string(serialized.begin(), serialized.end())});
        std::string hashed;
        for (const ContentStreamWriter::StreamFile& file : files)
            hashed += file.contents;
        hashes.push_back(SpookyHash128(hashed.data(), hashed.size()));
        if (!WriteBundleStream(bundle.name, bundle.file, files, bundle.compressed, folder, error))
            return false;
    }
    // The manifest travels in a bundle of its own, named after the folder.
    SerializedFileWriter file;
    WriteManifestObject(game, hashes, file);
    WriteIndexObject(kManifestBundleName, {{"assetbundlemanifest", 2, 0}}, {}, file);
    dynamic_array<uint8_t> serialized(kMemTempAlloc);
    if (!file.Write(serialized, kFileVersion, kLittleEndian))
    {
        error = "cannot encode the asset bundle manifest";
        return false;
    }
    // Uncompressed, so scripts can load it from its file as well as from its bytes.
    return WriteBundleStream(kManifestBundleName, kManifestBundleName,
                             {{BundleFileName(kManifestBundleName), std::string(serialized.begin(), serialized.end())}},
                             false, folder, error);
}
