// A terrain asset with hills, splat layers, trees and a detail patch, written streamed in both
// byte orders and for the type-tree reader, prefixed with the terrain target's mode byte (bit 2
// also once: the edit is a delayed one).
#include "Tests/Fuzz/Seeds/TerrainSeeds.h"
#include <cmath>
#include <vector>
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Fuzz/Seeds/StoredObjectSeeds.h"

void WriteTerrainSeeds(TerrainSeedEmitter emit)
{
    TerrainData& data = ProducedForSeed<TerrainData>();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(65);
    heightmap.SetSize(Vector3f(64, 20, 64));
    std::vector<float> hills(65 * 65);
    for (size_t i = 0; i < hills.size(); ++i)
        hills[i] = 0.5f + 0.3f * std::sin(float(i % 65) * 0.4f) * std::cos(float(i / 65) * 0.3f);
    heightmap.SetHeights(0, 0, 65, 65, hills.data(), false);
    // Small splat maps: the target passes over inputs whose maps would take long to build.
    data.GetSplatDatabase().SetAlphamapResolution(16);
    data.GetSplatDatabase().SetBaseMapResolution(32);
    data.GetSplatDatabase().GetSplatPrototypes().resize(5);
    data.GetSplatDatabase().GetAlphaTextures().resize(2);
    data.GetTreeDatabase().GetTreePrototypes().resize(1);
    data.GetTreeDatabase().GetInstances().resize(3);
    data.GetDetailDatabase().GetDetailPrototypes().resize(1);
    data.GetDetailDatabase().SetDetailResolution(16, 8);
    const struct
    {
        uint8_t mode;
        const char* name;
        bool swapped;
    } seeds[] = {{0, "hills-le", false}, {1, "hills-be", true}, {2, "hills-tree", false}, {4, "hills-delayed", false}};
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> input =
            seed.swapped ? StoredObjectSeed<true>(data, seed.mode) : StoredObjectSeed<false>(data, seed.mode);
        emit("TerrainDataFuzzer", seed.name, input.data(), input.size());
    }
    DestroySingleObject(&data);
}
