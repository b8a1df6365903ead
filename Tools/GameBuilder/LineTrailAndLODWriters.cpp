#include "Tools/GameBuilder/LineTrailAndLODWriters.h"

#include <algorithm>
#include <cmath>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/RendererWriters.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kLineOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// The renderer fields every renderer component shares, read as a mesh renderer's.
const char* const kRendererBaseKeys[] = {"type",           "enabled",        "castShadows",
                                         "receiveShadows", "useLightProbes", "reflectionProbes",
                                         "sortingLayer",   "sortingOrder",   "materials"};

void ReadRendererBase(const json& component, const Place& place, const GameDescription& game,
                      MeshRendererDescription& renderer)
{
    json base = json::object();
    for (const char* key : kRendererBaseKeys)
        if (const json* value = Find(component, key))
            base[key] = *value;
    ReadMeshRendererComponent(base, place, renderer);
    ResolveRendererReferences(game, renderer, place);
}

void ReadUnitColour(const json& component, const char* key, const Place& place, float* rgba)
{
    const json* value = Find(component, key);
    if (value == nullptr)
        return;
    ReadNumbers(*value, key, place, rgba, 4);
    for (int i = 0; i < 4; ++i)
        if (!(rgba[i] >= 0.0f && rgba[i] <= 1.0f))
            place.FailField(key, "must be four numbers from 0 to 1");
}

void WriteColour32(ObjectDataBuilder& out, const char* name, const float* rgba, uint32_t metaFlags)
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f)) << (8 * i);
    out.Begin("ColorRGBA", name, metaFlags);
    out.Version(2);
    out.UInt("rgba", packed, kMetaInnerField);
    out.End();
}

float ReadWidth(const json& component, const char* key, const Place& place, float fallback)
{
    return ReadFloat(component, key, place, fallback, 0.0, 1e6);
}
} // namespace

void ReadLineRendererComponent(const json& component, const Place& place, const GameDescription& game,
                               LineRendererDescription& line)
{
    CheckKeys(component, place, KeyTables::kLineRenderer);
    ReadRendererBase(component, place, game, line.renderer);
    if (const json* positions = Find(component, "positions"))
    {
        if (!positions->is_array())
            place.FailField("positions", "must be an array of points, each three numbers");
        line.positions.clear();
        for (size_t i = 0; i < positions->size(); ++i)
        {
            const json& given = (*positions)[i];
            std::array<float, 3> point{};
            for (size_t k = 0; k < 3 && given.is_array() && given.size() == 3; ++k)
                point[k] = given[k].is_number() && std::isfinite(given[k].get<double>())
                               ? CheckedFloat(given[k], "positions", place)
                               : NAN;
            if (!given.is_array() || given.size() != 3 || !std::isfinite(point[0]) || !std::isfinite(point[1]) ||
                !std::isfinite(point[2]))
                place.FailField("positions", "entry #" + std::to_string(i + 1) + " must be an array of 3 numbers");
            line.positions.push_back(point);
        }
    }
    line.startWidth = ReadWidth(component, "startWidth", place, 1.0f);
    line.endWidth = ReadWidth(component, "endWidth", place, 1.0f);
    ReadUnitColour(component, "startColor", place, line.startColor);
    ReadUnitColour(component, "endColor", place, line.endColor);
    line.useWorldSpace = ReadBool(component, "useWorldSpace", place, true);
}

void ReadTrailRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                TrailRendererDescription& trail)
{
    CheckKeys(component, place, KeyTables::kTrailRenderer);
    ReadRendererBase(component, place, game, trail.renderer);
    trail.time = ReadFloat(component, "time", place, 5.0f, 0.0, 1e6);
    trail.startWidth = ReadWidth(component, "startWidth", place, 1.0f);
    trail.endWidth = ReadWidth(component, "endWidth", place, 1.0f);
    if (const json* colors = Find(component, "colors"))
    {
        if (!colors->is_array() || colors->size() != 5)
            place.FailField("colors", "must be an array of five colours, each four numbers from 0 to 1");
        for (size_t i = 0; i < 5; ++i)
        {
            const json& given = (*colors)[i];
            bool valid = given.is_array() && given.size() == 4;
            for (size_t k = 0; valid && k < 4; ++k)
            {
                valid = given[k].is_number() && given[k].get<double>() >= 0.0 && given[k].get<double>() <= 1.0;
                if (valid)
                    trail.colors[i][k] = given[k].get<float>();
            }
            if (!valid)
                place.FailField("colors", "entry #" + std::to_string(i + 1) + " must be four numbers from 0 to 1");
        }
    }
    trail.minVertexDistance = ReadFloat(component, "minVertexDistance", place, 0.1f, 0.0, 1e6);
    trail.autodestruct = ReadBool(component, "autodestruct", place, false);
}

void ReadLODGroupComponent(const json& component, const Place& place, LODGroupDescription& group)
{
    CheckKeys(component, place, KeyTables::kLODGroup);
    group.enabled = ReadBool(component, "enabled", place, true);
    if (const json* point = Find(component, "localReferencePoint"))
        ReadNumbers(*point, "localReferencePoint", place, group.localReferencePoint, 3);
    group.size = ReadFloat(component, "size", place, 1.0f, 0.0, 1e6);
    const json* lods = Find(component, "lods");
    if (lods == nullptr)
        return;
    if (!lods->is_array())
        place.FailField("lods", "must be an array of levels");
    float previous = 1.0f;
    for (size_t i = 0; i < lods->size(); ++i)
    {
        const json& level = (*lods)[i];
        const Place levelPlace = place.Inside("level #" + std::to_string(i + 1));
        RequireObject(level, place, "'lods' entry #" + std::to_string(i + 1));
        CheckKeys(level, levelPlace, KeyTables::kLOD);
        LODLevelDescription& out = group.lods.emplace_back();
        out.screenRelativeHeight = ReadFloat(level, "screenRelativeHeight", levelPlace, 0.0f, 0.0, 1.0);
        if (out.screenRelativeHeight > previous)
            levelPlace.FailField("screenRelativeHeight",
                                 "must not be above the previous level's (" + std::to_string(previous) + ")");
        previous = out.screenRelativeHeight;
        const std::string fade = ReadString(level, "fadeMode", levelPlace, false);
        const std::vector<std::string> fades = {"none", "percentage", "crossFade"};
        const auto found = std::find(fades.begin(), fades.end(), fade.empty() ? "none" : fade);
        if (found == fades.end())
            levelPlace.FailField("fadeMode", "is '" + fade + "', not one of 'none', 'percentage', 'crossFade'" +
                                                 DidYouMean(fade, fades));
        out.fadeMode = int32_t(found - fades.begin());
        out.fadeTransitionWidth = ReadFloat(level, "fadeTransitionWidth", levelPlace, 0.0f, 0.0, 1.0);
        if (const json* renderers = Find(level, "renderers"))
        {
            if (!renderers->is_array())
                levelPlace.FailField("renderers", "must be an array of game object names");
            for (const json& name : *renderers)
            {
                if (!name.is_string() || name.get<std::string>().empty())
                    levelPlace.FailField("renderers", "entry #" + std::to_string(out.renderers.size() + 1) +
                                                          " must be a game object's name");
                out.renderers.push_back(name.get<std::string>());
            }
        }
    }
}

bool HasLODRenderer(const SceneDescription& scene, size_t object)
{
    const GameObjectDescription& o = scene.objects[object];
    return o.hasMeshRenderer || !o.skinnedMeshRenderers.empty() || !o.spriteRenderers.empty() || o.hasLineRenderer ||
           o.hasTrailRenderer || o.hasBillboardRenderer;
}

