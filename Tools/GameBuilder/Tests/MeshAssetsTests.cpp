// Meshes of a game description: primitives by name and meshes of given arrays (with sub-meshes,
// optionally compressed) written into "resources.assets" where Resources.Load finds them and
// read back by the player's own mesh class; wrong descriptions refused naming the file, the mesh
// and the field.
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Meshes/BlendShapes.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// Builds JSON game descriptions as text and drives them through the builder's reader and writer,
// then loads the resulting meshes to compare them with what was asked for. A test calls Read,
// which stores the text as game.json in m_Source and parses it into a GameDescription.
// WriteGameFiles then turns that into data files in m_Folder, and LoadMesh finds a mesh again by
// its resource path. The tests of wrong descriptions stop after Read, since the refusal must come
// from the reader and carry a message that locates the fault.
std::string DescriptionWithMeshes(const std::string& meshes, const std::string& textAssets = "[]")
{
    // Both arguments are spliced in unquoted, so each must be a complete JSON value. This also
    // lets a test pass a value of the wrong kind, such as an object where the array of meshes
    // belongs.
    return R"({"companyName": "Studio", "productName": "Game", "textAssets": )" + textAssets + R"(, "meshes": )" +
           meshes + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}

// A square of two triangles and, as a second sub-mesh, its outline as lines; with normals,
// texture coordinates and colours.
const char* const kSquareMesh = R"({"path": "Shapes/Square", "compression": "COMPRESSION",
    "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
    "uv": [[0, 0], [1, 0], [1, 1], [0, 1]],
    "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 0.5]],
    "subMeshes": [{"indices": [0, 2, 1, 0, 3, 2]}, {"topology": "lines", "indices": [0, 1, 1, 2, 2, 3, 3, 0]}]})";

// Gives the square's description with its compression filled in, so that one set of arrays serves
// both the plain and the compressed pass.
std::string SquareMesh(const char* compression)
{
    std::string text = kSquareMesh;
    // The search is case-sensitive, so it passes over the lower-case key "compression" and stops
    // at the placeholder, whose 11 characters are replaced. Renaming the placeholder means
    // changing this count too.
    text.replace(text.find("COMPRESSION"), 11, compression);
    return text;
}
} // namespace

// Keeps the description in a folder of its own, m_Source, apart from m_Folder, which receives the
// written game.
class MeshAssetsTest : public WrittenResourcesTest
{
protected:
    bool Read(const std::string& meshes, GameDescription& game, std::string& error,
              const std::string& textAssets = "[]")
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", DescriptionWithMeshes(meshes, textAssets));
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // The mesh the resources container holds under the path.
    Mesh* LoadMesh(const char* path)
    {
        // The two arrays run in parallel: classIDs[i] is the class of the object whose file ID is
        // pathIDs[i].
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            if (classIDs[i] != ClassID(ResourceManager))
                continue;
            auto* resources = dynamic_pptr_cast<ResourceManager>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
            // A path may lead to several entries, so the range must hold exactly one. A missing
            // path and a path written twice both give null, which the callers' ASSERT_NE reports.
            // Callers pass the path in lower case, as in "shapes/square" for the described
            // "Shapes/Square".
            const ResourceManager::range entries = resources->GetPathRange(path);
            if (std::distance(entries.first, entries.second) != 1)
                return nullptr;
            return dynamic_pptr_cast<Mesh>(PPtrToObject(entries.first->second.GetInstanceID()));
        }
        return nullptr;
    }

    TemporaryFolder m_Source;
};

