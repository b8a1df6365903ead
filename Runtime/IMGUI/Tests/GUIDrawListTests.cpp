// The repaint's draw list on a recording device that notes, at each draw, the texture the GUI
// material holds and the clip-texture matrix: which neighbours merge and which do not (texture,
// clip rectangle, a material of two passes), that nothing is reordered, that a script's own
// drawing and the clip stack's device changes find the held draws made first, and the draws of a
// repaint of labels and buttons.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIClipTextureMatrix.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIDrawList.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/Rendering/Drawing/GUIMaterials.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"

using namespace IMGUITest;

namespace
{
const int kClipTextureMatrix = 12; // "_GUIClipTextureMatrix" among the built-in matrices
const Tintral::FastPropertyName kMainTex("_MainTex");

// The GUI's materials find their shaders by the built-in names: plain ones of one or two passes.
Shader* MakeGUIShader(const char* name, int passes)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    std::string text =
        std::string("Shader \"") + name + "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { ";
    for (int i = 0; i < passes; ++i)
        text += "Pass { Blend SrcAlpha OneMinusSrcAlpha ZTest Always SetTexture [_MainTex] { Combine primary * "
                "texture } } ";
    text += "} }";
    EXPECT_TRUE(shader->SetSourceText(text.c_str())) << name;
    return shader;
}

// The process's GUI shaders, made once (the GUI keeps its materials between tests).
void EnsureGUIShaders()
{
    static const bool s_Made = [] {
        for (const char* name : {"Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip",
                                 "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUITextureBlit"})
            MakeGUIShader(name, 1);
        RegisterTextRenderingModule();
        return true;
    }();
    (void)s_Made;
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

// Each draw with the clip material's texture and the clip-texture matrix it was made under.
class NotingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override
    {
        RecordingGfxDevice::DrawBuffers(indices, streams, streamCount, ranges, rangeCount, decl, channels);
        Kavri::Material* material = GetGUIClipMaterial();
        textures.push_back(material != nullptr ? material->GetTexture(kMainTex) : nullptr);
        clipMatrices.push_back(GetBuiltinParamValues().GetMatrix(kClipTextureMatrix));
    }
    std::vector<Texture*> textures;
    std::vector<Matrix4x4f> clipMatrices;
};

class GUIDrawList : public GUITest
{
protected:
    void SetUp() override
    {
        RenderingTests::EnsureRenderingClassesRegistered();
        InitializeShaderLayer();
        EnsureGUIShaders();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        GUITest::SetUp();
        for (Texture2D*& texture : textures)
        {
            texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
            texture->Reset();
            texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
        }
    }
    void TearDown() override
    {
        SendGUIDrawList();
        GUITest::TearDown();
        for (Texture2D* texture : textures)
            DestroySingleObject(texture);
        SetGfxDevice(m_Previous);
    }
    // A 10 x 10 quad at the column with the texture, its colour's red naming the quad.
    void AppendQuad(int column, int texture)
    {
        AppendGUITextureQuad(Rectf(float(column) * 10.0f, 0.0f, 10.0f, 10.0f), textures[texture], GUITextureBorders(),
                             ColorRGBA32(uint8_t(column), 0, 0, 255));
    }
    // The red of every vertex of the draw, in its indices' order.
    static std::vector<int> QuadsOf(const RecordingGfxDevice::Draw& draw)
    {
        std::vector<int> quads;
        for (uint16_t index : draw.indices)
        {
            GUITextureVertex vertex;
            std::memcpy(&vertex, draw.vertices.data() + size_t(index) * sizeof(vertex), sizeof(vertex));
            if (quads.empty() || quads.back() != vertex.color.r)
                quads.push_back(vertex.color.r);
        }
        return quads;
    }

    NotingDevice device;
    Texture2D* textures[2] = {};

private:
    GfxDevice* m_Previous = nullptr;
};

struct MergeCase
{
    const char* name;
    std::vector<int> textures;           // quad by quad
    std::vector<int> clips;              // quad by quad: 0 the whole screen, 1 a smaller rectangle
    std::vector<std::vector<int>> draws; // the quads of each draw
};

const Rectf kClips[2] = {Rectf(0, 0, 640, 480), Rectf(5, 5, 20, 20)};

