/*
 * Counts path IDs on from the end of the tree winds, two per earlier material plus one per output.
 * A material with three outputs moves the next one on by 5; the count stops at the last material.
 */
#include "Tools/GameBuilder/ProceduralMaterialPathIDs.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/TreeWindAssets.h"

int64_t ProceduralMaterialFirstPathID(const GameDescription& game, size_t index)
{
    int64_t pathID = TreeWindAssetPathID(game, game.treeWinds.size());
    for (size_t i = 0; i < index && i < game.proceduralMaterials.size(); ++i)
        pathID += 2 + int64_t(game.proceduralMaterials[i].outputs.size());
    return pathID;
}

int64_t ProceduralMaterialAssetPathID(const GameDescription& game, size_t index)
{
    return ProceduralMaterialFirstPathID(game, index) + 1;
}

int64_t ProceduralAssetsEndPathID(const GameDescription& game)
{
    return ProceduralMaterialFirstPathID(game, game.proceduralMaterials.size());
}
