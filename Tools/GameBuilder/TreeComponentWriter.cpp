/*
 * Turns a tree's "windAsset" path into an index into the game's tree winds, and later turns that
 * index into a stored reference. Reading looks the path up at once, so the game's tree winds must
 * be in place before any Tree component is read. The index -1 stands for no wind asset from
 * reading through to writing.
 */
#include "Tools/GameBuilder/TreeComponentWriter.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/TreeWindAssets.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kTreeOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Holds nothing, because the one result is an index that ReadTreeComponent returns, not a field to
// store.
struct TreeComponentFields
{
};
constexpr FieldTable kTreeComponentFields(
    "Tree component", "\"type\": \"Tree\"",
    {
        OwnField<TreeComponentFields>("type", "string", "\"Tree\""),
        OwnField<TreeComponentFields>("windAsset", "string", "the resource path of one of \"treeWinds\""),
    });
} // namespace

const KeyTable KeyTables::kTreeComponent = kTreeComponentFields.Keys();

int ReadTreeComponent(const json& component, const Place& place, const GameDescription& game)
{
    TreeComponentFields fields;
    int wind = -1;
    ReadFields(component, place, kTreeComponentFields, fields, [&](const std::string& key) {
        if (key != "windAsset")
            return;
        // An absent or null key leaves the index at -1, which is no fault.
        const json* given = Find(component, "windAsset");
        if (given == nullptr || given->is_null())
            return;
        const std::string path = ReadString(component, "windAsset", place, false);
        wind = FindTreeWindIndex(game, path);
        if (wind < 0)
        {
            // The known paths are gathered only once the lookup has failed, to suggest a near
            // match.
            std::vector<std::string> paths;
            for (const TreeWindAssetDescription& known : game.treeWinds)
                paths.push_back(known.path);
            place.FailField("windAsset", "names '" + path + "', which is not the path of one of the game's tree winds" +
                                             DidYouMean(path, paths));
        }
    });
    return wind;
}

void WriteTreeComponent(const GameDescription& game, int treeWind, int32_t resourcesFileIndex, int64_t gameObjectPathID,
                        ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kTreeOwnerLinkFlags);
    // Without a wind the reference is file 0, path ID 0, the null reference.
    if (treeWind < 0)
        out.PPtr("SpeedTreeWindAsset", "m_SpeedTreeWindAsset", 0, 0);
    else
        out.PPtr("SpeedTreeWindAsset", "m_SpeedTreeWindAsset", resourcesFileIndex,
                 TreeWindAssetPathID(game, size_t(treeWind)));
}
