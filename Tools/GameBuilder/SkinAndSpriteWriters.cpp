/*
 * Turns the JSON of sprite renderers, skinned mesh renderers and mesh skinning data into
 * description records, and those records into the engine's mesh and the stored object data. The
 * component readers replace resource paths with indices into the game's sprite, mesh and material
 * lists, so those lists must be filled before a component is read. Bone names stay text until
 * ResolveRendererReferences turns them into object indices, which needs every object of the scene
 * present; the skinned renderer's writer then uses those indices to look up path IDs. Mesh
 * skinning takes a separate path: ReadMeshSkin checks and stores it, FillMeshSkin hands it to the
 * mesh. Bad input ends in a Fail or FailField call, and the code after such a call relies on it
 * not returning.
 */
#include "Tools/GameBuilder/SkinAndSpriteWriters.h"
#include <iterator>
#include <nlohmann/json.hpp>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/SpriteAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
using SpriteRendererRecord = SpriteRendererDescription;
using SkinnedRendererRecord = SkinnedMeshRendererDescription;

// A MemberField entry is bound to the record member it fills, while an OwnField entry names no
// member and needs code in the reader's callback. That callback takes a key without a branch of
// its own as "materials", so a new OwnField needs a branch there too.
constexpr FieldTable kSpriteRendererFields("SpriteRenderer component", "\"type\": \"SpriteRenderer\"",
                                           {
                                               OwnField<SpriteRendererRecord>("type", "string", "\"SpriteRenderer\""),
                                               OwnField<SpriteRendererRecord>("sprite", "string",
                                                                              "the sprite's resource path"),
                                               OwnField<SpriteRendererRecord>("color", "[r, g, b, a]", "tint"),
                                               kRendererSortingLayerID<SpriteRendererRecord>,
                                               kRendererSortingOrder<SpriteRendererRecord>,
                                               kRendererMaterials<SpriteRendererRecord>,
                                               kRendererEnabled<SpriteRendererRecord>,
                                           });

// "mesh" is listed ahead of "bones" because the reader's "bones" branch compares the number of
// names with the bind poses of the mesh already found. Keep that order when adding fields.
constexpr FieldTable kSkinnedMeshRendererFields(
    "SkinnedMeshRenderer component", "\"type\": \"SkinnedMeshRenderer\"",
    {
        OwnField<SkinnedRendererRecord>("type", "string", "\"SkinnedMeshRenderer\""),
        OwnField<SkinnedRendererRecord>("mesh", "string", "the skinned mesh's resource path"),
        OwnField<SkinnedRendererRecord>("bones", "array of strings", "names of the bone objects"),
        MemberField("rootBone", "string", "name of the root bone object", &SkinnedRendererRecord::rootBoneName),
        OwnField<SkinnedRendererRecord>("quality", "integer", "bones per vertex (0: the quality level's)"),
        MemberField("updateWhenOffscreen", "boolean", "skin while not visible",
                    &SkinnedRendererRecord::updateWhenOffscreen),
        OwnField<SkinnedRendererRecord>("blendShapeWeights", "array of numbers", "blend shape weights"),
        kRendererSortingLayerID<SkinnedRendererRecord>,
        kRendererSortingOrder<SkinnedRendererRecord>,
        kRendererMaterials<SkinnedRendererRecord>,
        kRendererEnabled<SkinnedRendererRecord>,
    });

// The renderer's "materials" as named, resolved against the game's materials.
void ReadAndResolveMaterials(const json& component, const Place& place, const GameDescription& game,
                             RendererDescription& renderer)
{
    // The names come first, since the second call turns that list into materialTargets. Names the
    // caller put in renderer.materials beforehand serve as the default.
    ReadMaterialNames(component, place, renderer.materials);
    ResolveMaterialNames(game, renderer.materials, renderer.materialTargets, place);
}

