/*
 * Reads a scene's occlusion settings and its portal components from JSON, then turns them into
 * baked visibility data and stored fields. All cells share one numbering, the grid's first and the
 * listed ones after it, which the reader uses for its range checks and the builder for its sights.
 * Renderers and portals are named by object, and those names are resolved against the scene's
 * objects when the data is built. The renderers' and portals' positions in the description become
 * the user indices in the data, so their order has to be kept from reading to writing.
 */
#include "Tools/GameBuilder/OcclusionWriters.h"
#include <iterator>
#include <algorithm>
#include "External/Occlusion/OcclusionDataWriter.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kPortalOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Both keys are required, and the reads below count on FailField not returning. Equal corners
// pass, so a box may be flat on an axis.
void ReadBox(const json& given, const Place& place, float* min, float* max)
{
    const json* minimum = Find(given, "min");
    const json* maximum = Find(given, "max");
    if (minimum == nullptr)
        place.FailField("min", "is missing");
    if (maximum == nullptr)
        place.FailField("max", "is missing");
    ReadNumbers(*minimum, "min", place, min, 3);
    ReadNumbers(*maximum, "max", place, max, 3);
    for (int a = 0; a < 3; ++a)
        if (min[a] > max[a])
            place.FailField("max", "must be at least 'min' on every axis");
}

int32_t ReadCellIndex(const json& value, const Place& place, const char* field, size_t cellCount)
{
    // The type is tested before the value is fetched. With 8 cells, 0 to 7 pass while -1 and 8
    // fail. The comparison is done in 64 bits, so a huge index cannot wrap into range before the
    // cast. The message's cellCount - 1 needs at least one cell, which ReadSceneOcclusion makes
    // sure of first.
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() >= int64_t(cellCount))
        place.FailField(field, "must name a cell: an index from 0 to " + std::to_string(cellCount - 1));
    return int32_t(value.get<int64_t>());
}

OcclusionKit::Box KitBox(const float* min, const float* max)
{
    OcclusionKit::Box box;
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = min[a];
        box.max[a] = max[a];
    }
    return box;
}
} // namespace

namespace
{
using Portal = OcclusionPortalDescription;
// Portal here is the component's record, not SceneOcclusionDescription::Portal, the scene entry
// that joins two cells.
constexpr FieldTable kOcclusionPortalFields("OcclusionPortal component", "\"type\": \"OcclusionPortal\"",
                                            {
                                                OwnField<Portal>("type", "string", "\"OcclusionPortal\""),
                                                MemberField("open", "boolean", "starts open", &Portal::open),
                                                MemberField("center", "[x, y, z]", "box centre", &Portal::center),
                                                MemberField("size", "[x, y, z]", "box size", &Portal::size),
                                            });
} // namespace

const KeyTable KeyTables::kOcclusionPortal = kOcclusionPortalFields.Keys();

void ReadOcclusionPortalComponent(const json& component, const Place& place, OcclusionPortalDescription& portal)
{
    ReadFields(component, place, kOcclusionPortalFields, portal);
    // A size of 0 on an axis is accepted and gives a flat portal.
    for (float extent : portal.size)
        if (extent < 0)
            place.FailField("size", "must not be negative");
}

