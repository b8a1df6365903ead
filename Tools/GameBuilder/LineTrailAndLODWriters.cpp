/*
 * Reads line renderer, trail renderer and LOD group components into their records, checks the
 * records and writes their stored layouts. Field tables drive the reading: plain members are
 * filled from the table, while colours, points, materials and levels go through a callback in each
 * reader. An LOD group's renderer names are only collected while reading; CheckLODGroupRenderers
 * tests them once the scene's objects are known, and the writer then takes path IDs instead of
 * names. In the writers the order of the builder calls is the stored layout and must not be
 * changed.
 */
#include "Tools/GameBuilder/LineTrailAndLODWriters.h"
#include <iterator>

#include <algorithm>
#include <cmath>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/RendererWriters.h"

using namespace DescriptionReading;

namespace
{
// Marks the m_GameObject reference that WriteLODGroupComponent writes itself; the line and trail
// writers hand their object's path ID to WriteRendererBaseFields instead.
constexpr uint32_t kLineOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

using LineRecord = LineRendererDescription;
using TrailRecord = TrailRendererDescription;
using LODGroupRecord = LODGroupDescription;

// MemberField entries name the record member to fill and, for numbers, the accepted range.
// OwnField entries name no member, so a new one also needs a branch in the reader's callback. The
// sorting layer has to stay ahead of the materials, because reading the materials also resolves
// the layer.
constexpr FieldTable kLineRendererFields(
    "LineRenderer component", "\"type\": \"LineRenderer\"",
    {
        OwnField<LineRecord>("type", "string", "\"LineRenderer\""),
        kRendererEnabled<LineRecord>,
        kRendererCastShadows<LineRecord>,
        kRendererReceiveShadows<LineRecord>,
        kRendererUseLightProbes<LineRecord>,
        kRendererReflectionProbes<LineRecord>,
        kRendererSortingLayer<LineRecord>,
        kRendererSortingOrder<LineRecord>,
        kRendererMaterials<LineRecord>,
        OwnField<LineRecord>("positions", "array of [x, y, z]", "the line's points"),
        MemberField("startWidth", "number", "width at the start", &LineRecord::startWidth, 0, 1e6),
        MemberField("endWidth", "number", "width at the end", &LineRecord::endWidth, 0, 1e6),
        OwnField<LineRecord>("startColor", "[r, g, b, a]", "colour at the start"),
        OwnField<LineRecord>("endColor", "[r, g, b, a]", "colour at the end"),
        MemberField("useWorldSpace", "boolean", "points are in world space", &LineRecord::useWorldSpace),
    });

// The same order rule holds here as for lines: sorting layer before materials. "colors" is an
// OwnField because its five nested colours need checks of their own.
constexpr FieldTable kTrailRendererFields(
    "TrailRenderer component", "\"type\": \"TrailRenderer\"",
    {
        OwnField<TrailRecord>("type", "string", "\"TrailRenderer\""),
        kRendererEnabled<TrailRecord>,
        kRendererCastShadows<TrailRecord>,
        kRendererReceiveShadows<TrailRecord>,
        kRendererUseLightProbes<TrailRecord>,
        kRendererReflectionProbes<TrailRecord>,
        kRendererSortingLayer<TrailRecord>,
        kRendererSortingOrder<TrailRecord>,
        kRendererMaterials<TrailRecord>,
        MemberField("time", "number", "seconds a point lives", &TrailRecord::time, 0, 1e6),
        MemberField("startWidth", "number", "width at the head", &TrailRecord::startWidth, 0, 1e6),
        MemberField("endWidth", "number", "width at the tail", &TrailRecord::endWidth, 0, 1e6),
        OwnField<TrailRecord>("colors", "array of [r, g, b, a]", "colours along the trail"),
        MemberField("minVertexDistance", "number", "distance between points", &TrailRecord::minVertexDistance, 0, 1e6),
        MemberField("autodestruct", "boolean", "destroy the object once the trail is gone", &TrailRecord::autodestruct),
    });

// Only "lods" needs the callback's work here, since the levels are nested objects with their own
// keys, checked against KeyTables::kLOD.
constexpr FieldTable kLODGroupFields(
    "LODGroup component", "\"type\": \"LODGroup\"",
    {
        OwnField<LODGroupRecord>("type", "string", "\"LODGroup\""),
        MemberField("enabled", "boolean", "starts enabled", &LODGroupRecord::enabled),
        MemberField("localReferencePoint", "[x, y, z]", "centre of the group", &LODGroupRecord::localReferencePoint),
        MemberField("size", "number", "size of the group", &LODGroupRecord::size, 0, 1e6),
        OwnField<LODGroupRecord>("lods", "array", "the levels of detail"),
    });

// A line's or trail's "materials", resolved with its sorting layer (read before them) against the
// game's.
void ReadMaterialsAndSortingLayer(const json& component, const Place& place, const GameDescription& game,
                                  RendererDescription& renderer)
{
    // The names must be in renderer.materials before the resolving call, which works on the
    // renderer as a whole.
    ReadMaterialNames(component, place, renderer.materials);
    ResolveRendererReferences(game, renderer, place);
}

// The i-th entry of "lods" into out; returns its screen height, which bounds the next level's.
float ReadLODLevel(const json& level, const Place& place, size_t i, float previous, LODLevelDescription& out)
{
    const Place levelPlace = place.Inside("level #" + std::to_string(i + 1));
    RequireObject(level, place, "'lods' entry #" + std::to_string(i + 1));
    CheckKeys(level, levelPlace, KeyTables::kLOD);
    out.screenRelativeHeight = ReadFloat(level, "screenRelativeHeight", levelPlace, 0.0f, 0.0, 1.0);
    // Heights may stay equal or fall from level to level, but not rise: 0.6 then 0.3 passes, 0.3
    // then 0.5 is a fault. A level that leaves its height out reads as 0, so each level after it
    // must be 0 too.
    if (out.screenRelativeHeight > previous)
        levelPlace.FailField("screenRelativeHeight",
                             "must not be above the previous level's (" + std::to_string(previous) + ")");
    const std::string fade = ReadString(level, "fadeMode", levelPlace, false);
    // The position in this list is the stored number, so "crossFade" becomes 2; reordering the
    // names would change what is written. An empty or absent name counts as "none".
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
            // Only the form of a name is checked here. Whether it belongs to an object with a
            // renderer is left to CheckLODGroupRenderers, as that object may come later in the
            // scene.
            if (!name.is_string() || name.get<std::string>().empty())
                levelPlace.FailField("renderers", "entry #" + std::to_string(out.renderers.size() + 1) +
                                                      " must be a game object's name");
            out.renderers.push_back(name.get<std::string>());
        }
    }
    return out.screenRelativeHeight;
}