// The index of the entry whose resource path matches (letter case aside); a fault naming the
// field when none does.
template<class Entries>
int FindResource(const Entries& entries, const std::string& path, const char* field, const char* listName,
                 const Place& place)
{
    // Both sides are lowered, so "sprites/hero" finds "Sprites/Hero". With two paths that differ
    // only in case, the first in the list wins.
    const std::string wanted = StringToLower(path);
    for (size_t i = 0; i < entries.size(); ++i)
        if (StringToLower(entries[i].path) == wanted)
            return int(i);
    // Reached only without a match: the known paths are gathered for the spelling suggestion. The
    // function has no return after FailField, so a caller never gets -1 from here; -1 in a record
    // means the field was not given or was null.
    std::vector<std::string> known;
    for (const auto& entry : entries)
        known.push_back(entry.path);
    place.FailField(field, "names '" + path + "', which is not a path of '" + listName + "'" + DidYouMean(path, known));
}

// Every renderer's fields after the owner link, in stored order: a sprite or skinned mesh
// renderer uses no light probes and blends reflection probes.
void WriteRendererFields(const RendererDescription& renderer, int64_t gameObjectPathID,
                         const std::vector<int32_t>& materialFileIndices, ObjectDataBuilder& out)
{
    // Works on a copy because the description is const. The copy takes just the base part of a
    // sprite or skinned renderer, which is all WriteRendererBaseFields is given; the callers write
    // the derived fields themselves afterwards.
    RendererDescription base = renderer;
    base.useLightProbes = false;
    base.reflectionProbeUsage = 1;
    WriteRendererBaseFields(base, materialFileIndices, gameObjectPathID, out);
}
} // namespace

// The key lists are derived from the field tables, so a key added to a table is listed here as
// well without a second edit.
const KeyTable KeyTables::kSpriteRenderer = kSpriteRendererFields.Keys();
const KeyTable KeyTables::kSkinnedMeshRenderer = kSkinnedMeshRendererFields.Keys();

