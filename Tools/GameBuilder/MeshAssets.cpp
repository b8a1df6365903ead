/*
 * Turns the "meshes" of a game description into stored mesh objects, and lends their triangles to
 * other code. Reading checks each JSON entry and keeps it as a plain MeshDescription in the
 * GameDescription; writing later builds a temporary engine Mesh from that record and stores the
 * bytes of the engine's own serialization together with its type tree. A record holds either the
 * name of a primitive shape or its own geometry, and both the writing and the triangle lookup
 * branch on whether that name is empty. The building step repeats none of the reader's checks on
 * counts and index ranges, so a record has to pass through the reader first.
 */
#include "Tools/GameBuilder/MeshAssets.h"
#include <iterator>
#include "Tools/GameBuilder/EngineClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/MeshBlendShapes.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/SkinAndSpriteWriters.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The position of a name is the topology value itself: ReadMeshSubMesh compares it with
// kPrimitiveTriangles and kPrimitiveQuads, and FillMesh hands it to SetIndices. The order must
// therefore stay that of the engine's constants.
const char* const kMeshTopologyNames[] = {"triangles", "strip", "quads", "lines", "linestrip", "points"};
// The position is the compression level passed to SetMeshCompression, so "off" is 0 and "high" is
// 3.
const char* const kMeshCompressionNames[] = {"off", "low", "medium", "high"};

// One of the names (letter case aside), as its index; a fault naming the closest one otherwise.
int ReadMeshNamedChoice(const json& object, const char* key, const Place& place, const char* const* names, size_t count,
                        int fallback)
{
    // A missing key gives the fallback, while a key that is present has to match. There is no
    // return after the last FailField, so the function relies on that call not returning.
    const json* value = Find(object, key);
    if (value == nullptr)
        return fallback;
    const std::vector<std::string> candidates(names, names + count);
    std::string list;
    for (size_t i = 0; i < count; ++i)
        list += (i == 0 ? "\"" : ", \"") + candidates[i] + "\"";
    if (value->is_string())
    {
        for (size_t i = 0; i < count; ++i)
            if (StringToLower(value->get<std::string>()) == StringToLower(candidates[i]))
                return int(i);
        place.FailField(key, "names '" + value->get<std::string>() + "', which is not one of " + list +
                                 DidYouMean(value->get<std::string>(), candidates));
    }
    place.FailField(key, "must be one of " + list);
}

// An array of one value of n numbers per vertex (or any count when vertexCount is 0).
template<size_t N>
std::vector<std::array<float, N>> ReadMeshVectors(const json& object, const char* key, const Place& place,
                                                  size_t vertexCount, const char* what)
{
    std::vector<std::array<float, N>> values;
    const json* given = Find(object, key);
    if (given == nullptr)
        return values;
    // An array that is given but empty is a fault, so an empty result can only mean that the key
    // was absent. FillMesh depends on this when it skips empty arrays.
    if (!given->is_array() || given->empty())
        place.FailField(key, "must be a non-empty array of " + std::string(what));
    for (const json& element : *given)
    {
        std::array<float, N> value;
        ReadNumbers(element, key, place, value.data(), N);
        values.push_back(value);
    }
    // Only "vertices" itself is read with a count of 0, since it sets the count for the others.
    // With 4 vertices, 3 normals fail here with "3 given for 4 vertices".
    if (vertexCount != 0 && values.size() != vertexCount)
        place.FailField(key, "must hold one entry per vertex (" + std::to_string(values.size()) + " given for " +
                                 std::to_string(vertexCount) + " vertices)");
    return values;
}