void CheckLODGroupRenderers(const SceneDescription& scene, const Place& scenePlace)
{
    std::vector<std::string> withRenderers;
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (HasLODRenderer(scene, i))
            withRenderers.push_back(scene.objects[i].name);
    for (const GameObjectDescription& object : scene.objects)
    {
        if (!object.hasLODGroup)
            continue;
        const Place place = scenePlace.Inside("object '" + object.name + "'").Inside("component LODGroup");
        for (size_t level = 0; level < object.lodGroup.lods.size(); ++level)
        {
            const Place levelPlace = place.Inside("level #" + std::to_string(level + 1));
            const std::vector<std::string>& names = object.lodGroup.lods[level].renderers;
            for (size_t entry = 0; entry < names.size(); ++entry)
            {
                if (std::find(withRenderers.begin(), withRenderers.end(), names[entry]) == withRenderers.end())
                    levelPlace.FailField("renderers", "entry #" + std::to_string(entry + 1) + " names '" +
                                                          names[entry] +
                                                          "', which is no game object of the scene with a renderer" +
                                                          DidYouMean(names[entry], withRenderers));
            }
        }
    }
}

void WriteLineRendererComponent(const LineRendererDescription& line, const std::vector<int32_t>& materialFileIndices,
                                int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteRendererBaseFields(line.renderer, materialFileIndices, gameObjectPathID, out);
    out.Array(
        "vector", "m_Positions", line.positions.size(),
        [&](size_t i) {
            const float zero[3] = {0, 0, 0};
            out.Vector3("data", i == ObjectDataBuilder::kDescribeElement ? zero : line.positions[i].data());
        },
        kMetaStoredHint);
    out.Begin("LineParameters", "m_Parameters", kMetaStoredHint);
    out.Float("startWidth", line.startWidth, kMetaStoredHint);
    out.Float("endWidth", line.endWidth, kMetaStoredHint);
    WriteColour32(out, "m_StartColor", line.startColor, kMetaStoredHint);
    WriteColour32(out, "m_EndColor", line.endColor, kMetaStoredHint);
    out.End();
    out.Bool("m_UseWorldSpace", line.useWorldSpace);
}

void WriteTrailRendererComponent(const TrailRendererDescription& trail, const std::vector<int32_t>& materialFileIndices,
                                 int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    static const char* const kColorNames[] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    WriteRendererBaseFields(trail.renderer, materialFileIndices, gameObjectPathID, out);
    out.Float("m_Time", trail.time, kMetaStoredHint);
    out.Float("m_StartWidth", trail.startWidth, kMetaStoredHint);
    out.Float("m_EndWidth", trail.endWidth, kMetaStoredHint);
    out.Begin("Gradient", "m_Colors", kMetaStoredHint);
    for (int i = 0; i < 5; ++i)
        WriteColour32(out, kColorNames[i], trail.colors[i], 0);
    out.End();
    out.Float("m_MinVertexDistance", trail.minVertexDistance);
    out.Bool("m_Autodestruct", trail.autodestruct);
}

void WriteLODGroupComponent(const LODGroupDescription& group, const std::vector<std::vector<int64_t>>& rendererPathIDs,
                            int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kLineOwnerLinkFlags);
    out.Vector3("m_LocalReferencePoint", group.localReferencePoint);
    out.Float("m_Size", group.size);
    out.Array("vector", "m_LODs", group.lods.size(), [&](size_t i) {
        const bool describe = i == ObjectDataBuilder::kDescribeElement;
        const LODLevelDescription empty;
        const LODLevelDescription& level = describe ? empty : group.lods[i];
        const std::vector<int64_t> none;
        const std::vector<int64_t>& renderers = describe ? none : rendererPathIDs[i];
        out.Begin("LOD", "data");
        out.Float("screenRelativeHeight", level.screenRelativeHeight);
        out.Int("fadeMode", level.fadeMode);
        out.Float("fadeTransitionWidth", level.fadeTransitionWidth);
        out.Array("vector", "renderers", renderers.size(), [&](size_t r) {
            out.Begin("LODRenderer", "data");
            out.PPtr("Renderer", "renderer", 0, r == ObjectDataBuilder::kDescribeElement ? 0 : renderers[r]);
            out.End();
        });
        out.End();
    });
    out.Bool("m_Enabled", group.enabled, kMetaInnerField);
    out.Align();
}