// Reads the four arrays in order of dependence: bind poses set the bone count that "bonePaths" and
// "boneWeights" are checked against, and "rootBonePath" needs the paths. mesh.vertices must be
// filled already, as the weight count is compared with it. Entries are appended, so the mesh's
// skin lists are expected to be empty on entry. Each key may be missing, which leaves its list
// empty.
void ReadMeshSkin(const json& given, const Place& place, MeshDescription& mesh)
{
    if (const json* bindPoses = Find(given, "bindPoses"))
    {
        const char* rule = "must be an array of bind poses, each 16 numbers row by row";
        if (!bindPoses->is_array())
            place.FailField("bindPoses", rule);
        for (const json& pose : *bindPoses)
        {
            // Sixteen floats in row order, kept as given; FillMeshSkin maps them to matrix
            // elements.
            std::array<float, 16> values{};
            ReadNumbers(pose, "bindPoses", place, values.data(), 16);
            mesh.bindPoses.push_back(values);
        }
    }
    if (const json* paths = Find(given, "bonePaths"))
    {
        // The position in the list ties a path to its bind pose, so the counts must agree: three
        // bind poses need exactly three paths. Paths given without any bind poses fail here too,
        // unless the array is empty.
        if (!paths->is_array() || paths->size() != mesh.bindPoses.size())
            place.FailField("bonePaths", "must hold one bone path per bind pose (" +
                                             std::to_string(mesh.bindPoses.size()) +
                                             "), each a text like \"Hips/Spine\"");
        for (const json& path : *paths)
        {
            if (!path.is_string() || path.get<std::string>().empty())
                place.FailField("bonePaths", "must hold bone paths, each a text like \"Hips/Spine\"");
            mesh.bonePaths.push_back(path.get<std::string>());
        }
    }
    if (Find(given, "rootBonePath") != nullptr)
    {
        mesh.rootBonePath = ReadString(given, "rootBonePath", place, false);
        // An empty path list counts as no list, so a root path beside "bonePaths": [] is refused
        // as well.
        if (mesh.bonePaths.empty())
            place.FailField("rootBonePath", "needs 'bonePaths'");
    }
    if (const json* weights = Find(given, "boneWeights"))
    {
        if (!weights->is_array() || weights->size() != mesh.vertices.size())
            place.FailField("boneWeights", "must hold one record per vertex (" + std::to_string(mesh.vertices.size()) +
                                               "), each {\"weights\": [4 numbers], \"bones\": [4 indices]}");
        // Without bind poses no bone index could be valid. This check also keeps the "size() - 1"
        // in the index message below from wrapping round at zero.
        if (mesh.bindPoses.empty())
            place.FailField("boneWeights", "needs 'bindPoses', one per bone the weights name");
        for (size_t v = 0; v < weights->size(); ++v)
        {
            const json& record = (*weights)[v];
            // The place is narrowed to the record, counted from 1, so a fault in the first
            // vertex's entry reads "bone weight #1".
            const Place recordPlace = place.Inside("bone weight #" + std::to_string(v + 1));
            RequireObject(record, recordPlace, "every entry of 'boneWeights'");
            CheckKeys(record, recordPlace, KeyTables::kMeshSkin);
            MeshBoneWeightDescription weight;
            const json* values = Find(record, "weights");
            const json* bones = Find(record, "bones");
            if (values == nullptr || bones == nullptr)
                recordPlace.Fail("needs 'weights' and 'bones'");
            ReadNumbers(*values, "weights", recordPlace, weight.weights, 4);
            // Written as a negated range test so that a NaN, which fails both comparisons, is
            // refused along with values outside 0 to 1.
            for (float w : weight.weights)
                if (!(w >= 0.0f && w <= 1.0f))
                    recordPlace.FailField("weights", "must hold weights from 0 to 1");
            if (!bones->is_array() || bones->size() != 4)
                recordPlace.FailField("bones", "must hold 4 bone indices");
            for (size_t k = 0; k < 4; ++k)
            {
                const json& bone = (*bones)[k];
                // The index is compared as a 64-bit value before it is narrowed to 32 bits;
                // 4294967296 would otherwise become 0 and pass as the first bone. With two bind
                // poses, 0 and 1 are accepted and 2 is refused. All four entries must be valid
                // indices, even those whose weight is 0.
                if (!bone.is_number_integer() || bone.get<int64_t>() < 0 ||
                    bone.get<int64_t>() >= int64_t(mesh.bindPoses.size()))
                    recordPlace.FailField("bones", "must hold bone indices from 0 to " +
                                                       std::to_string(mesh.bindPoses.size() - 1) +
                                                       " (one bone per bind pose)");
                weight.bones[k] = bone.get<int32_t>();
            }
            mesh.boneWeights.push_back(weight);
        }
    }
}

// Expects a description that passed ReadMeshSkin: it indexes 16 numbers per pose and four weights
// per vertex without checking again. Empty bind poses or weights leave what the mesh already
// holds, whereas the bone hashes and the root hash are always replaced.
void FillMeshSkin(const MeshDescription& description, Mesh& mesh)
{
    if (!description.bindPoses.empty())
    {
        std::vector<Matrix4x4f> poses(description.bindPoses.size());
        // Elements are set one by one through Get(row, column), so the row-by-row order of the
        // description does not depend on how the matrix lays out its memory. Row 1, column 3 comes
        // from number 1 * 4 + 3 = 7.
        for (size_t i = 0; i < poses.size(); ++i)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    poses[i].Get(row, column) = description.bindPoses[i][size_t(row * 4 + column)];
        mesh.SetBindposes(poses.data(), poses.size());
    }
    if (!description.boneWeights.empty())
    {
        // The description's records and the engine's influences are separate types, so the fields
        // are copied singly; entry v stays the data of vertex v.
        std::vector<BoneInfluence> influences(description.boneWeights.size());
        for (size_t v = 0; v < influences.size(); ++v)
            for (int k = 0; k < 4; ++k)
            {
                influences[v].weight[k] = description.boneWeights[v].weights[k];
                influences[v].boneIndex[k] = description.boneWeights[v].bones[k];
            }
        mesh.SetBoneWeights(influences.data(), influences.size());
    }
    // Bones by path hash, for skinning from an Animator's skeleton.
    dynamic_array<uint32_t>& hashes = mesh.GetBoneNameHashes();
    // Cleared first so that filling the same mesh again does not append a second set. The hashes
    // keep the order of the paths, and so of the bind poses.
    hashes.clear();
    for (const std::string& path : description.bonePaths)
        hashes.push_back(ComputeCRC32(path.c_str()));
    // A root hash of 0 stands for no path given.
    mesh.SetRootBoneNameHash(description.rootBonePath.empty() ? 0u : ComputeCRC32(description.rootBonePath.c_str()));
}

void ReadSpriteRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                 SpriteRendererDescription& renderer)
{
    // Sprites neither cast nor receive shadows; they draw with the built-in sprite material unless
    // "materials" names others.
    renderer.castShadows = 0;
    // Neither shadow setting has a key in the sprite field table, so a description cannot change
    // these two values.
    renderer.receiveShadows = false;
    // Set before ReadFields so that names given in the component can replace it.
    renderer.materials = {"Sprites-Default"};
    ReadFields(component, place, kSpriteRendererFields, renderer, [&](const std::string& key) {
        if (key == "sprite")
        {
            const json* sprite = Find(component, "sprite");
            // A missing or null sprite leaves the index at -1, which WriteSpriteRenderer stores as
            // an empty reference.
            if (sprite == nullptr || sprite->is_null())
                return;
            if (!sprite->is_string())
                place.FailField("sprite", "must be the resource path of a sprite of 'sprites', or null");
            renderer.sprite = FindResource(game.sprites, sprite->get<std::string>(), "sprite", "sprites", place);
        }
        else if (key == "color")
        {
            const json* color = Find(component, "color");
            if (color == nullptr)
                return;
            ReadNumbers(*color, "color", place, renderer.color, 4);
            // The test runs on all four components, alpha included, and its negated form refuses
            // NaN too.
            for (float c : renderer.color)
                if (!(c >= 0.0f && c <= 1.0f))
                    place.FailField("color", "must hold colour components from 0 to 1");
        }
        else
            ReadAndResolveMaterials(component, place, game, renderer);
    });
}

// Fills everything except the object indices: "bones" and "rootBone" are kept as names here,
// because the objects they name may come later in the scene than this component.
void ReadSkinnedMeshRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                      SkinnedMeshRendererDescription& renderer)
{
    ReadFields(component, place, kSkinnedMeshRendererFields, renderer, [&](const std::string& key) {
        if (key == "mesh")
        {
            const json* mesh = Find(component, "mesh");
            if (mesh == nullptr || mesh->is_null())
                return;
            if (!mesh->is_string())
                place.FailField("mesh", "must be the resource path of a mesh of 'meshes', or null");
            renderer.mesh = FindResource(game.meshes, mesh->get<std::string>(), "mesh", "meshes", place);
        }
        else if (key == "bones")
        {
            if (const json* bones = Find(component, "bones"))
            {
                if (!bones->is_array())
                    place.FailField("bones", "must be an array of object names, one per bind pose of the mesh");
                for (const json& bone : *bones)
                {
                    if (!bone.is_string())
                        place.FailField("bones", "must hold the names of objects of the scene");
                    renderer.boneNames.push_back(bone.get<std::string>());
                }
            }
            // Without a mesh the expected number is 0, so a renderer that names bones but no mesh
            // is refused.
            const MeshDescription* skin = renderer.mesh >= 0 ? &game.meshes[size_t(renderer.mesh)] : nullptr;
            const size_t bindPoses = skin != nullptr ? skin->bindPoses.size() : 0;
            // A mesh that names its bones by path skins from its Animator's skeleton without bones.
            const bool fromSkeleton =
                skin != nullptr && !skin->bonePaths.empty() && Find(component, "bones") == nullptr;
            // For a mesh with two bind poses, two names pass and one fails. Leaving the key out
            // passes only if the mesh has bone paths. An explicit empty array is not the same as
            // leaving it out: it turns fromSkeleton off, and 0 names against 2 bind poses fails.
            if (renderer.boneNames.size() != bindPoses && !fromSkeleton)
                place.FailField("bones", "names " + std::to_string(renderer.boneNames.size()) +
                                             " bones, but the mesh has " + std::to_string(bindPoses) +
                                             " bind poses (one bone each; none when the mesh gives 'bonePaths')");
        }
        else if (key == "quality")
        {
            const int64_t quality = ReadInteger(component, "quality", place, 0, 0, 4);
            // 3 lies within the 0 to 4 range given to ReadInteger, so it has to be refused
            // separately.
            if (quality == 3)
                place.FailField("quality", "must be 0 (the quality level's), 1, 2 or 4 bones per vertex");
            renderer.quality = int32_t(quality);
        }
        else if (key == "blendShapeWeights")
        {
            const json* weights = Find(component, "blendShapeWeights");
            if (weights == nullptr)
                return;
            if (!weights->is_array())
                place.FailField("blendShapeWeights", "must be an array of numbers");
            // Sized first because ReadNumbers writes straight into the buffer. An empty array
            // skips the call, as there is nothing to read and data() may then be null. The values
            // have no 0 to 1 limit, unlike bone weights.
            renderer.blendShapeWeights.resize(weights->size());
            if (!weights->empty())
                ReadNumbers(*weights, "blendShapeWeights", place, renderer.blendShapeWeights.data(), weights->size());
        }
        else
            ReadAndResolveMaterials(component, place, game, renderer);
    });
}