MeshSubMeshDescription ReadMeshSubMesh(const json& given, const Place& place, size_t vertexCount)
{
    RequireObject(given, place, "a sub-mesh");
    CheckKeys(given, place, KeyTables::kSubMesh);
    MeshSubMeshDescription subMesh;
    subMesh.topology = ReadMeshNamedChoice(given, "topology", place, kMeshTopologyNames, 6, 0);
    const json* indices = Find(given, "indices");
    if (indices == nullptr || !indices->is_array())
        place.FailField("indices", "must be an array of vertex indices");
    for (const json& index : *indices)
    {
        // The sign is tested before the value is read as unsigned, where a negative number would
        // turn into a huge one. With 4 vertices the indices 0 to 3 pass and 4 fails. The vertex
        // count is at least 1 here because an empty "vertices" is refused earlier, so the
        // subtraction in the message cannot wrap.
        if (!index.is_number_integer() || index.get<int64_t>() < 0 || index.get<uint64_t>() >= vertexCount)
            place.FailField("indices", "must hold vertex indices from 0 to " + std::to_string(vertexCount - 1));
        subMesh.indices.push_back(index.get<uint32_t>());
    }
    // A triangle takes 3 indices and a quad 4, so 7 indices for triangles leave a remainder of 1
    // and fail. The multiple 1 lets any count through, and an empty array passes for every
    // topology.
    const size_t multiple = subMesh.topology == kPrimitiveTriangles ? 3 : (subMesh.topology == kPrimitiveQuads ? 4 : 1);
    if (subMesh.indices.size() % multiple != 0)
        place.FailField("indices", "must hold a multiple of " + std::to_string(multiple) + " indices for " +
                                       kMeshTopologyNames[subMesh.topology] + " (" +
                                       std::to_string(subMesh.indices.size()) + " given)");
    return subMesh;
}

void ReadMeshDescription(const json& given, const Place& place, MeshDescription& mesh)
{
    RequireObject(given, place, "every entry of 'meshes'");
    CheckKeys(given, place, KeyTables::kMesh);
    mesh.path = ReadString(given, "path", place, true);
    mesh.compression = ReadMeshNamedChoice(given, "compression", place, kMeshCompressionNames, 4, 0);
    if (Find(given, "primitive") != nullptr)
    {
        // The primitive branch returns before any geometry is read, so a geometry key missing from
        // this list would be ignored without a word. A new geometry key has to be added here too;
        // only "path" and "compression" go with a primitive.
        for (const char* key : {"vertices", "normals", "tangents", "uv", "uv2", "uv3", "uv4", "colors", "triangles",
                                "subMeshes", "bindPoses", "boneWeights", "bonePaths", "rootBonePath", "blendShapes"})
            if (Find(given, key) != nullptr)
                place.FailField(key, "cannot be given with 'primitive' (a primitive has its own geometry)");
        // Stores the table's spelling instead of the given one: "cube" is kept as "Cube". The
        // later shape lookups then work on a known name whatever letter case the description used.
        mesh.primitive = kBuiltinPrimitiveNames[ReadMeshNamedChoice(given, "primitive", place, kBuiltinPrimitiveNames,
                                                                    kBuiltinPrimitiveCount, 0)];
        return;
    }
    if (Find(given, "vertices") == nullptr)
        place.Fail("needs 'primitive' or 'vertices'");
    mesh.vertices = ReadMeshVectors<3>(given, "vertices", place, 0, "positions [x, y, z]");
    // Tested before the other arrays are read, because this count is the one they are all measured
    // against.
    if (mesh.vertices.size() > kMaxMeshVertexCount)
        place.FailField("vertices", "holds " + std::to_string(mesh.vertices.size()) +
                                        " vertices; a mesh has at most 65535 (its indices are 16-bit)");
    const size_t n = mesh.vertices.size();
    mesh.normals = ReadMeshVectors<3>(given, "normals", place, n, "normals [x, y, z]");
    mesh.uv = ReadMeshVectors<2>(given, "uv", place, n, "texture coordinates [u, v]");
    const char* const extraUvKeys[3] = {"uv2", "uv3", "uv4"};
    // Set 0 here is "uv2", which FillMesh stores as texture coordinate channel 1; channel 0 is the
    // separate "uv" array.
    for (int set = 0; set < 3; ++set)
        mesh.extraUv[set] = ReadMeshVectors<2>(given, extraUvKeys[set], place, n, "texture coordinates [u, v]");
    mesh.tangents = ReadMeshVectors<4>(given, "tangents", place, n, "tangents [x, y, z, w]");
    // The w of a tangent gives only the direction of the bitangent, so it is a sign and the exact
    // comparison is intended: 0.5 or 0 is refused.
    for (const std::array<float, 4>& tangent : mesh.tangents)
        if (tangent[3] != 1.0f && tangent[3] != -1.0f)
            place.FailField("tangents", "must hold tangents [x, y, z, w] whose w is 1 or -1");
    mesh.colors = ReadMeshVectors<4>(given, "colors", place, n, "colours [r, g, b, a]");
    for (const std::array<float, 4>& color : mesh.colors)
        for (float component : color)
            if (component < 0.0f || component > 1.0f)
                place.FailField("colors", "must hold colour components from 0 to 1");
    const json* triangles = Find(given, "triangles");
    const json* subMeshes = Find(given, "subMeshes");
    if (triangles != nullptr && subMeshes != nullptr)
        place.FailField("triangles", "cannot be given with 'subMeshes' (it is the one sub-mesh of triangles)");
    // The short form is wrapped as {"indices": [...]} so that it passes the same checks as a full
    // sub-mesh. With no "topology" key the fallback 0 applies, which is triangles. The doubled
    // braces matter: they make an object with one key, where single braces would make an array.
    if (triangles != nullptr)
        mesh.subMeshes.push_back(ReadMeshSubMesh(json{{"indices", *triangles}}, place, n));
    if (subMeshes != nullptr)
    {
        if (!subMeshes->is_array() || subMeshes->empty())
            place.FailField("subMeshes", "must be a non-empty array of sub-meshes");
        for (size_t i = 0; i < subMeshes->size(); ++i)
            mesh.subMeshes.push_back(
                ReadMeshSubMesh((*subMeshes)[i], place.Inside("sub-mesh #" + std::to_string(i + 1)), n));
    }
    // Skin and blend shapes are read last, when the vertices they refer to are already in the
    // record and counted.
    ReadMeshSkin(given, place, mesh);
    mesh.blendShapes = ReadMeshBlendShapes(given, place, n);
}