TEST_F(MeshAssetsTest, GivenArraysAndPrimitivesAreWrittenAsMeshesResourcesLoad)
{
    // The two ends of the compression setting go through the same checks, so the tolerances below
    // must be wide enough for the compressed pass.
    for (const char* compression : {"off", "high"})
    {
        SCOPED_TRACE(compression);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(Read("[" + SquareMesh(compression) + R"(, {"path": "Shapes/Ball", "primitive": "sphere"}])", game,
                         error, R"([])"))
            << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

        Mesh* square = LoadMesh("shapes/square");
        ASSERT_NE(nullptr, square);
        // The mesh is named after the last part of its path: "Shapes/Square" gives "Square".
        EXPECT_STREQ("Square", square->GetName());
        ASSERT_EQ(4u, square->GetVertexCount());
        // Compares the whole mask, so a channel that was not described fails the test just as a
        // lost one does.
        EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                      (1u << kShaderChannelTexCoord0),
                  square->GetAvailableChannels());
        EXPECT_NEAR(1.0f, square->GetVertexBegin()[2].y, 1e-3f);
        EXPECT_NEAR(-1.0f, square->GetNormalBegin()[1].z, 1e-2f);
        // Room for one colour per vertex; the assertion of four vertices above has to come first,
        // or the extraction could run past the array.
        ColorRGBA32 colors[4];
        square->ExtractColorArray(colors);
        // The fourth colour has alpha 0.5, and 0.5 * 255 = 127.5, so about 128 is expected. The
        // margin of 10 accepts 118 to 138.
        EXPECT_NEAR(128, colors[3].a, 10);
        ASSERT_EQ(2u, square->GetSubMeshCount());
        EXPECT_EQ(kPrimitiveLines, square->GetSubMeshFast(1).topology);
        dynamic_array<uint32_t> indices;
        square->GetIndices(indices, 1);
        EXPECT_EQ(8u, indices.size());
        // The outline is 0 1, 1 2, 2 3, 3 0, so the entry at position 6 starts the closing line at
        // vertex 3.
        EXPECT_EQ(3u, indices[6]);
        EXPECT_EQ(std::string(compression) == "high" ? 3 : 0, square->GetMeshCompression());

        Mesh* ball = LoadMesh("shapes/ball");
        ASSERT_NE(nullptr, ball);
        EXPECT_NEAR(0.5f, ball->GetLocalAABB().m_Extent.y, 1e-5f);
        EXPECT_GT(ball->GetTotalIndexCount(), 0u);
        // Restarts the fixture by hand so that the second pass writes and loads from a fresh
        // state. SetUp must follow, because the test framework calls TearDown once more after the
        // body. The mesh pointers of this pass must not be used beyond this point. m_Source is a
        // member and lives on, and Read writes its game.json anew.
        TearDown();
        SetUp();
    }
}

// A triangle with tangents, four texture coordinate sets and a blend shape of two frames, as the
// player reads it back: the values given, the frames' weights and the deltas of the moved
// vertices only.
TEST_F(MeshAssetsTest, TangentsTextureCoordinateSetsAndBlendShapesAreStored)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(R"([{"path": "Face", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2],
        "tangents": [[1, 0, 0, 1], [1, 0, 0, 1], [0, 1, 0, -1]],
        "uv": [[0, 0], [1, 0], [0, 1]], "uv2": [[0.5, 0.5], [0.5, 0.5], [0.5, 0.5]],
        "uv3": [[0.25, 0], [0.25, 0], [0.25, 0]], "uv4": [[0, 0.75], [0, 0.75], [0, 0.75]],
        "blendShapes": [{"name": "Smile", "frames": [
            {"weight": 50, "vertices": [[0, 0, 0], [0, 0.5, 0], [0, 0, 0]]},
            {"weight": 100, "vertices": [[0, 0, 0], [0, 1, 0], [0, 0, 1]], "normals": [[0, 0, 0], [0, 0, 0], [1, 0, 0]]}]}]}])",
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    Mesh* face = LoadMesh("face");
    ASSERT_NE(nullptr, face);
    // The description's "uv", "uv2", "uv3" and "uv4" land in the texture coordinate channels 0 to
    // 3, in that order.
    for (int channel : {kShaderChannelTangent, kShaderChannelTexCoord0, kShaderChannelTexCoord1,
                        kShaderChannelTexCoord2, kShaderChannelTexCoord3})
        EXPECT_TRUE(face->HasChannel(channel)) << channel;
    EXPECT_EQ(-1.0f, face->GetTangentBegin()[2].w);
    EXPECT_EQ(1.0f, face->GetTangentBegin()[2].y);
    // GetUvBegin counts sets from 0, so 1 is "uv2", 2 is "uv3" and 3 is "uv4". No compression is
    // asked for here, so the values are compared exactly.
    EXPECT_EQ(0.5f, face->GetUvBegin(1)[1].x);
    EXPECT_EQ(0.25f, face->GetUvBegin(2)[2].x);
    EXPECT_EQ(0.75f, face->GetUvBegin(3)[0].y);

    // The data is flat: a channel carries the name and the number of frames, shapes holds one
    // entry per frame, fullWeights runs in parallel to shapes, and vertices holds the moved
    // vertices of all frames one after another.
    const BlendShapeData& shapes = face->GetBlendShapeData();
    ASSERT_EQ(1u, shapes.channels.size());
    EXPECT_STREQ("Smile", shapes.channels[0].name.c_str());
    EXPECT_EQ(2, shapes.channels[0].frameCount);
    ASSERT_EQ(2u, shapes.shapes.size());
    EXPECT_EQ(50.0f, shapes.fullWeights[0]);
    EXPECT_EQ(100.0f, shapes.fullWeights[1]);
    EXPECT_EQ(1u, shapes.shapes[0].vertexCount) << "only vertex 1 moves in the first frame";
    EXPECT_EQ(2u, shapes.shapes[1].vertexCount);
    EXPECT_TRUE(shapes.shapes[1].hasNormals);
    // One moved vertex of the first frame plus two of the second make 3. Entry 0 is therefore
    // vertex 1 at weight 50, while entries 1 and 2 belong to the frame of weight 100. The last is
    // vertex 2, whose normal delta is [1, 0, 0].
    ASSERT_EQ(3u, shapes.vertices.size());
    EXPECT_EQ(1u, shapes.vertices[0].index);
    EXPECT_EQ(0.5f, shapes.vertices[0].vertex.y);
    EXPECT_EQ(2u, shapes.vertices[2].index);
    EXPECT_EQ(1.0f, shapes.vertices[2].normal.x);
}