TEST_F(GUIDrawList, NeighboursOfOneTextureAndClipMergeAndNothingIsReordered)
{
    const MergeCase cases[] = {
        {"one texture and clip: one draw", {0, 0, 0}, {0, 0, 0}, {{0, 1, 2}}},
        {"another texture starts a draw", {0, 1, 1}, {0, 0, 0}, {{0}, {1, 2}}},
        {"a texture coming back does not join its first draw", {0, 1, 0}, {0, 0, 0}, {{0}, {1}, {2}}},
        {"another clip rectangle starts a draw", {0, 0, 0}, {0, 1, 0}, {{0}, {1}, {2}}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        device.textures.clear();
        device.clipMatrices.clear();
        for (size_t i = 0; i < c.textures.size(); ++i)
        {
            SetGUIClipTextureRect(kClips[c.clips[i]]);
            AppendQuad(int(i), c.textures[i]);
        }
        EXPECT_TRUE(device.draws.empty()) << "held until sent";
        SendGUIDrawList();
        ASSERT_EQ(c.draws.size(), device.draws.size());
        size_t quad = 0;
        for (size_t d = 0; d < c.draws.size(); ++d)
        {
            SCOPED_TRACE(d);
            EXPECT_EQ(c.draws[d], QuadsOf(device.draws[d]));
            EXPECT_EQ(4 * c.draws[d].size(), device.draws[d].vertices.size() / sizeof(GUITextureVertex));
            EXPECT_EQ(textures[c.textures[quad]], device.textures[d]);
            EXPECT_TRUE(SameMatrix(MakeGUIClipTextureMatrix(kClips[c.clips[quad]]), device.clipMatrices[d]));
            quad += c.draws[d].size();
        }
        // The device is left with the current rectangle, as direct draws would leave it.
        EXPECT_TRUE(SameMatrix(MakeGUIClipTextureMatrix(kClips[c.clips.back()]),
                               device.GetBuiltinParamValues().GetMatrix(kClipTextureMatrix)));
        EXPECT_FALSE(IsGUIDrawListHolding());
    }
}

TEST_F(GUIDrawList, AMaterialOfTwoPassesDrawsQuadByQuadEachPassInTurn)
{
    // The clip material made again from a shader of two passes.
    Kavri::Material* onePass = GetGUIClipMaterial();
    ASSERT_NE(nullptr, onePass);
    Shader* oneShader = onePass->GetShader();
    DestroySingleObject(onePass);
    oneShader->SetName("Hidden/Internal-GUITextureClip (one pass, set aside)");
    Shader* twoPasses = MakeGUIShader("Hidden/Internal-GUITextureClip", 2);
    ASSERT_NE(nullptr, GetGUIClipMaterial());
    device.draws.clear();
    for (int i = 0; i < 2; ++i)
        AppendQuad(i, 0);
    SendGUIDrawList();
    ASSERT_EQ(4u, device.draws.size());
    const std::vector<int> expected[4] = {{0}, {0}, {1}, {1}};
    for (size_t d = 0; d < 4; ++d)
        EXPECT_EQ(expected[d], QuadsOf(device.draws[d])) << d;

    DestroySingleObject(GetGUIClipMaterial());
    DestroySingleObject(twoPasses);
    oneShader->SetName("Hidden/Internal-GUITextureClip");
}

TEST_F(GUIDrawList, AScriptsOwnDrawFindsTheHeldDrawsMadeAndItsTextureKept)
{
    // A script's Graphics.DrawTexture with the GUI's own material between two held quads: the
    // material is set to the script's texture before the device is reached.
    AppendQuad(0, 0);
    device.draws.clear();
    device.textures.clear();
    DrawGUITexture(Rectf(50, 0, 10, 10), textures[1], Rectf(0, 0, 1, 1), GUITextureBorders(),
                   ColorRGBA32(50, 0, 0, 255), GetGUIClipMaterial());
    ASSERT_EQ(2u, device.draws.size());
    EXPECT_EQ(std::vector<int>{0}, QuadsOf(device.draws[0]));
    EXPECT_EQ(textures[0], device.textures[0]);
    EXPECT_EQ(std::vector<int>{50}, QuadsOf(device.draws[1]));
    EXPECT_EQ(textures[1], device.textures[1]);
    EXPECT_FALSE(IsGUIDrawListHolding());
}

TEST_F(GUIDrawList, ARepaintDrawsEachRunOfLabelsOnceAndGroupsCutTheRuns)
{
    GUIStyle label, button;
    label.states[0].textColor = ColorRGBAf(1, 1, 1, 1);
    for (int s = 0; s < 3; ++s)
        button.states[s].background.instanceID = textures[0]->GetInstanceID();
    button.alignment = 4;
    // 20 labels, 5 buttons, 10 labels in a group, 10 labels.
    LambdaScript script([&](GUIState& state) {
        for (int i = 0; i < 20; ++i)
            DoGUILabel(state, Rectf(0, float(i) * 14.0f, 100, 14), GUIContent{u"Label", {}, 0}, label);
        for (int i = 0; i < 5; ++i)
            DoGUIButton(state, Rectf(110, float(i) * 26.0f, 100, 24), GUIContent{u"Button", {}, 0}, button);
        state.m_ClipState.Push(state.GetEvent(), Rectf(220, 0, 200, 200), Vector2f(0, 0), Vector2f(0, 0), false);
        for (int i = 0; i < 10; ++i)
            DoGUILabel(state, Rectf(0, float(i) * 14.0f, 100, 14), GUIContent{u"Grouped", {}, 0}, label);
        state.m_ClipState.Pop(state.GetEvent());
        for (int i = 0; i < 10; ++i)
            DoGUILabel(state, Rectf(330, float(i) * 14.0f, 100, 14), GUIContent{u"Label", {}, 0}, label);
    });
    m_Scripts.push_back(&script);
    const IMGUIHooks savedHooks = gIMGUIHooks;
    gIMGUIHooks.getScreenSize = [](int& width, int& height) {
        width = 640;
        height = 480;
    };
    Send(MakeEvent(kRepaint));
    device.draws.clear();
    device.calls.clear();
    Send(MakeEvent(kRepaint));
    // The labels' texts, then each button's background and text; the group's texts; the last
    // labels' texts: each run drawn under the projection it was appended in (a push, a pop and the
    // windows' clip stack move it only after the held draws are made).
    EXPECT_EQ(1u + 5u * 2u + 1u + 1u, device.draws.size());
    EXPECT_FALSE(IsGUIDrawListHolding());
    std::vector<int> drawsPerProjection{0};
    for (const std::string& call : device.CallsOf({"SetProjectionMatrix", "DrawBuffers"}))
    {
        if (call.rfind("SetProjectionMatrix", 0) == 0)
            drawsPerProjection.push_back(0);
        else
            ++drawsPerProjection.back();
    }
    drawsPerProjection.erase(std::remove(drawsPerProjection.begin(), drawsPerProjection.end(), 0),
                             drawsPerProjection.end());
    EXPECT_EQ((std::vector<int>{1 + 5 * 2, 1, 1}), drawsPerProjection);
    gIMGUIHooks = savedHooks;
}
} // namespace
