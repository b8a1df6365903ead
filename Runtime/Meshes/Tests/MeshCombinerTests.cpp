// Combining meshes: merged and separate sub-meshes, mirrored winding, channels some inputs lack,
// texture-coordinate widening and lightmap scale and offset, skins with re-based bones, and the
// checks that skip instances or refuse the whole call.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"

using MeshesTests::FillMesh;
using MeshesTests::FillQuad;
using MeshesTests::LogCapture;
using MeshesTests::ScopedMesh;

namespace
{
// Combines small quads and triangles whose results can be written out by hand. CombineOf wraps a
// mesh and a transform as one instance, CombineMeshes writes the list into a destination mesh, and
// CombinedIndices reads one of its sub-meshes back. The vertices of the instances follow each
// other in list order, so with quads vertex 4 is the first of the second input, and many
// expectations index the result that way. The last two arguments of CombineMeshes choose merging
// into one sub-mesh and use of the transforms.
CombineInstance CombineOf(Mesh& mesh, const Matrix4x4f& transform = Matrix4x4f::identity)
{
    CombineInstance instance;
    instance.mesh = &mesh;
    instance.transform = transform;
    return instance;
}

std::vector<uint32_t> CombinedIndices(const Mesh& mesh, size_t subMesh)
{
    dynamic_array<uint32_t> indices;
    mesh.GetIndices(indices, subMesh);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}
} // namespace

TEST(MeshCombiner, MergedQuadsShareOneSubMeshWithRaisedIndices)
{
    ScopedMesh a, b, combined;
    FillQuad(*a);
    // The offset moves the quad along x, so its vertex 1 lies at x = 6; the transform below adds
    // only the z of 2.
    FillQuad(*b, 5.0f);
    CombineInstances instances;
    instances.push_back(CombineOf(*a));
    Matrix4x4f up;
    up.SetTranslate(Vector3f(0, 0, 2));
    instances.push_back(CombineOf(*b, up));
    CombineMeshes(instances, *combined, true, true);
    ASSERT_EQ(8u, combined->GetVertexCount());
    ASSERT_EQ(1u, combined->GetSubMeshCount());
    // The second quad's 0, 1, 2, 0, 2, 3 is raised by the 4 vertices before it.
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), CombinedIndices(*combined, 0));
    EXPECT_EQ(2.0f, combined->GetVertexBegin()[5].z);
    EXPECT_EQ(6.0f, combined->GetVertexBegin()[5].x);
    EXPECT_EQ(6.0f, combined->GetLocalAABB().GetMax().x);

    // Combining again into the same mesh replaces what it held. Unmerged, each instance keeps its
    // own sub-mesh, and the indices still count from the start of the whole mesh.
    CombineMeshes(instances, *combined, false, false);
    ASSERT_EQ(2u, combined->GetSubMeshCount());
    EXPECT_EQ(std::vector<uint32_t>({4, 5, 6, 4, 6, 7}), CombinedIndices(*combined, 1));
    EXPECT_EQ(0.0f, combined->GetVertexBegin()[5].z) << "without transforms";
}

TEST(MeshCombiner, AMirroringTransformReversesTheWinding)
{
    ScopedMesh a, combined;
    FillMesh(*a, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    Matrix4x4f mirror;
    // A scale with one negative axis has a negative determinant and turns triangles over.
    // Reversing the index order keeps the same side facing front.
    mirror.SetScale(Vector3f(-1, 1, 1));
    CombineInstances instances;
    instances.push_back(CombineOf(*a, mirror));
    CombineMeshes(instances, *combined, true, true);
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 0}), CombinedIndices(*combined, 0));
    EXPECT_EQ(-1.0f, combined->GetVertexBegin()[1].x);
}

