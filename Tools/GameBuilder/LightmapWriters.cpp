/*
 * Turns a scene's lightmap description into a SceneLightmapsDescription, and later writes the
 * lightmap settings from that record. Reading resolves each texture name to an index into the
 * game's texture list; writing uses the same index to pick a path ID, so texturePaths and
 * texturePathIDs must hold the same textures in the same order. The sequence of builder calls is
 * itself the stored layout, so fields, versions and alignment have to keep their places.
 */
#include "Tools/GameBuilder/LightmapWriters.h"
#include <iterator>
#include "Tools/GameBuilder/RealtimeGIWriters.h"

#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
// Compares lower-cased names and returns the first match: with the paths "Art/Wall" and
// "Art/Baked", the name "art/baked" gives 1. An empty name gives -1, which the writer turns into
// an empty reference. No return follows the last statement, so the function relies on FailField
// not coming back.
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
    // There is no default for the array: leaving it out is a fault, while an empty one passes and
    // yields no lightmaps.
    const json* maps = Find(given, "maps");
    if (maps == nullptr || !maps->is_array())
        place.FailField("maps", "must be an array of lightmaps");
    if (maps->size() > 254)
        place.FailField("maps", "holds " + std::to_string(maps->size()) + " lightmaps; a scene has 254 at most");
    for (const json& map : *maps)
    {
        // An entry is appended only after it has been read in full, so the current size plus one
        // is its number counted from 1.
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
                           const std::vector<int64_t>& texturePathIDs, ObjectDataBuilder& out,
                           const SceneRealtimeGIDescription* gi, const std::vector<int64_t>& giRendererPathIDs,
                           const std::vector<GISceneMappingExtraEntry>& mappedTerrains)
{
    // The test comes before the lookup because an index of -1 must never reach texturePathIDs; a
    // textureFile of 0 empties every reference, whatever its index.
    const auto textureReference = [&](int32_t index, const char* name) {
        if (index < 0 || textureFile == 0)
            out.PPtr("Texture2D", name, 0, 0);
        else
            out.PPtr("Texture2D", name, textureFile, texturePathIDs[size_t(index)]);
    };
    out.Version(5);
    WriteGISceneMapping(gi, giRendererPathIDs, mappedTerrains, out);
    out.PPtr("LightProbes", "m_LightProbes", 0, probesPathID);
    out.Array("vector", "m_Lightmaps", lightmaps.maps.size(), [&](size_t i) {
        // kDescribeElement asks for the element's layout and is no position in maps, so a default
        // record stands in; its -1 indices give empty references.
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
    // Without realtime GI the fields are still written, with fixed defaults, so the layout does
    // not depend on gi.
    out.Float("m_BounceScale", gi != nullptr ? gi->bounceScale : 1.0f);
    out.Float("m_IndirectOutputScale", gi != nullptr ? gi->indirectScale : 1.0f);
    out.Float("m_AlbedoBoost", 1.0f);
    out.Float("m_TemporalCoherenceThreshold", 1.0f);
    out.UInt("m_EnvironmentLightingMode", 0);
    out.Bool("m_EnableBakedLightmaps", true);
    out.Bool("m_EnableRealtimeLightmaps", true);
    out.Align();
    out.End();
    out.Int("m_RuntimeCPUUsage", gi != nullptr ? gi->cpuUsage : 25);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
constexpr KeyInfo kLightmapsList[] = {
    {"mode", "one of \"single\", \"combined\", \"separate\"", "how lightmaps are used"},
    {"maps", "array", "the lightmaps"},
};
constexpr KeyInfo kLightmapList[] = {
    {"lightmap", "string", "the lightmap texture's resource path"},
    {"indirect", "string", "the indirect lightmap texture's resource path"},
};
} // namespace
const KeyTable KeyTables::kLightmaps = {"lightmaps", "a scene's \"lightmaps\"", kLightmapsList,
                                        std::size(kLightmapsList)};
const KeyTable KeyTables::kLightmap = {"lightmap", "an entry of \"maps\"", kLightmapList, std::size(kLightmapList)};
