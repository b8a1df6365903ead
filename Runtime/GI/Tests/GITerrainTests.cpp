// Terrains in realtime GI, through the terrain manager's interface: the meta pass draws a
// terrain's GI mesh with its GI material, the chunk's part of the terrain picked out by the
// material's texture scale-offset while it draws; the debug view draws a terrain's bounds and its
// realtime lightmap coordinates.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GI/GITextures.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// A shader of the name with a meta pass and the properties the GI and debug materials set.
Shader* MakeShader(const char* name, bool metaPass)
{
    const std::string text =
        std::string("Shader \"") + name +
        "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Color (\"Color\", Color) = "
        "(1, 1, 1, 1) } SubShader { Pass { Color (1, 1, 1, 1) } " +
        (metaPass ? "Pass { Tags { \"LightMode\" = \"Meta\" } SetTexture [_MainTex] { combine texture } } " : "") +
        "} }";
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    EXPECT_TRUE(shader->SetSourceText(text.c_str())) << text;
    return shader;
}

// The recording device that also notes, at each draw, the texture scale-offset of a material's
// "_MainTex" (the material being drawn).
class WatchingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override
    {
        if (watched != nullptr)
        {
            const Tintral::FastPropertyName mainTex("_MainTex");
            const Vector2f scale = watched->GetTextureScale(mainTex), offset = watched->GetTextureOffset(mainTex);
            seen.emplace_back(scale.x, scale.y, offset.x, offset.y);
        }
        RecordingGfxDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, decl, channels);
    }
    Kavri::Material* watched = nullptr;
    std::vector<Vector4f> seen;
};

// A 33 x 33 terrain of 32 x 4 x 32 at (10, 0, 20), on the recording device, with the terrain
// module; a stand-in with a meta pass of the built-in diffuse shader, which the terrain's GI
// material takes.
class GITerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GITests::EnsureGIClassesRegistered();
        SetupTerrainModule();
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Shaders.push_back(MakeShader("Kavri/Diffuse", true));
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        m_Data->Reset();
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(32, 4, 32));
        m_Object = &CreateGameObject("Terrain", "Transform", nullptr);
        m_Object->QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 20));
        m_Terrain = static_cast<Terrain*>(AddComponentByClassName(*m_Object, "Terrain", nullptr));
        m_Terrain->SetTerrainData(PPtr<TerrainData>(m_Data));
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Object);
        CleanupTerrainModule();
        DestroySingleObject(m_Data);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        SetGfxDevice(m_PreviousDevice);
    }

    WatchingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<Shader*> m_Shaders;
    TerrainData* m_Data = nullptr;
    Kavri::GameObject* m_Object = nullptr;
    Terrain* m_Terrain = nullptr;
};
} // namespace

TEST_F(GITerrainTest, TheMetaPassDrawsTheTerrainsMeshWithTheChunksPartOfItsMaterial)
{
    // The chunk (1, 0) of 2 x 2: the right half of the bottom row of the terrain's base map.
    GIMetaRendererEntry entry;
    entry.instanceID = m_Terrain->GetInstanceID();
    entry.lightmapST = Vector4f(1, 1, 0, 0);
    entry.terrainChunkST = Vector4f(0.5f, 0.5f, 0.5f, 0);
    Kavri::Material* material = GetITerrainManager()->GetTerrainGIMaterial(*m_Terrain);
    ASSERT_NE(nullptr, material);
    ASSERT_GE(FindMetaPass(material), 0) << "the terrain's GI material has a meta pass";
    m_Device.draws.clear();
    m_Device.watched = material;
    DrawMetaPass(kGIMetaAlbedo, {entry}, kGIMetaModeAlbedo);
    ASSERT_EQ(1u, m_Device.draws.size()) << ::testing::PrintToString(m_Device.TakeCalls());
    EXPECT_EQ(33u * 33u, m_Device.draws[0].range.vertexCount) << "the GI mesh, one vertex a sample";
    EXPECT_EQ(32u * 32u * 6u, m_Device.draws[0].range.indexCount);
    ASSERT_EQ(1u, m_Device.seen.size());
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0), m_Device.seen[0]) << "the chunk's part of the texture while it draws";
    const Tintral::FastPropertyName mainTex("_MainTex");
    EXPECT_EQ(Vector2f(1, 1), material->GetTextureScale(mainTex)) << "put back after drawing";
    EXPECT_EQ(Vector2f(0, 0), material->GetTextureOffset(mainTex));

    // Another object than a mesh renderer or a terrain draws nothing.
    entry.instanceID = m_Data->GetInstanceID();
    DrawMetaPass(kGIMetaAlbedo, {entry}, kGIMetaModeAlbedo);
    EXPECT_EQ(1u, m_Device.draws.size());
}

TEST_F(GITerrainTest, TheDebugViewDrawsATerrainsBoundsAndCoordinates)
{
    // The debug shaders, by the names the view looks for, in the script mapper; lightmap settings
    // without a record of the terrain (its coordinates placed by its own scale-offset).
    LightingTests::ScopedObject<ScriptMapper> mapper;
    Object* savedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, &*mapper);
    for (const char* name : {"Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions"})
    {
        m_Shaders.push_back(MakeShader(name, false));
        mapper->AddShader(*m_Shaders.back());
    }
    LightingTests::ScopedObject<LightmapSettings> settings;
    Object* savedSettings = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &*settings);
    m_Device.SetConventions(true, false);
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
    Texture2D* texture = CreateGITexture2D(8, 4, 4, 0, "preview");

    GIDebugVisualisation view;
    m_Device.TakeCalls();
    m_Device.draws.clear();
    view.DrawInstance(m_Terrain, texture, 3);
    // The box: six batches of lines, the bottom face first, from the terrain's bounds (x 10 to
    // 42, z 20 to 52) grown by 1 % of their half-extents (0.16) on each side.
    const std::vector<std::string> calls = m_Device.CallsOf({"ImmediateBegin", "SetWireframe"});
    const std::vector<std::string> expected = {
        "ImmediateBegin 3", "ImmediateBegin 3", "ImmediateBegin 3", "ImmediateBegin 3",  "ImmediateBegin 3",
        "ImmediateBegin 3", "ImmediateBegin 2", "ImmediateBegin 2", "SetWireframe true", "SetWireframe false"};
    ASSERT_EQ(expected.size(), calls.size()) << ::testing::PrintToString(calls);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(0u, calls[i].rfind(expected[i], 0)) << i << ": " << calls[i];
    ASSERT_FALSE(m_Device.draws.empty());
    float corner[3];
    std::memcpy(corner, m_Device.draws[0].firstVertex.data(), sizeof(corner));
    EXPECT_NEAR(9.84f, corner[0], 1e-4f);
    EXPECT_NEAR(19.84f, corner[2], 1e-4f);
    // The coordinates: the terrain's GI mesh, drawn last.
    EXPECT_EQ(33u * 33u, m_Device.draws.back().range.vertexCount);

    DestroySingleObject(texture);
    GetRenderManager().SetWindowRect(savedWindow);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, savedSettings);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, savedMapper);
}