namespace
{
// Each key may be left out: an empty "grid" object gives a single cell, 10 wide and 10 high, at
// the origin. Columns and rows are held to 256 each, so their product is at most 65536 and fits
// the 32-bit multiplication in BuildSceneOcclusionData.
void ReadOcclusionGrid(const json& grid, const Place& place, SceneOcclusionDescription& occlusion)
{
    const Place gridPlace = place.Inside("grid");
    RequireObject(grid, gridPlace, "'grid'");
    CheckKeys(grid, gridPlace, KeyTables::kOcclusionGrid);
    occlusion.hasGrid = true;
    occlusion.columns = int32_t(ReadInteger(grid, "columns", gridPlace, 1, 1, 256));
    occlusion.rows = int32_t(ReadInteger(grid, "rows", gridPlace, 1, 1, 256));
    occlusion.cellSize = ReadFloat(grid, "cellSize", gridPlace, 10, 1e-3, 1e6);
    occlusion.height = ReadFloat(grid, "height", gridPlace, 10, 1e-3, 1e6);
    // Unlike the counts, the reach may be 0.
    occlusion.reach = int32_t(ReadInteger(grid, "reach", gridPlace, 1, 0, 256));
    if (const json* origin = Find(grid, "origin"))
        ReadNumbers(*origin, "origin", gridPlace, occlusion.origin, 3);
}

// One entry of a cell's "sees": a cell index, or {"cell", "through": [portal object names]}.
SceneOcclusionDescription::Sight ReadOcclusionSight(const json& sight, const Place& cellPlace, size_t cellCount)
{
    SceneOcclusionDescription::Sight seen;
    // The short form, a bare index, leaves "through" empty: the cell is seen without passing a
    // portal.
    if (!sight.is_object())
    {
        seen.cell = ReadCellIndex(sight, cellPlace, "sees", cellCount);
        return seen;
    }
    CheckKeys(sight, cellPlace.Inside("sees"), KeyTables::kOcclusionSight);
    const json* target = Find(sight, "cell");
    if (target == nullptr)
        cellPlace.FailField("sees", "an entry {\"cell\", \"through\"} needs 'cell'");
    seen.cell = ReadCellIndex(*target, cellPlace, "sees", cellCount);
    if (const json* through = Find(sight, "through"))
    {
        if (!through->is_array())
            cellPlace.FailField("sees", "'through' must be an array of portal object names");
        for (const json& name : *through)
        {
            if (!name.is_string())
                cellPlace.FailField("sees", "'through' must be an array of portal object names");
            // Whether the portal exists can't be told yet, as the portals are read after the
            // cells; CheckOcclusionSightPortals does it at the end.
            seen.through.push_back(name.get<std::string>());
        }
    }
    return seen;
}

// The cells listed after the grid's, numbered on from them.
void ReadOcclusionCells(const json& cells, const Place& place, size_t gridCells, size_t cellCount,
                        SceneOcclusionDescription& occlusion)
{
    // The caller has made sure that this is an array. Faults use the shared cell number: after a
    // grid of 3 by 2 the first listed cell is "cell #6".
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const json& cell = cells[i];
        const Place cellPlace = place.Inside("cell #" + std::to_string(gridCells + i));
        RequireObject(cell, cellPlace, "every entry of 'cells'");
        CheckKeys(cell, cellPlace, KeyTables::kOcclusionCell);
        SceneOcclusionDescription::Cell out;
        ReadBox(cell, cellPlace, out.min, out.max);
        if (const json* sees = Find(cell, "sees"))
        {
            if (!sees->is_array())
                cellPlace.FailField("sees", "must be an array of cells");
            // The range check uses the count of all cells, so a sight may name a cell that comes
            // later in the list.
            for (const json& sight : *sees)
                out.sees.push_back(ReadOcclusionSight(sight, cellPlace, cellCount));
        }
        occlusion.cells.push_back(out);
    }
}

void ReadOcclusionPortals(const json& portals, const Place& place, size_t cellCount,
                          SceneOcclusionDescription& occlusion)
{
    if (!portals.is_array())
        place.FailField("portals", "must be an array of portals");
    for (size_t i = 0; i < portals.size(); ++i)
    {
        const json& portal = portals[i];
        const Place portalPlace = place.Inside("portal #" + std::to_string(i + 1));
        RequireObject(portal, portalPlace, "every entry of 'portals'");
        CheckKeys(portal, portalPlace, KeyTables::kOcclusionPortalRecord);
        SceneOcclusionDescription::Portal out;
        out.object = ReadString(portal, "object", portalPlace, true);
        // Names must be unique because sights refer to portals by name: with two portals of one
        // name, BuildSceneOcclusionData would put both in a sight's chain.
        for (const SceneOcclusionDescription::Portal& other : occlusion.portals)
            if (other.object == out.object)
                portalPlace.FailField("object", "names '" + out.object + "', which an earlier portal names");
        const json* joined = Find(portal, "cells");
        // The null and array tests come first, so size and the two elements are read from a real
        // pair.
        if (joined == nullptr || !joined->is_array() || joined->size() != 2)
            portalPlace.FailField("cells", "must be the two cells the portal joins");
        for (int k = 0; k < 2; ++k)
            out.cells[k] = ReadCellIndex((*joined)[size_t(k)], portalPlace, "cells", cellCount);
        occlusion.portals.push_back(out);
    }
}