// Builds the engine mesh from a checked record. Every per-vertex array is passed with the vertex
// count n instead of its own size, which holds only because the reader refused arrays of another
// length. The casts need the engine's vector types to be laid out as plain consecutive floats,
// like the std::array elements.
void FillMesh(const MeshDescription& description, Mesh& mesh)
{
    if (!description.primitive.empty())
    {
        // The shape is used without a test for a negative result, unlike in MeshTriangles, since
        // the reader stores only names from the primitive table.
        BuildPrimitiveMesh(mesh, PrimitiveMeshShape(FindPrimitiveMeshShape(description.primitive.c_str())));
        return;
    }
    const size_t n = description.vertices.size();
    mesh.SetVertices(reinterpret_cast<const Vector3f*>(description.vertices.data()), n);
    if (!description.normals.empty())
        mesh.SetNormals(reinterpret_cast<const Vector3f*>(description.normals.data()), n);
    if (!description.tangents.empty())
        mesh.SetTangents(reinterpret_cast<const Vector4f*>(description.tangents.data()), n);
    if (!description.uv.empty())
        mesh.SetUv(0, reinterpret_cast<const Vector2f*>(description.uv.data()), n);
    for (int set = 0; set < 3; ++set)
        if (!description.extraUv[set].empty())
            mesh.SetUv(set + 1, reinterpret_cast<const Vector2f*>(description.extraUv[set].data()), n);
    if (!description.colors.empty())
    {
        std::vector<ColorRGBA32> colors;
        for (const std::array<float, 4>& c : description.colors)
            colors.push_back(ColorRGBA32(ColorRGBAf(c[0], c[1], c[2], c[3])));
        mesh.SetColors(colors.data(), n);
    }
    // The count is set before the loop fills the sub-meshes by index. A record with vertices but
    // neither "triangles" nor "subMeshes" still gets one sub-mesh, and no indices are set for it.
    mesh.SetSubMeshCount(description.subMeshes.empty() ? 1 : description.subMeshes.size(), false);
    for (size_t i = 0; i < description.subMeshes.size(); ++i)
    {
        const MeshSubMeshDescription& subMesh = description.subMeshes[i];
        mesh.SetIndices(subMesh.indices.data(), subMesh.indices.size(), i, subMesh.topology);
    }
    FillMeshSkin(description, mesh);
    FillMeshBlendShapes(description.blendShapes, mesh);
    // Comes last so that the bounds are computed from the finished geometry.
    mesh.RecalculateBounds();
}
} // namespace