// An absent key leaves rgba as it was, so the record's default colour stands.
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

// Packs four channels into one 32-bit number, the first in the lowest byte. For example {1, 0.5,
// 0, 1} gives 255, 128 (127.5 rounded away from zero), 0 and 255, packed as 0xFF0080FF. Clamping
// comes first so that no channel can exceed 255 and spill into the next byte.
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

} // namespace

// These key tables are derived from the field tables, so a field added above is listed here
// without a second edit.
const KeyTable KeyTables::kLineRenderer = kLineRendererFields.Keys();
const KeyTable KeyTables::kTrailRenderer = kTrailRendererFields.Keys();
const KeyTable KeyTables::kLODGroup = kLODGroupFields.Keys();

// The callback takes the fields the table cannot fill by itself. Its last branch looks up
// "positions" directly, so another OwnField needs its branch placed before that one.
void ReadLineRendererComponent(const json& component, const Place& place, const GameDescription& game,
                               LineRendererDescription& line)
{
    ReadFields(component, place, kLineRendererFields, line, [&](const std::string& key) {
        if (key == "materials")
            ReadMaterialsAndSortingLayer(component, place, game, line);
        else if (key == "startColor")
            ReadUnitColour(component, "startColor", place, line.startColor);
        else if (key == "endColor")
            ReadUnitColour(component, "endColor", place, line.endColor);
        else if (const json* positions = Find(component, "positions"))
        {
            if (!positions->is_array())
                place.FailField("positions", "must be an array of points, each three numbers");
            // The record starts with two default points, which must go before the given ones are
            // added. An absent key keeps those two, while an empty array leaves a line with no
            // points.
            line.positions.clear();
            for (size_t i = 0; i < positions->size(); ++i)
            {
                const json& given = (*positions)[i];
                std::array<float, 3> point{};
                // The shape test sits in the loop condition, so an entry that is not an array of
                // three is never indexed. A coordinate that is not a finite number becomes NAN,
                // which lets the single check below report both kinds of bad entry with the same
                // message.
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
    });
}

void ReadTrailRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                TrailRendererDescription& trail)
{
    ReadFields(component, place, kTrailRendererFields, trail, [&](const std::string& key) {
        if (key == "materials")
            ReadMaterialsAndSortingLayer(component, place, game, trail);
        else if (const json* colors = Find(component, "colors"))
        {
            // The stored trail has exactly five colours, so a shorter or longer list is refused,
            // not padded or cut. Without the key the defaults stay: opaque white four times, then
            // white with alpha 0.
            if (!colors->is_array() || colors->size() != 5)
                place.FailField("colors", "must be an array of five colours, each four numbers from 0 to 1");
            for (size_t i = 0; i < 5; ++i)
            {
                const json& given = (*colors)[i];
                bool valid = given.is_array() && given.size() == 4;
                // The loop stops at the first bad channel, and the range is tested on the double
                // before it is narrowed to float. Channels already copied into trail do not
                // matter, since the fault follows at once.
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
    });
}

void ReadLODGroupComponent(const json& component, const Place& place, LODGroupDescription& group)
{
    ReadFields(component, place, kLODGroupFields, group, [&](const std::string&) {
        const json* lods = Find(component, "lods");
        if (lods == nullptr)
            return;
        if (!lods->is_array())
            place.FailField("lods", "must be an array of levels");
        // Starting at 1, the top of the accepted range, leaves the first level unrestricted. Each
        // call returns its own height as the bound for the next, so the levels must be read in
        // order. The reference from emplace_back is used only during that call, before the vector
        // can grow again.
        float previous = 1.0f;
        for (size_t i = 0; i < lods->size(); ++i)
            previous = ReadLODLevel((*lods)[i], place, i, previous, group.lods.emplace_back());
    });
}

// True when the object carries at least one component of a kind listed in kRendererKinds; object
// must be a valid index into scene.objects.
bool HasLODRenderer(const SceneDescription& scene, size_t object)
{
    for (const char* kind : kRendererKinds)
        if (HasComponent(scene.objects[object], kind))
            return true;
    return false;
}

// Runs over the finished scene, because a group may name objects described after it. The first
// pass gathers the names of objects with renderers, and the second looks up every level's entries
// among them.
void CheckLODGroupRenderers(const SceneDescription& scene, const Place& scenePlace)
{
    std::vector<std::string> withRenderers;
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (HasLODRenderer(scene, i))
            withRenderers.push_back(scene.objects[i].name);
    for (const GameObjectDescription& object : scene.objects)
    {
        const LODGroupDescription* group = FindComponent<LODGroupDescription>(object);
        if (group == nullptr)
            continue;
        const Place place = scenePlace.Inside("object '" + object.name + "'").Inside("component LODGroup");
        for (size_t level = 0; level < group->lods.size(); ++level)
        {
            const Place levelPlace = place.Inside("level #" + std::to_string(level + 1));
            const std::vector<std::string>& names = group->lods[level].renderers;
            for (size_t entry = 0; entry < names.size(); ++entry)
            {
                // The comparison is exact, letter case included: "Tree_low" does not match an
                // object called "Tree_Low". An object that exists but has no renderer fails in the
                // same way as an unknown name. When several objects share a name, one with a
                // renderer is enough to pass.
                if (std::find(withRenderers.begin(), withRenderers.end(), names[entry]) == withRenderers.end())
                    levelPlace.FailField("renderers", "entry #" + std::to_string(entry + 1) + " names '" +
                                                          names[entry] +
                                                          "', which is no game object of the scene with a renderer" +
                                                          DidYouMean(names[entry], withRenderers));
            }
        }
    }
}

// The renderer base fields come first, followed by the line's own.
void WriteLineRendererComponent(const LineRendererDescription& line, const std::vector<int32_t>& materialFileIndices,
                                int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteRendererBaseFields(line, materialFileIndices, gameObjectPathID, out);
    out.Array(
        "vector", "m_Positions", line.positions.size(),
        [&](size_t i) {
            // The describing call has no point behind it, so zeros are passed and line.positions
            // is not indexed; this also covers a line without points.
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
    WriteRendererBaseFields(trail, materialFileIndices, gameObjectPathID, out);
    out.Float("m_Time", trail.time, kMetaStoredHint);
    out.Float("m_StartWidth", trail.startWidth, kMetaStoredHint);
    out.Float("m_EndWidth", trail.endWidth, kMetaStoredHint);
    // The gradient is a structure of five separately named colours, not an array, so no count is
    // stored and the name list must match the record's five colours.
    out.Begin("Gradient", "m_Colors", kMetaStoredHint);
    for (int i = 0; i < 5; ++i)
        WriteColour32(out, kColorNames[i], trail.colors[i], 0);
    out.End();
    out.Float("m_MinVertexDistance", trail.minVertexDistance);
    out.Bool("m_Autodestruct", trail.autodestruct);
}

// rendererPathIDs runs parallel to group.lods: entry i holds the path IDs for level i, and there
// must be one entry per level, empty if the level has no renderers. The names in the record are
// not used here.
void WriteLODGroupComponent(const LODGroupDescription& group, const std::vector<std::vector<int64_t>>& rendererPathIDs,
                            int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kLineOwnerLinkFlags);
    out.Vector3("m_LocalReferencePoint", group.localReferencePoint);
    out.Float("m_Size", group.size);
    out.Array("vector", "m_LODs", group.lods.size(), [&](size_t i) {
        // When only the layout is asked for, i is no valid index, so an empty level and an empty
        // ID list replace both lookups. The inner array makes the same distinction for r and
        // writes path ID 0.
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
            // File index 0 is fixed here, so the renderers are referenced within the same file as
            // the group.
            out.PPtr("Renderer", "renderer", 0, r == ObjectDataBuilder::kDescribeElement ? 0 : renderers[r]);
            out.End();
        });
        out.End();
    });
    // The enabled flag is stored last in this component, after the levels, and the alignment
    // follows that single bool.
    out.Bool("m_Enabled", group.enabled, kMetaInnerField);
    out.Align();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadLODLevel reads its keys by hand, not through a field table, so this list has to be kept in
// step with it: CheckKeys compares each level's keys with these.
constexpr KeyInfo kLODList[] = {
    {"screenRelativeHeight", "number", "screen height below which the next level is used"},
    {"fadeMode", "string", "how levels fade"},
    {"fadeTransitionWidth", "number", "width of the fade"},
    {"renderers", "array of strings", "names of the level's renderer objects"},
};
} // namespace
const KeyTable KeyTables::kLOD = {"level of detail", "an entry of \"lods\"", kLODList, std::size(kLODList)};