void ReadOcclusionRenderers(const json& renderers, const Place& place, size_t cellCount,
                            SceneOcclusionDescription& occlusion)
{
    if (!renderers.is_array())
        place.FailField("renderers", "must be an array of baked renderers");
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const json& renderer = renderers[i];
        const Place rendererPlace = place.Inside("renderer #" + std::to_string(i + 1));
        RequireObject(renderer, rendererPlace, "every entry of 'renderers'");
        CheckKeys(renderer, rendererPlace, KeyTables::kOcclusionRenderer);
        SceneOcclusionDescription::Renderer out;
        // Leaving the key out keeps the name empty, which marks a renderer without a component. An
        // empty string given outright is a fault, so it cannot pass for that case.
        if (const json* object = Find(renderer, "object"))
        {
            if (!object->is_string() || object->get<std::string>().empty())
                rendererPlace.FailField("object", "must be the name of an object of the scene");
            out.object = object->get<std::string>();
        }
        const json* cell = Find(renderer, "cell");
        if (cell == nullptr)
            rendererPlace.FailField("cell", "is missing");
        out.cell = ReadCellIndex(*cell, rendererPlace, "cell", cellCount);
        ReadBox(renderer, rendererPlace, out.min, out.max);
        occlusion.renderers.push_back(out);
    }
}

// Every portal a sight goes through is one of the data's.
void CheckOcclusionSightPortals(const Place& place, size_t gridCells, const SceneOcclusionDescription& occlusion)
{
    // Needs both the cells and the portals read. The names are compared exactly, letter case
    // included.
    for (size_t c = 0; c < occlusion.cells.size(); ++c)
        for (const SceneOcclusionDescription::Sight& sight : occlusion.cells[c].sees)
            for (const std::string& name : sight.through)
            {
                bool known = false;
                for (const SceneOcclusionDescription::Portal& portal : occlusion.portals)
                    known = known || portal.object == name;
                if (!known)
                    place.Inside("cell #" + std::to_string(gridCells + c))
                        .FailField("sees", "goes through '" + name + "', which 'portals' does not list");
            }
}
} // namespace

// The order matters. The grid is read first because its size decides where the listed cells'
// numbers start, and the total is known before any index is checked. A 3 by 2 grid with two listed
// cells gives 8 cells, the listed ones being 6 and 7. The sights' portal names are checked last,
// once the portals are in.
void ReadSceneOcclusion(const json& given, const Place& scenePlace, SceneOcclusionDescription& occlusion)
{
    const Place place = scenePlace.Inside("occlusion");
    RequireObject(given, place, "'occlusion'");
    CheckKeys(given, place, KeyTables::kOcclusion);
    if (const json* grid = Find(given, "grid"))
        ReadOcclusionGrid(*grid, place, occlusion);
    const size_t gridCells = occlusion.hasGrid ? size_t(occlusion.columns) * size_t(occlusion.rows) : 0;
    const json* cells = Find(given, "cells");
    if (cells != nullptr && !cells->is_array())
        place.FailField("cells", "must be an array of cells");
    const size_t cellCount = gridCells + (cells != nullptr ? cells->size() : 0);
    // An "occlusion" object must yield at least one cell; an empty "cells" array without a grid
    // fails here too.
    if (cellCount == 0)
        place.Fail("has no cells: give a 'grid' or 'cells'");
    if (cells != nullptr)
        ReadOcclusionCells(*cells, place, gridCells, cellCount, occlusion);
    if (const json* portals = Find(given, "portals"))
        ReadOcclusionPortals(*portals, place, cellCount, occlusion);
    if (const json* renderers = Find(given, "renderers"))
        ReadOcclusionRenderers(*renderers, place, cellCount, occlusion);
    CheckOcclusionSightPortals(place, gridCells, occlusion);
}

