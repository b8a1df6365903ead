/*
 * Lists the root objects of the network prefab scene with their path IDs and name-made GUIDs, and
 * checks that each name can serve as a unique key. The check builds the same list with a path ID
 * base of 0, since it reads the names alone.
 */
#include "Tools/GameBuilder/NetworkPrefabAssets.h"

#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

namespace
{
// Four 32-bit FNV-1a hashes of the name, each from its own basis: a fixed GUID per name.
std::array<uint32_t, 4> GUIDOfName(const std::string& name)
{
    std::array<uint32_t, 4> guid = {2166136261u, 84696351u, 3735928559u, 2654435769u};
    // Each character goes through uint8_t first, so bytes above 127 hash alike whether char is
    // signed or not.
    for (uint32_t& word : guid)
        for (const char c : name)
            word = (word ^ uint32_t(uint8_t(c))) * 16777619u;
    return guid;
}
} // namespace

std::vector<NetworkPrefab> NetworkPrefabs(const GameDescription& game, int64_t firstPathID)
{
    std::vector<NetworkPrefab> prefabs;
    if (!game.hasNetworkPrefabs)
        return prefabs;
    for (size_t i = 0; i < game.networkPrefabs.objects.size(); ++i)
    {
        const GameObjectDescription& object = game.networkPrefabs.objects[i];
        // Children are left out of the list but still counted in i: a root at index 3 gets
        // firstPathID + 6.
        if (object.parent < 0)
            prefabs.push_back({object.name, firstPathID + 2 * int64_t(i), GUIDOfName(object.name)});
    }
    return prefabs;
}

void CheckNetworkPrefabNames(const GameDescription& game, const DescriptionReading::Place& place)
{
    std::vector<std::string> taken;
    for (const ResourceAssetKind& kind : ResourceAssetKinds())
        for (const std::string& path : kind.paths(game))
            taken.push_back(StringToLower(path));
    for (const NetworkPrefab& prefab : NetworkPrefabs(game, 0))
    {
        const std::string key = StringToLower(prefab.name);
        if (key.empty())
            place.FailField("networkPrefabs", "has a root object without a name, which Resources.Load cannot find");
        for (const std::string& other : taken)
            if (other == key)
                place.FailField("networkPrefabs",
                                "has the prefab '" + prefab.name +
                                    "', whose name another prefab or resource of the game has already");
        // Added after its own comparison, so a prefab clashes with earlier names and not with
        // itself.
        taken.push_back(key);
    }
}
