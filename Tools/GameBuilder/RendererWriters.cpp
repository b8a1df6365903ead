/*
 * Turns mesh filter and mesh renderer components from their JSON form into stored object data in
 * three steps: read, resolve, write. Reading fills the records with names as the description gives
 * them, resolving turns those names into file and path ID references or sorting layer IDs, and
 * writing emits those references without looking at the names again. A record written before it is
 * resolved would therefore come out with no materials and sorting layer ID 0. The material helpers
 * take plain name and target lists, so they do not depend on the mesh renderer's record. Faults in
 * the description are reported through the place passed in.
 */
#include "Tools/GameBuilder/RendererWriters.h"

#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/ResourceWriter.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kRendererOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// The lightmap fields of a renderer carry this flag in the engine's own type trees.
constexpr uint32_t kLightmapFieldFlags = 0x800000u | kMetaInnerField;

using MeshRenderer = MeshRendererDescription;
using MeshFilterRecord = MeshFilterDescription;

// "materials" is listed before the lightmap keys but read last, with "lightmapScaleOffset".
constexpr FieldTable kMeshRendererFields(
    "MeshRenderer component", "\"type\": \"MeshRenderer\"",
    {
        OwnField<MeshRenderer>("type", "string", "\"MeshRenderer\""),
        kRendererEnabled<MeshRenderer>,
        kRendererCastShadows<MeshRenderer>,
        kRendererReceiveShadows<MeshRenderer>,
        kRendererUseLightProbes<MeshRenderer>,
        kRendererReflectionProbes<MeshRenderer>,
        kRendererSortingLayer<MeshRenderer>,
        kRendererSortingOrder<MeshRenderer>,
        OwnField<MeshRenderer>("materials", "array of strings", "material resource paths, one per sub-mesh"),
        MemberField<MeshRenderer, int32_t>("lightmapIndex", "integer", "lightmap used (-1: none)",
                                           &MeshRenderer::lightmapIndex, -1, 253),
        OwnField<MeshRenderer>("lightmapScaleOffset", "[x, y, z, w]", "scale and offset into the lightmap"),
    });

// The "mesh" row stores the name as text; whether such a mesh exists is checked later, in
// ResolveMeshReference.
constexpr FieldTable kMeshFilterFields("MeshFilter component", "\"type\": \"MeshFilter\"",
                                       {
                                           OwnField<MeshFilterRecord>("type", "string", "\"MeshFilter\""),
                                           MemberField("mesh", "string", "the mesh's resource path or built-in name",
                                                       &MeshFilterRecord::mesh),
                                       });
} // namespace

// The key tables are taken from the field tables that drive the reading, so a row added above
// shows up in both.
const KeyTable KeyTables::kMeshRenderer = kMeshRendererFields.Keys();
const KeyTable KeyTables::kMeshFilter = kMeshFilterFields.Keys();

void ReadMeshFilterComponent(const json& component, const Place& place, MeshFilterDescription& filter)
{
    ReadFields(component, place, kMeshFilterFields, filter);
}

void ReadMeshRendererComponent(const json& component, const Place& place, MeshRendererDescription& renderer)
{
    // The callback returns for "type" and "materials" and acts at the "lightmapScaleOffset" row,
    // where it reads both that key and the materials. Renaming or removing that row would stop the
    // materials from being read too.
    ReadFields(component, place, kMeshRendererFields, renderer, [&](const std::string& key) {
        if (key != "lightmapScaleOffset")
            return;
        // Without the key the record keeps its default of scale 1, 1 and offset 0, 0.
        if (const json* scaleOffset = Find(component, "lightmapScaleOffset"))
            ReadNumbers(*scaleOffset, "lightmapScaleOffset", place, renderer.lightmapScaleOffset, 4);
        ReadMaterialNames(component, place, renderer.materials);
    });
}

void ReadMaterialNames(const json& component, const Place& place, std::vector<std::string>& names)
{
    const json* materials = Find(component, "materials");
    // An absent key leaves names as the caller passed it; a present array replaces the content.
    if (materials == nullptr)
        return;
    if (!materials->is_array())
        place.FailField("materials", "must be an array of material names");
    names.clear();
    for (const json& material : *materials)
    {
        // A null entry adds an empty name rather than being skipped, so later materials keep their
        // sub-mesh position. An empty string in the description is refused, because the empty name
        // already stands for a null slot.
        if (material.is_null())
            names.emplace_back();
        else if (material.is_string() && !material.get<std::string>().empty())
            names.push_back(material.get<std::string>());
        else
            place.FailField("materials",
                            "entry #" + std::to_string(names.size() + 1) + " must be a material's name or null");
    }
}