// Must run after all objects of the scene are read and before the renderers are written. The
// indices stored are positions in scene.objects, so that list must not be reordered or have
// entries removed afterwards.
void ResolveRendererReferences(const Place& scenePlace, SceneDescription& scene)
{
    // Looks through the whole list instead of stopping at the first match, because a name borne by
    // two objects would leave the choice of bone open. Duplicate names are a fault only when a
    // renderer refers to them. The comparison is exact, letter case included, unlike that of
    // resource paths.
    auto findObject = [&](const std::string& name, const Place& place, const char* field) {
        int found = -1;
        for (size_t i = 0; i < scene.objects.size(); ++i)
        {
            if (scene.objects[i].name != name)
                continue;
            if (found >= 0)
                place.FailField(field, "names '" + name + "', which more than one object of the scene is called");
            found = int(i);
        }
        if (found < 0)
        {
            std::vector<std::string> names;
            for (const GameObjectDescription& object : scene.objects)
                names.push_back(object.name);
            place.FailField(field,
                            "names '" + name + "', which is not an object of the scene" + DidYouMean(name, names));
        }
        return found;
    };
    for (GameObjectDescription& object : scene.objects)
    {
        const Place place = scenePlace.Inside("object '" + object.name + "'").Inside("component SkinnedMeshRenderer");
        for (SkinnedMeshRendererDescription* found : FindComponents<SkinnedMeshRendererDescription>(object))
        {
            SkinnedMeshRendererDescription& renderer = *found;
            // Emptied first so that resolving again gives the same list rather than a doubled one.
            // The order of boneNames is kept, which keeps bone i paired with bind pose i.
            renderer.bones.clear();
            for (const std::string& name : renderer.boneNames)
                renderer.bones.push_back(findObject(name, place, "bones"));
            // An unnamed root stays -1 and is stored as path ID 0.
            renderer.rootBone =
                renderer.rootBoneName.empty() ? -1 : findObject(renderer.rootBoneName, place, "rootBone");
        }
    }
}