// Cells go in first, then renderers and portals, and the sights last, as they refer to cells and
// portals by index. The indices and sight names must have been checked by ReadSceneOcclusion;
// object names and their components are checked here, against the finished scene.
std::vector<uint8_t> BuildSceneOcclusionData(const SceneOcclusionDescription& occlusion,
                                             const std::vector<OcclusionSceneObject>& objects, const Place& scenePlace)
{
    const Place place = scenePlace.Inside("occlusion");
    OcclusionKit::DataWriter writer;
    if (occlusion.hasGrid)
        writer.AddCellGrid(occlusion.columns, occlusion.rows, occlusion.cellSize, occlusion.height, occlusion.origin,
                           occlusion.reach);
    // Added after the grid and in the description's order, to match the numbers the reader gave
    // them.
    for (const SceneOcclusionDescription::Cell& cell : occlusion.cells)
        writer.AddCell(KitBox(cell.min, cell.max));
    for (size_t i = 0; i < occlusion.renderers.size(); ++i)
    {
        const SceneOcclusionDescription::Renderer& renderer = occlusion.renderers[i];
        if (!renderer.object.empty())
        {
            const Place rendererPlace = place.Inside("renderer #" + std::to_string(i + 1));
            // The first object of that name is taken, so if several share it, the later ones are
            // not considered.
            const auto named = std::find_if(objects.begin(), objects.end(), [&](const OcclusionSceneObject& object) {
                return object.name == renderer.object;
            });
            if (named == objects.end())
                rendererPlace.FailField("object",
                                        "names '" + renderer.object + "', which is not an object of the scene");
            if (!named->hasRenderer)
                rendererPlace.FailField("object", "names '" + renderer.object + "', which has no renderer component");
        }
        // Renderers without a named object are added as well, so the user index stays equal to the
        // position in the list.
        writer.AddObject(int32_t(i), uint32_t(renderer.cell), KitBox(renderer.min, renderer.max));
    }
    // With 4 renderers, the portals get user indices 4, 5 and so on.
    for (size_t i = 0; i < occlusion.portals.size(); ++i)
    {
        const SceneOcclusionDescription::Portal& portal = occlusion.portals[i];
        const OcclusionSceneObject* found = nullptr;
        for (const OcclusionSceneObject& object : objects)
            if (object.name == portal.object)
            {
                found = &object;
                break;
            }
        const Place portalPlace = place.Inside("portal #" + std::to_string(i + 1));
        if (found == nullptr)
            portalPlace.FailField("object", "names '" + portal.object + "', which is not an object of the scene");
        // Tested before the box is computed, which needs the component's centre and size.
        if (!found->hasPortal)
            portalPlace.FailField("object", "names '" + portal.object + "', which has no OcclusionPortal component");
        float min[3], max[3];
        // The box is the object's position plus the portal's centre, with half the size to each
        // side. At x = 10 with a centre of 0.5 and a size of 2 it runs from 9.5 to 11.5.
        for (int a = 0; a < 3; ++a)
        {
            const float centre = found->position[a] + found->portal.center[a];
            min[a] = centre - found->portal.size[a] / 2;
            max[a] = centre + found->portal.size[a] / 2;
        }
        // Portal user indices follow the renderers'.
        writer.AddPortal(int32_t(occlusion.renderers.size() + i), uint32_t(portal.cells[0]), uint32_t(portal.cells[1]),
                         KitBox(min, max));
    }
    // The number of the first listed cell, the same value as gridCells in ReadSceneOcclusion.
    const uint32_t first = occlusion.hasGrid ? uint32_t(occlusion.columns * occlusion.rows) : 0;
    for (size_t c = 0; c < occlusion.cells.size(); ++c)
        for (const SceneOcclusionDescription::Sight& sight : occlusion.cells[c].sees)
        {
            // The chain holds positions in the portal list, not user indices, in the order the
            // sight names them. With portals A and B, "through" of ["B", "A"] gives 1, 0. A name
            // without a match would be dropped silently, which the reader's check rules out.
            std::vector<uint32_t> chain;
            for (const std::string& name : sight.through)
                for (size_t p = 0; p < occlusion.portals.size(); ++p)
                    if (occlusion.portals[p].object == name)
                        chain.push_back(uint32_t(p));
            writer.AddSight(first + uint32_t(c), uint32_t(sight.cell), chain);
        }
    return writer.Write();
}