void ResolveRendererReferences(const GameDescription& game, RendererDescription& renderer, const Place& place)
{
    // Materials go first, so a component with both a bad material and a bad sorting layer reports
    // the material.
    ResolveMaterialNames(game, renderer.materials, renderer.materialTargets, place);
    const std::string& layer = renderer.sortingLayer;
    // An empty layer name gets ID 0 without a lookup. A negative result is taken to mean that the
    // name is unknown, and the known layers are then listed in the fault.
    renderer.sortingLayerID = layer.empty() ? 0 : SortingLayerUniqueID(game, layer);
    if (renderer.sortingLayerID < 0)
    {
        const std::vector<std::string> known = SortingLayerNames(game);
        std::string list;
        for (const std::string& name : known)
            list += (list.empty() ? "'" : ", '") + name + "'";
        place.FailField("sortingLayer", "names '" + layer + "', which is not one of the sorting layers (" + list + ")" +
                                            DidYouMean(layer, known));
    }
}

const char* MaterialFileName(const MaterialReference& material)
{
    // Any file value other than the first two falls through to the built-in resources path.
    return material.file == MaterialReference::kGameResources  ? kResourcesFileName
           : material.file == MaterialReference::kBuiltinExtra ? kBuiltinExtraPathInPlayer
                                                               : kBuiltinResourcePath;
}

void ResolveMaterialNames(const GameDescription& game, const std::vector<std::string>& names,
                          std::vector<MaterialReference>& targets, const Place& place)
{
    // targets ends up parallel to names, one reference per name, which lets the writer pair slot i
    // with materialFileIndices[i].
    targets.clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        MaterialReference reference;
        const std::string& name = names[i];
        // An empty name skips the lookup and keeps the default-constructed reference, holding the
        // slot open.
        if (!name.empty() && !ResolveMaterialReference(game, name, reference))
        {
            // The candidate names are gathered only once a lookup has failed, to feed the
            // suggestion in the message.
            std::vector<std::string> known;
            for (const BuiltinMaterial& builtin : BuiltinMaterials())
                known.emplace_back(builtin.name);
            for (const MaterialAssetDescription& material : game.materials)
                known.push_back(material.path);
            for (const ProceduralMaterialAssetDescription& material : game.proceduralMaterials)
                known.push_back(material.material.path);
            place.FailField("materials", "entry #" + std::to_string(i + 1) + " names '" + name +
                                             "', which is neither a built-in material (Default-Diffuse, "
                                             "Sprites-Default) nor the path of one of the game's materials" +
                                             DidYouMean(name, known));
        }
        targets.push_back(reference);
    }
}

StoredMeshReference ResolveMeshReference(const GameDescription& game, const MeshFilterDescription& filter,
                                         const Place& place)
{
    StoredMeshReference reference;
    // The untouched reference has path ID 0, which means no mesh.
    if (filter.mesh.empty())
        return reference;
    // Primitives are tried before the game's meshes, so a game mesh whose path is exactly "Cube"
    // cannot be reached by that name. Both comparisons are case-sensitive.
    for (int i = 0; i < kBuiltinPrimitiveCount; ++i)
    {
        if (filter.mesh == kBuiltinPrimitiveNames[i])
        {
            reference.builtin = true;
            reference.pathID = kBuiltinPrimitivePathIDs[i];
            return reference;
        }
    }
    // Starts with the primitives and gains each game mesh path that did not match, so it is
    // complete by the time the loop runs out and the fault is raised.
    std::vector<std::string> known(kBuiltinPrimitiveNames, kBuiltinPrimitiveNames + kBuiltinPrimitiveCount);
    for (size_t i = 0; i < game.meshes.size(); ++i)
    {
        if (game.meshes[i].path == filter.mesh)
        {
            reference.pathID = MeshAssetPathID(game, i);
            return reference;
        }
        known.push_back(game.meshes[i].path);
    }
    // Nothing is returned after this call, so the function relies on FailField not coming back.
    place.FailField("mesh", "names '" + filter.mesh +
                                "', which is neither a built-in primitive (Cube, Sphere, Capsule, Cylinder, Plane, "
                                "Quad) nor the path of one of the game's meshes" +
                                DidYouMean(filter.mesh, known));
}

