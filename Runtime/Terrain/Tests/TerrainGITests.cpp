// What a terrain hands realtime GI through the terrain manager: the grid mesh of its heightmap
// (samples, positions, both texture coordinate sets across the terrain), the material of its
// base map, both kept per terrain and brought up to date, and its realtime lightmap scale-offset.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Terrain/TerrainGI.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

TEST(TerrainGIMesh, TheGridSamplesEveryStepAndTheBorder)
{
    const struct
    {
        int width;
        size_t count;
        int second, last; // the second sample and the last
    } cases[] = {
        {65, 65, 1, 64},                                        // one cell a sample
        {129, 65, 2, 128}, {513, 65, 8, 512}, {100, 51, 2, 99}, // 99 cells in steps of 2: the last cell is narrower
        {2, 2, 1, 1},
    };
    for (const auto& c : cases)
    {
        const std::vector<int> samples = TerrainGIMeshSamples(c.width);
        ASSERT_EQ(c.count, samples.size()) << c.width;
        EXPECT_EQ(0, samples.front()) << c.width;
        EXPECT_EQ(c.second, samples[1]) << c.width;
        EXPECT_EQ(c.last, samples.back()) << c.width;
    }
    EXPECT_TRUE(TerrainGIMeshSamples(1).empty()) << "no cell";
}

class TerrainGITest : public TerrainTests::TerrainSceneTest
{
protected:
    void TearDown() override
    {
        m_Data->GetSplatDatabase().SetSplatPrototypes({});
        if (m_Layer != nullptr)
            DestroySingleObject(m_Layer);
        TerrainSceneTest::TearDown();
    }
    // One splat layer of a solid colour, so the terrain has a base map.
    void PaintOneLayer()
    {
        m_Layer = NewTexture2DObject(kDefaultAwakeFromLoad, kMemTerrain);
        m_Layer->ResizeWithFormat(4, 4, kTexFormatRGBA32, kTextureInitMipMap);
        std::vector<ColorRGBA32> pixels(16, ColorRGBA32(200, 100, 50, 255));
        m_Layer->SetPixels32(0, pixels.data(), 16);
        m_Layer->UpdateImageData();
        std::vector<SplatPrototype> layers(1);
        layers[0].texture = PPtr<Texture2D>(m_Layer);
        m_Data->GetSplatDatabase().SetSplatPrototypes(layers);
    }
    Texture2D* m_Layer = nullptr;
};

TEST_F(TerrainGITest, TheMeshCoversTheHeightmapWithTerrainCoordinatesInBothSets)
{
    // The fixture's heightmap: 65 x 65 samples over 64 x 10 x 64, one corner raised.
    const float raised = 0.5f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(64, 64, 1, 1, &raised, false));
    Terrain& terrain = MakeTerrain(Vector3f(100, 0, 0));
    Mesh* mesh = manager().GetTerrainGIMesh(terrain);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(65u * 65u, mesh->GetVertexCount());
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->ExtractVertexArray(positions.data());
    std::vector<Vector2f> uv0(positions.size()), uv1(positions.size());
    mesh->ExtractUvArray(0, &uv0[0].x, 2);
    mesh->ExtractUvArray(1, &uv1[0].x, 2);
    const size_t last = positions.size() - 1;
    // The terrain's own space: the far corner at (64, 10 x 0.5, 64), not moved with the terrain.
    EXPECT_EQ(Vector3f(0, 0, 0), positions[0]);
    EXPECT_NEAR(64.0f, positions[last].x, 1e-4f);
    EXPECT_NEAR(5.0f, positions[last].y, 1e-3f);
    EXPECT_NEAR(64.0f, positions[last].z, 1e-4f);
    EXPECT_EQ(Vector2f(0, 0), uv0[0]);
    EXPECT_EQ(Vector2f(1, 1), uv0[last]);
    EXPECT_EQ(Vector2f(1, 0), uv0[64]) << "x runs first";
    for (size_t i = 0; i < positions.size(); ++i)
        ASSERT_EQ(uv0[i], uv1[i]) << i << ": the realtime lightmap coordinates are the terrain's";
    dynamic_array<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(64u * 64u * 6u, indices.size()) << "two triangles a cell";

    // Kept, and brought up to date with the heights.
    const float lowered = 0.0f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(64, 64, 1, 1, &lowered, false));
    EXPECT_EQ(mesh, manager().GetTerrainGIMesh(terrain));
    mesh->ExtractVertexArray(positions.data());
    EXPECT_NEAR(0.0f, positions[last].y, 1e-4f);
}

TEST_F(TerrainGITest, TheMaterialShowsTheBaseMapAndTheObjectsGoWithTheTerrain)
{
    // A stand-in of the built-in diffuse shader the material takes.
    Shader* diffuse = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    diffuse->Reset();
    ASSERT_TRUE(diffuse->SetSourceText("Shader \"Kavri/Diffuse\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} "
                                       "_Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }"));
    PaintOneLayer();
    Terrain& terrain = MakeTerrain();
    Kavri::Material* material = manager().GetTerrainGIMaterial(terrain);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(std::string("_MainTex"), manager().GetTerrainGITextureProperty());
    ASSERT_NE(nullptr, m_Data->GetSplatDatabase().GetBasemap());
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap(), material->GetTexture(Tintral::FastPropertyName("_MainTex")));
    EXPECT_EQ(diffuse, material->GetShader());
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(material, manager().GetTerrainGIMaterial(terrain)) << "kept";

    // Another terrain has objects of its own; those of a destroyed terrain go at the next call.
    Terrain& other = MakeTerrain(Vector3f(64, 0, 0));
    const int materialID = material->GetInstanceID();
    const int meshID = manager().GetTerrainGIMesh(terrain)->GetInstanceID();
    EXPECT_NE(meshID, manager().GetTerrainGIMesh(other)->GetInstanceID());
    Kavri::GameObject* first = &terrain.GetGameObject();
    std::erase(m_Objects, first);
    DestroyObjectHighLevel(first);
    ASSERT_NE(nullptr, manager().GetTerrainGIMesh(other));
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID));
    EXPECT_EQ(nullptr, Object::IDToPointer(meshID));

    // Without an asset: nothing.
    other.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, manager().GetTerrainGIMesh(other));
    EXPECT_EQ(nullptr, manager().GetTerrainGIMaterial(other));
    DestroySingleObject(diffuse);
}

TEST_F(TerrainGITest, TheRealtimeLightmapScaleOffsetAndBoundsAreTheTerrainsOnly)
{
    Terrain& terrain = MakeTerrain();
    terrain.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.5f, 0.75f), 1);
    terrain.SetLightmapTilingOffset(Vector4f(2, 2, 0, 0), 0); // the baked one, not used
    Vector4f st;
    ASSERT_TRUE(manager().GetTerrainRealtimeLightmapST(terrain, st));
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.5f, 0.75f), st);
    AABB bounds;
    ASSERT_TRUE(manager().GetTerrainGIBounds(terrain, bounds));
    EXPECT_EQ(terrain.GetWorldBounds().GetCenter(), bounds.GetCenter());
    // Any other object: nothing.
    EXPECT_FALSE(manager().GetTerrainGIBounds(*m_Data, bounds));
    EXPECT_FALSE(manager().GetTerrainRealtimeLightmapST(*m_Data, st));
    EXPECT_EQ(nullptr, manager().GetTerrainGIMesh(*m_Data));
    EXPECT_EQ(nullptr, manager().GetTerrainGIMaterial(*m_Data));
}