void WriteOcclusionPortal(const OcclusionPortalDescription& portal, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kPortalOwnerLinkFlags);
    out.Bool("m_Open", portal.open);
    // The reference and the bool take 12 + 1 bytes; padding to 16 puts the vectors on a 4-byte
    // boundary.
    out.Align();
    out.Vector3("m_Center", portal.center);
    out.Vector3("m_Size", portal.size);
}

void WriteSceneSettings(const std::vector<uint8_t>& data, const std::vector<int64_t>& renderers,
                        const std::vector<int64_t>& portals, ObjectDataBuilder& out)
{
    out.ByteVector("m_PVSData", data);
    // ByteVector has padded the bytes already, so this adds none; it puts the alignment mark on
    // the m_PVSData node itself in the type tree.
    out.Align();
    // The index test covers the describing call, whose index is outside the list; its 0 is never
    // stored. Entries follow the order of the list passed in, and an empty list still describes
    // its element.
    out.Array("vector", "m_PVSObjectsArray", renderers.size(),
              [&](size_t i) { out.PPtr("Renderer", "data", 0, i < renderers.size() ? renderers[i] : 0); });
    out.Array("vector", "m_PVSPortalsArray", portals.size(),
              [&](size_t i) { out.PPtr("OcclusionPortal", "data", 0, i < portals.size() ? portals[i] : 0); });
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// The readers run CheckKeys with these tables before they look anything up, so a key added to a
// reader needs an entry in its list here as well.
constexpr KeyInfo kOcclusionList[] = {
    {"grid", "object", "a grid of cells"},
    {"cells", "array", "cells given one by one"},
    {"portals", "array", "portals joining cells"},
    {"renderers", "array", "renderers placed in cells"},
};
constexpr KeyInfo kOcclusionGridList[] = {
    {"columns", "integer", "cells along x"},       {"rows", "integer", "cells along z"},
    {"cellSize", "number", "a cell's width"},      {"height", "number", "a cell's height"},
    {"origin", "[x, y, z]", "corner of the grid"}, {"reach", "integer", "cells a cell sees in each direction"},
};
constexpr KeyInfo kOcclusionSightList[] = {
    {"cell", "integer", "the cell seen"},
    {"through", "array of integers", "the portals it is seen through"},
};
// Both corners are required; a cell without "sees" has no sights of its own.
constexpr KeyInfo kOcclusionCellList[] = {
    {"min", "[x, y, z]", "lower corner"},
    {"max", "[x, y, z]", "upper corner"},
    {"sees", "array", "the cells it sees"},
};
constexpr KeyInfo kOcclusionPortalRecordList[] = {
    {"object", "string", "the OcclusionPortal's object"},
    {"cells", "array of integers", "the cells it joins"},
};
// The object is the one optional key here.
constexpr KeyInfo kOcclusionRendererList[] = {
    {"cell", "integer", "the cell it is in"},
    {"min", "[x, y, z]", "lower corner of its bounds"},
    {"max", "[x, y, z]", "upper corner of its bounds"},
    {"object", "string", "the renderer's object"},
};
} // namespace
// The count comes from std::size, so a list can grow without a number to update.
const KeyTable KeyTables::kOcclusion = {"occlusion", "a scene's \"occlusion\"", kOcclusionList,
                                        std::size(kOcclusionList)};
const KeyTable KeyTables::kOcclusionGrid = {"occlusion grid", "\"grid\" of \"occlusion\"", kOcclusionGridList,
                                            std::size(kOcclusionGridList)};
const KeyTable KeyTables::kOcclusionSight = {"occlusion sight", "an entry of a cell's \"sees\"", kOcclusionSightList,
                                             std::size(kOcclusionSightList)};
const KeyTable KeyTables::kOcclusionCell = {"occlusion cell", "an entry of \"cells\"", kOcclusionCellList,
                                            std::size(kOcclusionCellList)};
// The table of the scene's portal entries; kOcclusionPortal above is that of the component on a
// game object.
const KeyTable KeyTables::kOcclusionPortalRecord = {"occlusion portal", "an entry of \"portals\"",
                                                    kOcclusionPortalRecordList, std::size(kOcclusionPortalRecordList)};
const KeyTable KeyTables::kOcclusionRenderer = {"occlusion renderer", "an entry of \"renderers\"",
                                                kOcclusionRendererList, std::size(kOcclusionRendererList)};