void ReadMeshDescriptions(const json& meshes, GameDescription& game)
{
    if (!meshes.is_array())
        Place().FailField("meshes", "must be an array of meshes");
    for (const json& given : meshes)
    {
        // Meshes are numbered from 1 by how many are already stored, so the first entry is "mesh
        // #1". The path is checked before the mesh is added, while the game does not yet hold the
        // mesh itself.
        const Place place("mesh #" + std::to_string(game.meshes.size() + 1));
        MeshDescription mesh;
        ReadMeshDescription(given, place, mesh);
        CheckResourcePath(game, mesh.path, "mesh", place);
        game.meshes.push_back(mesh);
    }
}

// Stores one mesh by letting the engine class serialize itself, so the layout follows the class
// and is not written out by hand here. False means that no Mesh could be produced, and then
// nothing has been added to the file.
bool WriteMeshObject(const MeshDescription& description, int64_t pathID, SerializedFileWriter& file)
{
    EnsureEngineClassesRegistered();
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    if (mesh == nullptr)
        return false; // the engine's mesh class is not the one registered: nothing to write with
    FillMesh(description, *mesh);
    // The object is named by the last part of its path: "Props/Tools/Axe" gives "Axe", and a path
    // without a slash is used whole.
    const size_t slash = description.path.rfind('/');
    mesh->SetName((slash == std::string::npos ? description.path : description.path.substr(slash + 1)).c_str());
    mesh->SetMeshCompression(uint8_t(description.compression));

    // The type tree describes the fields of the bytes written below, so both are taken from the
    // same object and handed over together.
    TypeTree tree;
    BuildTypeTree(*mesh, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    mesh->VirtualRedirectTransfer(transfer);
    // The writer is cached, so it has to finish before the bytes are passed to the file.
    transfer.GetCachedWriter().FinishWriting();
    file.AddRawObject(pathID, ClassID(Mesh), bytes, &tree);
    // The mesh was produced only to be serialized and belongs to this function, so it is destroyed
    // once its bytes are in the file.
    DestroySingleObject(mesh);
    return true;
}

void WriteMeshAssets(const GameDescription& game, SerializedFileWriter& file)
{
    // The first failure ends the loop: it means the mesh class cannot be produced, which would
    // stop the remaining meshes as well.
    for (size_t i = 0; i < game.meshes.size(); ++i)
        if (!WriteMeshObject(game.meshes[i], MeshAssetPathID(game, i), file))
            return;
}

// Collects vertices and triangle indices by the path of a described mesh or, when no path matches,
// by the name of a primitive. Paths are compared exactly, letter case included, and a described
// mesh wins over a primitive of the same name. Both outputs are cleared first, so they are empty
// when the result is false.
bool MeshTriangles(const GameDescription& game, const std::string& name, std::vector<Vector3f>& vertices,
                   std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const MeshDescription* description = nullptr;
    for (const MeshDescription& mesh : game.meshes)
        if (mesh.path == name)
            description = &mesh;
    if (description != nullptr && description->primitive.empty())
    {
        for (const std::array<float, 3>& v : description->vertices)
            vertices.emplace_back(v[0], v[1], v[2]);
        // The sub-meshes share one vertex array, so their indices are joined unchanged: [0, 1, 2]
        // and [2, 1, 3] give 0, 1, 2, 2, 1, 3. Sub-meshes of another topology are left out, so the
        // result can be true with no indices at all.
        for (const MeshSubMeshDescription& subMesh : description->subMeshes)
            if (subMesh.topology == kPrimitiveTriangles)
                indices.insert(indices.end(), subMesh.indices.begin(), subMesh.indices.end());
        return true;
    }
    // Reached by a described primitive, through its stored shape name, or by a name that no mesh
    // has. A negative shape means the name is not a primitive either.
    const int shape = FindPrimitiveMeshShape(description != nullptr ? description->primitive.c_str() : name.c_str());
    if (shape < 0)
        return false;
    EnsureEngineClassesRegistered();
    Mesh* mesh = dynamic_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    if (mesh == nullptr)
        return false;
    BuildPrimitiveMesh(*mesh, PrimitiveMeshShape(shape));
    // The vector is sized first because ExtractVertexArray gets only a pointer to write through.
    vertices.resize(mesh->GetVertexCount());
    mesh->ExtractVertexArray(vertices.data());
    dynamic_array<uint32_t> subMeshIndices(kMemTempAlloc);
    for (size_t i = 0; i < mesh->GetSubMeshCount(); ++i)
    {
        if (mesh->GetSubMeshFast(i).topology != kPrimitiveTriangles)
            continue;
        mesh->GetIndices(subMeshIndices, i);
        indices.insert(indices.end(), subMeshIndices.begin(), subMeshIndices.end());
    }
    DestroySingleObject(mesh);
    return true;
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// CheckKeys is given this list for each mesh entry, so a key read above needs its row here. The
// choices for "primitive" and "compression" are spelled out again in the text and have to be kept
// in step with the name arrays.
constexpr KeyInfo kMeshList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"primitive", "one of \"Cube\", \"Sphere\", \"Capsule\", \"Cylinder\", \"Plane\", \"Quad\"",
     "a built-in shape instead of vertices"},
    {"vertices", "array of [x, y, z]", "positions"},
    {"normals", "array of [x, y, z]", "normals"},
    {"tangents", "array of [x, y, z, w]", "tangents"},
    {"uv", "array of [u, v]", "first texture coordinates"},
    {"uv2", "array of [u, v]", "second texture coordinates"},
    {"uv3", "array of [u, v]", "third texture coordinates"},
    {"uv4", "array of [u, v]", "fourth texture coordinates"},
    {"colors", "array of [r, g, b, a]", "vertex colours"},
    {"triangles", "array of integers", "vertex indices, three per triangle"},
    {"subMeshes", "array", "sub-meshes with their own indices"},
    {"compression", "one of \"off\", \"low\", \"medium\", \"high\"", "how the vertices are compressed"},
    {"bindPoses", "array", "inverse bind matrices of the bones"},
    {"boneWeights", "array", "per-vertex skin records"},
    {"bonePaths", "array of strings", "the bones' paths below the avatar root, one per bind pose"},
    {"rootBonePath", "string", "the root bone's path below the avatar root"},
    {"blendShapes", "array", "blend shapes"},
};
// Also applies to the short "triangles" form, which is wrapped as a sub-mesh object before it is
// read.
constexpr KeyInfo kSubMeshList[] = {
    {"topology", "one of \"triangles\", \"strip\", \"quads\", \"lines\", \"linestrip\", \"points\"",
     "how the indices join"},
    {"indices", "array of integers", "vertex indices"},
};
} // namespace
// The row counts are taken from the lists, so adding a row needs no change here.
const KeyTable KeyTables::kMesh = {"mesh", "an entry of \"meshes\"", kMeshList, std::size(kMeshList)};
const KeyTable KeyTables::kSubMesh = {"sub-mesh", "an entry of \"subMeshes\"", kSubMeshList, std::size(kSubMeshList)};
