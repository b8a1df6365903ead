/*
 * Writes the text assets and the resource manager that maps resource paths to objects. Both take
 * their path IDs from the functions of ResourceAssetKinds, so a container entry points at the ID
 * under which its text asset is stored. Those functions depend on the list sizes, so the
 * description must not change between the two writes.
 */
#include "Tools/GameBuilder/ResourceWriter.h"

#include <map>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The text's meta flags in a text asset's stored layout.
constexpr uint32_t kScriptTextFlags = 0x4000001;

// The resource path's last part.
std::string TextAssetName(const TextAssetDescription& asset)
{
    // "Folder/Sub/Name" gives "Name"; a path without a slash is its own name.
    const size_t slash = asset.path.rfind('/');
    return slash == std::string::npos ? asset.path : asset.path.substr(slash + 1);
}
} // namespace

const char* const kResourcesFileName = "resources.assets";

void WriteResourceManager(const GameDescription& game, int32_t resourcesFileIndex,
                          const std::vector<NetworkPrefab>& networkPrefabs, ObjectDataBuilder& out)
{
    // The player keeps the container sorted by path; the reader refused paths that clash.
    std::map<std::string, int64_t> container;
    // The map sorts by the lower-case key, and emplace keeps the first entry if a key comes twice,
    // so an asset wins over a network prefab of the same name.
    for (const ResourceAssetKind& kind : ResourceAssetKinds())
    {
        const std::vector<std::string> paths = kind.paths(game);
        for (size_t i = 0; i < paths.size(); ++i)
            container.emplace(StringToLower(paths[i]), kind.pathID(game, i));
    }
    for (const NetworkPrefab& prefab : networkPrefabs)
        container.emplace(StringToLower(prefab.name), prefab.pathID);
    // The callback ignores the index's value and steps this iterator instead, so it relies on
    // being called once per element in order. The kDescribeElement call writes placeholder values
    // and leaves the iterator alone; with an empty container there would be no entry to read.
    auto entry = container.begin();
    out.Array("map", "m_Container", container.size(), [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        out.Begin("pair", "data");
        out.String("first", described ? std::string() : entry->first);
        out.PPtr("Object", "second", described ? 0 : resourcesFileIndex, described ? 0 : entry->second);
        out.End();
        if (!described)
            ++entry;
    });
    out.Array("vector", "m_DependentAssets", 0, [&](size_t) {
        out.Begin("ResourceManager_Dependency", "data");
        out.PPtr("Object", "m_Object", 0, 0);
        out.Array("vector", "m_Dependencies", 0, [&](size_t) { out.PPtr("Object", "data", 0, 0); });
        out.End();
    });
}

void WriteTextAssetFields(const std::string& name, const std::string& text, const std::string& pathName,
                          ObjectDataBuilder& out)
{
    out.String("m_Name", name, kMetaInnerField);
    out.String("m_Script", text, kScriptTextFlags);
    out.String("m_PathName", pathName, kMetaInnerField);
}

void WriteTextAssets(const GameDescription& game, SerializedFileWriter& file)
{
    // Each asset gets a builder of its own, and its list index decides its path ID.
    for (size_t i = 0; i < game.textAssets.size(); ++i)
    {
        const TextAssetDescription& asset = game.textAssets[i];
        ObjectDataBuilder out("TextAsset");
        WriteTextAssetFields(TextAssetName(asset), asset.text, asset.file, out);
        AddBuiltObject(file, TextAssetPathID(game, i), kClassIDTextAsset, out, kClassIDTextAsset);
    }
}