TEST(MeshCombiner, ChannelsAnInputLacksGetDefaults)
{
    ScopedMesh plain, rich, combined;
    FillQuad(*plain);
    FillQuad(*rich);
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    rich->SetNormals(normals, 4);
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    rich->SetColors(red, 4);
    // The handedness in w is -1 and has to arrive as it is; only x, y and z are directions to be
    // transformed.
    const Vector4f tangents[4] = {Vector4f(0, 1, 0, -1), Vector4f(0, 1, 0, -1), Vector4f(0, 1, 0, -1),
                                  Vector4f(0, 1, 0, -1)};
    rich->SetTangents(tangents, 4);
    Matrix4x4f scaled;
    // Scaling by 2 would leave normals and tangents with length 2 if they were not normalised
    // afterwards.
    scaled.SetScale(Vector3f(2, 2, 2));
    CombineInstances instances;
    instances.push_back(CombineOf(*plain));
    instances.push_back(CombineOf(*rich, scaled));
    CombineMeshes(instances, *combined, true, true);
    ColorRGBA32 colors[8];
    combined->ExtractColorArray(colors);
    // Vertices 0 to 3 come from the plain quad and get the defaults: normal (0, 1, 0), white, and
    // a tangent along x. Vertices 4 to 7 are the rich quad's own.
    EXPECT_EQ(0.0f, combined->GetNormalBegin()[0].z);
    EXPECT_EQ(1.0f, combined->GetNormalBegin()[0].y);
    EXPECT_NEAR(1.0f, combined->GetNormalBegin()[4].z, 1e-6f) << "uniform scale divided out";
    EXPECT_EQ(255, colors[0].g) << "white for the mesh without colours";
    EXPECT_EQ(0, colors[4].g);
    EXPECT_EQ(1.0f, combined->GetTangentBegin()[0].x);
    EXPECT_NEAR(1.0f, combined->GetTangentBegin()[5].y, 1e-6f);
    EXPECT_EQ(-1.0f, combined->GetTangentBegin()[5].w);
}