void WriteMeshFilterComponent(const StoredMeshReference& mesh, int32_t meshFileIndex, int64_t gameObjectPathID,
                              ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kRendererOwnerLinkFlags);
    // Path ID 0 forces file index 0 as well, so a missing mesh is stored as a null reference
    // whatever meshFileIndex holds.
    out.PPtr("Mesh", "m_Mesh", mesh.pathID != 0 ? meshFileIndex : 0, mesh.pathID, kMetaStoredHint);
}

void WriteRendererBaseFields(const RendererDescription& renderer, const std::vector<int32_t>& materialFileIndices,
                             int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The order of the calls below is the stored layout, including each Align, so moving one
    // shifts the fields after it.
    static const char* const kVectorNames[] = {"x", "y", "z", "w"};
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kRendererOwnerLinkFlags);
    out.Bool("m_Enabled", renderer.enabled, kMetaInnerField);
    out.Align();
    out.UInt8("m_CastShadows", uint8_t(renderer.castShadows));
    out.Bool("m_ReceiveShadows", renderer.receiveShadows);
    out.Align();
    // Any negative index is stored as 0xFFFF, the unsigned 16-bit form of -1; index 3 is stored as
    // 3. The reader's limit of 253 keeps the baked index well inside the range of the cast.
    out.UInt16("m_LightmapIndex", renderer.lightmapIndex < 0 ? 0xFFFF : uint16_t(renderer.lightmapIndex),
               kLightmapFieldFlags);
    out.UInt16("m_LightmapIndexDynamic",
               renderer.realtimeLightmapIndex < 0 ? 0xFFFF : uint16_t(renderer.realtimeLightmapIndex),
               kLightmapFieldFlags);
    out.Floats("Vector4f", "m_LightmapTilingOffset", kVectorNames, renderer.lightmapScaleOffset, 4,
               kLightmapFieldFlags);
    out.Floats("Vector4f", "m_LightmapTilingOffsetDynamic", kVectorNames, renderer.realtimeLightmapScaleOffset, 4,
               kLightmapFieldFlags);
    // The count comes from the resolved targets, not from the names.
    out.Array("vector", "m_Materials", renderer.materialTargets.size(), [&](size_t i) {
        // kDescribeElement is a marker rather than a slot number, so it must be handled before
        // anything is indexed. The null reference written for it has the same type and name as a
        // real element.
        if (i == ObjectDataBuilder::kDescribeElement)
        {
            out.PPtr("Material", "data", 0, 0);
            return;
        }
        const int64_t pathID = renderer.materialTargets[i].pathID;
        // materialFileIndices must have an entry for each slot with a non-zero path ID; an empty
        // slot is written as 0, 0 without reading it.
        out.PPtr("Material", "data", pathID != 0 ? materialFileIndices[i] : 0, pathID);
    });
    // The array is stored empty; its callback ignores the index and just gives the element's type.
    out.Array(
        "vector", "m_SubsetIndices", 0, [&](size_t) { out.UInt("data", 0); }, kMetaInnerField);
    out.PPtr("Transform", "m_StaticBatchRoot", 0, 0, kMetaInnerField);
    out.Bool("m_UseLightProbes", renderer.useLightProbes);
    out.Align();
    out.Int("m_ReflectionProbeUsage", renderer.reflectionProbeUsage);
    out.PPtr("Transform", "m_ProbeAnchor", 0, 0);
    out.Align();
    out.Int("m_SortingLayerID", renderer.sortingLayerID, kMetaInnerField);
    const int16_t order = renderer.sortingOrder;
    // Leaf takes a pointer and a byte count, here two bytes, and the Align after it pads before
    // whatever the calling component writes next.
    out.Leaf("SInt16", "m_SortingOrder", &order, sizeof(order), kMetaInnerField);
    out.Align();
}

void WriteMeshRendererComponent(const MeshRendererDescription& renderer,
                                const std::vector<int32_t>& materialFileIndices, int64_t gameObjectPathID,
                                ObjectDataBuilder& out)
{
    // The base fields must come first, with the mesh renderer's one extra field, a null mesh
    // reference, after them.
    WriteRendererBaseFields(renderer, materialFileIndices, gameObjectPathID, out);
    out.PPtr("Mesh", "m_AdditionalVertexStreams", 0, 0, kMetaInnerField);
}