// The calls follow the stored field order: the renderer base, the sprite reference, then the
// colour. Moving one shifts everything stored after it.
void WriteSpriteRenderer(const GameDescription& game, const SpriteRendererDescription& renderer,
                         int64_t gameObjectPathID, int32_t resourcesFileIndex,
                         const std::vector<int32_t>& materialFileIndices, ObjectDataBuilder& out)
{
    WriteRendererFields(renderer, gameObjectPathID, materialFileIndices, out);
    // The index is tested before the path ID is asked for, since -1 cast to size_t would become a
    // huge index.
    if (renderer.sprite >= 0)
        out.PPtr("Sprite", "m_Sprite", resourcesFileIndex, SpriteAssetPathID(game, size_t(renderer.sprite)));
    else
        out.PPtr("Sprite", "m_Sprite", 0, 0);
    out.Color("m_Color", renderer.color);
    out.Align();
}

// Like the sprite's writer, this emits fields strictly in stored order. ResolveRendererReferences
// must have run, as bones and rootBone index objectPathIDs directly; that list must have one entry
// per scene object, in scene order.
void WriteSkinnedMeshRenderer(const GameDescription& game, const SkinnedMeshRendererDescription& renderer,
                              int64_t gameObjectPathID, const std::vector<int64_t>& objectPathIDs,
                              int32_t resourcesFileIndex, const std::vector<int32_t>& materialFileIndices,
                              ObjectDataBuilder& out)
{
    out.Version(2);
    WriteRendererFields(renderer, gameObjectPathID, materialFileIndices, out);
    out.Int("m_Quality", renderer.quality, kMetaStoredHint);
    out.Bool("m_UpdateWhenOffscreen", renderer.updateWhenOffscreen, kMetaStoredHint);
    out.Align();
    if (renderer.mesh >= 0)
        out.PPtr("Mesh", "m_Mesh", resourcesFileIndex, MeshAssetPathID(game, size_t(renderer.mesh)));
    else
        out.PPtr("Mesh", "m_Mesh", 0, 0);
    // A bone is its object's transform, the path ID after the object's.
    out.Array(
        "vector", "m_Bones", renderer.bones.size(),
        [&](size_t i) {
            // With object path IDs {5, 9}, a bone index of 1 gives transform 9 + 1 = 10. The
            // bounds test lets the callback be called with an index past the end, even for an
            // empty list, and write a null reference instead of reading outside the vector.
            out.PPtr("Transform", "data", 0,
                     i < renderer.bones.size() ? objectPathIDs[size_t(renderer.bones[i])] + 1 : 0);
        },
        kMetaInnerField);
    out.Align();
    out.Array("vector", "m_BlendShapeWeights", renderer.blendShapeWeights.size(), [&](size_t i) {
        // The same bounds test as for the bones, with 0 as the value past the end.
        out.Float("data", i < renderer.blendShapeWeights.size() ? renderer.blendShapeWeights[i] : 0.0f);
    });
    // Uses the same step of one from object to transform as the bones; the test for -1 comes first
    // so that it never becomes an index.
    out.PPtr("Transform", "m_RootBone", 0, renderer.rootBone >= 0 ? objectPathIDs[size_t(renderer.rootBone)] + 1 : 0);
    out.Begin("AABB", "m_AABB");
    // The zero centre and extent are not measured bounds; the dirty flag stored right after the
    // box marks them as still to be computed.
    static const float kZero[3] = {0, 0, 0};
    out.Vector3("m_Center", kZero);
    out.Vector3("m_Extent", kZero);
    out.End();
    // The bounds are computed from the bones when the renderer first needs them.
    out.Bool("m_DirtyAABB", true, kMetaInnerField);
    out.Align();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// The keys ReadMeshSkin accepts in each "boneWeights" record. Its CheckKeys call uses this list,
// so a new key in the record must be added here as well as read there.
constexpr KeyInfo kMeshSkinList[] = {
    {"weights", "array of numbers", "up to four weights"},
    {"bones", "array of integers", "the bones they apply to"},
};
} // namespace
// The count is taken from the array itself, so the table follows when an entry is added.
const KeyTable KeyTables::kMeshSkin = {"skin record", "an entry of a mesh's \"boneWeights\"", kMeshSkinList,
                                       std::size(kMeshSkinList)};