TEST(MeshCombiner, TextureCoordinatesWidenAndTakeLightmapScaleAndOffset)
{
    ScopedMesh a, b, c, combined;
    FillQuad(*a);
    FillQuad(*b);
    FillQuad(*c);
    const float uvA[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    // A has only set 0, with three components, and B only set 1, with two. The result has both
    // sets, and both are three wide because A's set 0 also fills in for its missing set 1.
    a->SetUv(0, uvA, 3, 4);
    const float uvB[8] = {4, 5, 4, 5, 4, 5, 4, 5};
    b->SetUv(1, uvB, 2, 4);
    CombineInstances instances;
    instances.push_back(CombineOf(*a));
    instances.push_back(CombineOf(*b));
    CombineMeshes(instances, *combined, true, false);
    EXPECT_EQ(3, combined->GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension);
    EXPECT_EQ(3, combined->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension);
    float set0[24], set1[24];
    combined->ExtractUvArray(0, set0, 3);
    combined->ExtractUvArray(1, set1, 3);
    // Each vertex takes three floats here, so element 2 is the third component of A's first vertex
    // and element 12 the first component of B's first vertex.
    EXPECT_EQ(3.0f, set1[2]) << "A's set 1 falls back to its set 0";
    EXPECT_EQ(4.0f, set1[12]);
    EXPECT_EQ(0.0f, set1[14]) << "B's two components, then 0";
    EXPECT_EQ(0.0f, set0[12]) << "B has nothing at or below set 0";

    const float uvC[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    c->SetUv(0, uvC, 2, 4);
    CombineInstances lit;
    lit.push_back(CombineOf(*c));
    // The scale is in x and y and the offset in z and w: 1 * 0.5 + 0.25 = 0.75 and 1 * 0.5 + 0 =
    // 0.5. The mesh has only set 0, which is the source for the lightmap coordinates in set 1.
    lit[0].lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    CombineMeshes(lit, *combined, true, false);
    float lightmap[8];
    combined->ExtractUvArray(1, lightmap, 2);
    EXPECT_EQ(0.75f, lightmap[0]);
    EXPECT_EQ(0.5f, lightmap[1]);
}

TEST(MeshCombiner, SkinsKeepTheirBonesAfterTheEarlierMeshesBones)
{
    ScopedMesh a, b, combined;
    FillQuad(*a);
    FillQuad(*b);
    BoneInfluence weights[4];
    for (BoneInfluence& w : weights)
    {
        w.weight[0] = 1;
        w.boneIndex[0] = 1;
    }
    a->SetBoneWeights(weights, 4);
    b->SetBoneWeights(weights, 4);
    Matrix4x4f poses[3];
    // The bind poses, not the bones in use, decide how far later meshes shift: A brings 2, so B's
    // bone 1 becomes 1 + 2 = 3, and the total is 2 + 3 = 5.
    a->SetBindposes(poses, 2);
    b->SetBindposes(poses, 3);
    CombineInstances instances;
    instances.push_back(CombineOf(*a));
    instances.push_back(CombineOf(*b));
    CombineMeshes(instances, *combined, true, false);
    EXPECT_EQ(5u, combined->GetBindposeCount());
    ASSERT_NE(nullptr, combined->GetBoneWeights());
    EXPECT_EQ(1, combined->GetBoneWeights()[0].boneIndex[0]);
    EXPECT_EQ(3, combined->GetBoneWeights()[4].boneIndex[0]);
}

TEST(MeshCombiner, BadInstancesAreSkippedAndBadDestinationsRefused)
{
    ScopedMesh a, unreadable, destination;
    a->SetName("alpha");
    FillQuad(*a);
    FillQuad(*unreadable);
    unreadable->SetName("locked");
    unreadable->SetIsReadable(false);
    // The destination starts with 3 vertices, so the 4 found below prove that the one good
    // instance was still combined.
    FillMesh(*destination, {Vector3f(9, 9, 9), Vector3f(8, 9, 9), Vector3f(9, 8, 9)}, {0, 1, 2});
    destination->SetName("target");

    CombineInstances instances;
    instances.push_back(CombineOf(*a));
    instances.push_back(CombineInstance()); // no mesh
    instances.push_back(CombineOf(*a));
    // The mesh has a single sub-mesh, so index 5 names none.
    instances.back().subMeshIndex = 5;
    instances.push_back(CombineOf(*unreadable));
    {
        // Ends with this block, so the messages about skipped instances cannot be taken for those
        // of the refusals below.
        LogCapture log;
        CombineMeshes(instances, *destination, true, false);
        EXPECT_TRUE(log.Contains("Combine mesh instance 1 is null."));
        EXPECT_TRUE(log.Contains("Submesh index 5 is invalid for mesh alpha."));
        EXPECT_TRUE(log.Contains("Cannot combine mesh that does not allow access: locked"));
        EXPECT_EQ(4u, destination->GetVertexCount());
    }
    struct Refusal
    {
        const char* name;
        bool destinationReadable;
        bool destinationAmongInputs;
        const char* message;
    };
    const Refusal refusals[] = {
        {"destination not readable", false, false, "Cannot combine into mesh that does not allow access: target"},
        {"destination among the inputs", true, true,
         "Cannot combine into a mesh that is also in the CombineInstances input: target"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.name);
        // Set anew for each case: the first leaves the destination unreadable, and the second
        // needs it readable again to get past that check to the one on the inputs.
        destination->SetIsReadable(r.destinationReadable);
        CombineInstances inputs;
        inputs.push_back(CombineOf(*a));
        if (r.destinationAmongInputs)
            inputs.push_back(CombineOf(*destination));
        LogCapture log;
        CombineMeshes(inputs, *destination, true, false);
        EXPECT_TRUE(log.Contains(r.message)) << log.Text();
        EXPECT_EQ(4u, destination->GetVertexCount()) << "the destination keeps its data";
    }
}