TEST_F(MeshAssetsTest, WrongMeshesAreRefusedWithTheirPlaceAndField)
{
    struct Case
    {
        const char* what;
        const char* meshes;
        const char* message; // after "<description>: "
    };
    // Meshes, sub-meshes, blend shapes and frames are counted from 1 in the messages. Several
    // messages break off before a list of allowed names, as the check compares only the beginning.
    // The case of one path twice shows that paths are compared without regard to case: "S/A" and
    // "s/a" collide, and the later mesh is blamed.
    const Case cases[] = {
        {"not an array", R"({"path": "A"})", "field 'meshes' must be an array of meshes"},
        {"neither primitive nor vertices", R"([{"path": "A"}])", "mesh #1: needs 'primitive' or 'vertices'"},
        {"unknown primitive", R"([{"path": "A", "primitive": "Spere"}])",
         "mesh #1: field 'primitive' names 'Spere', which is not one of"},
        {"primitive with vertices", R"([{"path": "A", "primitive": "Cube", "vertices": [[0, 0, 0]]}])",
         "mesh #1: field 'vertices' cannot be given with 'primitive'"},
        {"misspelt key", R"([{"path": "A", "vertice": [[0, 0, 0]]}])",
         "mesh #1: unknown field 'vertice' (did you mean 'vertices'?)"},
        {"a vertex of two numbers", R"([{"path": "A", "vertices": [[0, 0]]}])",
         "mesh #1: field 'vertices' must be an array of 3 numbers"},
        {"normals for another count", R"([{"path": "A", "vertices": [[0, 0, 0], [1, 0, 0]], "normals": [[0, 1, 0]]}])",
         "mesh #1: field 'normals' must hold one entry per vertex (1 given for 2 vertices)"},
        {"a colour above 1", R"([{"path": "A", "vertices": [[0, 0, 0]], "colors": [[2, 0, 0, 1]]}])",
         "mesh #1: field 'colors' must hold colour components from 0 to 1"},
        {"an index past the vertices",
         R"([{"path": "A", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 3]}])",
         "mesh #1: field 'indices' must hold vertex indices from 0 to 2"},
        {"triangles not in threes",
         R"([{"path": "A", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "subMeshes": [{"indices": [0, 1]}]}])",
         "mesh #1, sub-mesh #1: field 'indices' must hold a multiple of 3 indices for triangles (2 given)"},
        {"unknown topology",
         R"([{"path": "A", "vertices": [[0, 0, 0]], "subMeshes": [{"topology": "fan", "indices": [0]}]}])",
         "mesh #1, sub-mesh #1: field 'topology' names 'fan', which is not one of"},
        {"unknown compression", R"([{"path": "A", "primitive": "Quad", "compression": "max"}])",
         "mesh #1: field 'compression' names 'max', which is not one of \"off\", \"low\", \"medium\", \"high\""},
        {"one path twice", R"([{"path": "S/A", "primitive": "Quad"}, {"path": "s/a", "primitive": "Cube"}])",
         "mesh #2: field 'path' names 's/a', which another mesh has already"},
        {"a bad path", R"([{"path": "S//A", "primitive": "Quad"}])", "mesh #1: field 'path' must be a resource path"},
        {"a tangent without its sign", R"([{"path": "A", "vertices": [[0, 0, 0]], "tangents": [[1, 0, 0, 0]]}])",
         "mesh #1: field 'tangents' must hold tangents [x, y, z, w] whose w is 1 or -1"},
        {"a second set for another count", R"([{"path": "A", "vertices": [[0, 0, 0]], "uv3": [[0, 0], [1, 1]]}])",
         "mesh #1: field 'uv3' must hold one entry per vertex (2 given for 1 vertices)"},
        {"a blend shape frame short of vertices",
         R"([{"path": "A", "vertices": [[0, 0, 0], [1, 0, 0]], "blendShapes": [{"name": "B", "frames": [
            {"vertices": [[0, 0, 0]]}]}]}])",
         "mesh #1, blend shape #1, frame #1: field 'vertices' must hold one [x, y, z] delta per vertex (2 vertices)"},
        {"blend shape weights falling",
         R"([{"path": "A", "vertices": [[0, 0, 0]], "blendShapes": [{"name": "B", "frames": [
            {"weight": 50, "vertices": [[0, 1, 0]]}, {"weight": 20, "vertices": [[0, 2, 0]]}]}]}])",
         "mesh #1, blend shape #1, frame #2: field 'weight' must be above the weight of the frame before"},
        {"two blend shapes of one name",
         R"([{"path": "A", "vertices": [[0, 0, 0]], "blendShapes": [{"name": "B", "frames": [{"vertices": [[0, 1, 0]]}]},
            {"name": "B", "frames": [{"vertices": [[0, 2, 0]]}]}]}])",
         "mesh #1, blend shape #2: field 'name' names 'B', which another blend shape has already"},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(c.meshes, game, error)) << c.what;
        // Position 0 is required, so the error must open with the description's full path. The
        // slash binds tighter than the plus, so the path is joined before the rest is appended.
        EXPECT_EQ(0u, error.find(m_Source / "game.json" + ": " + c.message)) << c.what << ": " << error;
    }

    // This case stands apart from the table because it needs a text asset and the file behind it.
    // The file exists, so the shared path is the fault left to find: "Lore/A" and "lore/a" count
    // as one path across both kinds of asset.
    TemporaryFolder::WriteFile(m_Source / "a.txt", "a");
    GameDescription game;
    std::string error;
    EXPECT_FALSE(
        Read(R"([{"path": "Lore/A", "primitive": "Quad"}])", game, error, R"([{"file": "a.txt", "path": "lore/a"}])"));
    EXPECT_NE(std::string::npos, error.find("mesh #1: field 'path' names 'Lore/A', which a text asset has already"))
        << error;
}

TEST_F(MeshAssetsTest, TooManyVerticesForSixteenBitIndicesAreRefused)
{
    // 65536 is the first count beyond the limit of 65535. The vertices all lie at one point, since
    // their number is what matters here, and the first goes without a leading comma to keep the
    // array valid JSON.
    std::string vertices = "[";
    for (int i = 0; i < 65536; ++i)
        vertices += i == 0 ? "[0, 0, 0]" : ", [0, 0, 0]";
    vertices += "]";
    GameDescription game;
    std::string error;
    EXPECT_FALSE(Read(R"([{"path": "Big", "vertices": )" + vertices + "}]", game, error));
    EXPECT_NE(std::string::npos, error.find("mesh #1: field 'vertices' holds 65536 vertices; a mesh has at most 65535"))
        << error;
}
