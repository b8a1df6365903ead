#include "Tools/GameBuilder/LightmapWriters.h"

#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
int32_t FindLightmapTexture(const json& map, const char* key, const Place& place,
                            const std::vector<std::string>& texturePaths, bool required)
{
    const std::string name = ReadString(map, key, place, required);
    if (name.empty())
        return -1;
    for (size_t i = 0; i < texturePaths.size(); ++i)
        if (StringToLower(texturePaths[i]) == StringToLower(name))
            return int32_t(i);
    place.FailField(key, "names '" + name + "', which is not a texture of the game" + DidYouMean(name, texturePaths));
}
} // namespace

void ReadSceneLightmaps(const json& given, const Place& scenePlace, const std::vector<std::string>& texturePaths,
                        SceneLightmapsDescription& lightmaps)
{
    const Place place = scenePlace.Inside("lightmaps");
    RequireObject(given, place, "'lightmaps'");
    CheckKeys(given, place, KeyTables::kLightmaps);
    lightmaps.mode = ReadNamedChoice(given, "mode", place, 0, {{"single", 0}, {"combined", 1}, {"separate", 2}});
    const json* maps = Find(given, "maps");
    if (maps == nullptr || !maps->is_array())
        place.FailField("maps", "must be an array of lightmaps");
    if (maps->size() > 254)
        place.FailField("maps", "holds " + std::to_string(maps->size()) + " lightmaps; a scene has 254 at most");
    for (const json& map : *maps)
    {
        const Place mapPlace = place.Inside("lightmap #" + std::to_string(lightmaps.maps.size() + 1));
        RequireObject(map, mapPlace, "every entry of 'maps'");
        CheckKeys(map, mapPlace, KeyTables::kLightmap);
        LightmapMapDescription description;
        description.lightmapTexture = FindLightmapTexture(map, "lightmap", mapPlace, texturePaths, true);
        description.indirectTexture = FindLightmapTexture(map, "indirect", mapPlace, texturePaths, false);
        lightmaps.maps.push_back(description);
    }
}

void WriteLightmapSettings(const SceneLightmapsDescription& lightmaps, int64_t probesPathID, int32_t textureFile,
                           const std::vector<int64_t>& texturePathIDs, ObjectDataBuilder& out)
{
    const auto textureReference = [&](int32_t index, const char* name) {
        if (index < 0 || textureFile == 0)
            out.PPtr("Texture2D", name, 0, 0);
        else
            out.PPtr("Texture2D", name, textureFile, texturePathIDs[size_t(index)]);
    };
    out.Version(5);
    // The realtime-GI mapping: empty (no realtime GI is baked for a described game).
    out.Begin("GISceneMapping", "m_GISceneMapping");
    out.Array("vector", "m_Renderers", 0, [&](size_t) {
        static const char* const kXYZW[4] = {"x", "y", "z", "w"};
        static const float kZero[4] = {};
        out.Begin("GIRendererInformation", "data");
        out.PPtr("Object", "renderer", 0, 0);
        out.Floats("Vector4f", "dynamicLightmapSTInSystem", kXYZW, kZero, 4);
        out.Int("systemId", 0);
        out.Hash128Zero("instanceHash");
        out.End();
    });
    out.Array("vector", "m_Systems", 0, [&](size_t) {
        out.Begin("GISystemInformation", "data");
        out.UInt("rendererIndex", 0);
        out.UInt("rendererSize", 0);
        out.Int("atlasIndex", 0);
        out.Int("atlasOffsetX", 0);
        out.Int("atlasOffsetY", 0);
        out.Hash128Zero("inputSystemHash");
        out.Hash128Zero("radiositySystemHash");
        out.End();
    });
    out.Array("vector", "m_SystemAtlases", 0, [&](size_t) {
        out.Begin("GISystemAtlasInformation", "data");
        out.Int("atlasSize", 0);
        out.Hash128Zero("atlasHash");
        out.Int("firstSystemId", 0);
        out.End();
    });
    out.Array("vector", "m_TerrainChunks", 0, [&](size_t) {
        out.Begin("GITerrainChunksInformation", "data");
        out.Int("firstSystemId", 0);
        out.Int("numChunksInX", 0);
        out.Int("numChunksInY", 0);
        out.End();
    });
    out.End();
    out.PPtr("LightProbes", "m_LightProbes", 0, probesPathID);
    out.Array("vector", "m_Lightmaps", lightmaps.maps.size(), [&](size_t i) {
        static const LightmapMapDescription kDescribed;
        const LightmapMapDescription& map = i == ObjectDataBuilder::kDescribeElement ? kDescribed : lightmaps.maps[i];
        out.Begin("LightmapData", "data");
        textureReference(map.lightmapTexture, "m_Lightmap");
        textureReference(map.indirectTexture, "m_IndirectLightmap");
        out.End();
    });
    out.Int("m_LightmapsMode", lightmaps.mode);
    out.Align();
    out.Begin("GISettings", "m_GISettings");
    out.Version(2);
    out.Float("m_BounceScale", 1.0f);
    out.Float("m_IndirectOutputScale", 1.0f);
    out.Float("m_AlbedoBoost", 1.0f);
    out.Float("m_TemporalCoherenceThreshold", 1.0f);
    out.UInt("m_EnvironmentLightingMode", 0);
    out.Bool("m_EnableBakedLightmaps", true);
    out.Bool("m_EnableRealtimeLightmaps", true);
    out.Align();
    out.End();
    out.Int("m_RuntimeCPUUsage", 25);
}
