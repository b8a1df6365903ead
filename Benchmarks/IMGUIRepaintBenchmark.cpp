// One repaint of an immediate-mode GUI of 500 labels and 100 buttons on the null device, against
// the same quads drawn through the device directly.
//
// - BM_DeviceQuads: the yardstick. The button backgrounds' quads and every label's text mesh are
//   built once beforehand; per repaint one pass is set and each quad or text is written into the
//   dynamic vertex buffer and drawn, one draw each.
// - BM_GUIRepaint: GUIManager::DoGUIEvent with a repaint event: the layout pass and the repaint
//   pass of one script whose OnGUI calls the native label and button 600 times (control IDs, state
//   picking, content layout, cached text generation, clip-texture matrix, the draw list).
// - BM_PlainQuadWriter: the floor of any GUI's drawing, a plain program writing the same quads
//   into one vertex and one index array (no device).
// The first two report the device's draws per repaint ("draws"). The goal: the GUI's repaint
// within 3 times the device yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Drawing/GUIMaterials.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kLabels = 500;
const int kButtons = 100;

Rectf LabelRect(int i) { return Rectf(float(i % 10) * 120.0f, float(i / 10) * 14.0f, 118.0f, 14.0f); }
Rectf ButtonRect(int i) { return Rectf(float(i % 10) * 120.0f, 720.0f + float(i / 10) * 26.0f, 110.0f, 24.0f); }
std::u16string LabelText(int i) { return u"Label " + std::u16string(1, char16_t(u'A' + i % 26)); }

// The GUI's three materials from plain shaders of the built-in names (the GUI finds them by name);
// like the built-in ones they declare their "_MainTex" property.
void MakeGUIShader(const char* name)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->Reset();
    const std::string text = std::string("Shader \"") + name +
                             "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
                             "SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha ZTest Always "
                             "SetTexture [_MainTex] { Combine primary * texture } } } }";
    shader->SetSourceText(text.c_str());
}

class RepaintScript : public GUIScript
{
public:
    explicit RepaintScript(const GUIStyle& button, const GUIStyle& label) : m_Button(button), m_Label(label)
    {
        for (int i = 0; i < kLabels; ++i)
            m_Texts.push_back(LabelText(i));
    }
    bool UsesGUILayout() const override { return true; }
    ObjectGUIState& GetObjectGUIState() override { return m_ObjectState; }
    bool DoGUI(int, int) override
    {
        GUIState& state = GetGUIState();
        state.BeginOnGUI(m_ObjectState);
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        for (int i = 0; i < kLabels; ++i)
            DoGUILabel(state, LabelRect(i), GUIContent{m_Texts[size_t(i)], {}, 0}, m_Label);
        for (int i = 0; i < kButtons; ++i)
            DoGUIButton(state, ButtonRect(i), GUIContent{u"Button", {}, 0}, m_Button);
        state.m_ClipState.EndOnGUI(state.GetEvent());
        state.EndOnGUI();
        return false;
    }

private:
    const GUIStyle& m_Button;
    const GUIStyle& m_Label;
    std::vector<std::u16string> m_Texts;
    ObjectGUIState m_ObjectState;
};

class OneScript : public GUIScriptSource
{
public:
    explicit OneScript(GUIScript* script) : m_Script(script) {}
    void CollectScripts(std::vector<GUIScript*>& out) override { out.push_back(m_Script); }

private:
    GUIScript* m_Script;
};

// The null device, counting its draws.
class DrawCountingDevice : public NullGfxDevice
{
public:
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*,
                     const ChannelAssigns&) override
    {
        ++draws;
    }
    int64_t draws = 0;
};

struct GUIScene
{
    DrawCountingDevice device;
    Texture2D* background = nullptr;
    GUIStyle button, label;
    std::unique_ptr<RepaintScript> script;

    GUIScene()
    {
        RunStaticInitializers();
        RegisterRenderingCoreClasses();
        RegisterShaderClasses();
        RegisterTextureClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        InitializeShaderLayer();
        SetGfxDevice(&device);
        Object::CallPostInitializeClass();
        RegisterTextRenderingModule();
        for (const char* name : {"Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip",
                                 "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUITextureBlit"})
            MakeGUIShader(name);
        background = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        background->Reset();
        background->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        background->InitTexture(8, 8, 4, 0, 1);
        background->UpdateImageData();
        for (int s = 0; s < 3; ++s)
            button.states[s].background.instanceID = background->GetInstanceID();
        button.alignment = 4;
        button.offsets[2] = RectOffset{6, 6, 3, 3};
        label.states[0].textColor = ColorRGBAf(1, 1, 1, 1);
        GUIManager::InitGUIManager();
        script = std::make_unique<RepaintScript>(button, label);
        GetGUIManagerPtr()->SetScriptSource(std::make_unique<OneScript>(script.get()));
    }
};

GUIScene& Scene()
{
    static GUIScene* scene = new GUIScene();
    return *scene;
}

// The device's draws per iteration since the count was drawsBefore, reported beside the time.
double DrawsPerIteration(const GUIScene& scene, int64_t drawsBefore, const benchmark::State& state)
{
    return double(scene.device.draws - drawsBefore) / double(std::max<int64_t>(state.iterations(), 1));
}

void BM_GUIRepaint(benchmark::State& state)
{
    GUIScene& scene = Scene();
    const int64_t drawsBefore = scene.device.draws;
    for (auto _ : state)
    {
        InputEvent event;
        event.m_Type = kRepaint;
        GUIManager::DoGUIEvent(event, false);
        benchmark::DoNotOptimize(event.m_Type);
    }
    state.SetItemsProcessed(state.iterations() * (kLabels + kButtons));
    state.counters["draws"] = DrawsPerIteration(scene, drawsBefore, state);
}
BENCHMARK(BM_GUIRepaint)->Unit(benchmark::kMicrosecond);

// The repaint's quads: each button's background and each label's and button's text, built once.
void BuildGUIMeshes(std::vector<std::vector<GUITextureVertex>>& meshes, std::vector<std::vector<uint16_t>>& indices)
{
    for (int i = 0; i < kButtons; ++i)
    {
        std::vector<GUITextureVertex> quad(16);
        std::vector<uint16_t> quadIndices(54);
        int indexCount = 0;
        const int count =
            BuildGUITextureQuad(ButtonRect(i), Rectf(0, 0, 1, 1), GUITextureBorders(), 8, 8,
                                ColorRGBA32(255, 255, 255, 255), quad.data(), quadIndices.data(), indexCount);
        quad.resize(size_t(count));
        quadIndices.resize(size_t(indexCount));
        meshes.push_back(quad);
        indices.push_back(quadIndices);
    }
    for (int i = 0; i < kLabels + kButtons; ++i)
    {
        const std::u16string text = i < kLabels ? LabelText(i) : u"Button";
        TextMeshGenerator* generator = TextMeshGenerator::Get(text, GetDefaultFont(), 0, 3, 0.0f, 16.0f, 1.0f, true,
                                                              true, ColorRGBA32(255, 255, 255, 255), 0, 0);
        const TextMeshData& data = generator->GetMesh();
        std::vector<GUITextureVertex> vertices(data.positions.size());
        for (size_t v = 0; v < vertices.size(); ++v)
            vertices[v] = GUITextureVertex{data.positions[v].x, data.positions[v].y, 0.0f,
                                           data.colors[v],      data.uvs[v].x,       data.uvs[v].y};
        meshes.push_back(vertices);
        indices.push_back(data.subMeshes.empty() ? std::vector<uint16_t>() : data.subMeshes[0]);
    }
}

void BM_DeviceQuads(benchmark::State& state)
{
    GUIScene& scene = Scene();
    std::vector<std::vector<GUITextureVertex>> meshes;
    std::vector<std::vector<uint16_t>> indices;
    BuildGUIMeshes(meshes, indices);
    Kavri::Material& material = *GetGUIClipMaterial();
    const RuntimeShader& shader = *GetMaterialRuntimeShader(material);
    GfxDevice& device = scene.device;
    const int64_t drawsBefore = scene.device.draws;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    for (auto _ : state)
    {
        const ChannelAssigns* channels = SetPassWithShader(material, 0, shader, GetDefaultPassContext(), 0);
        VertexDeclaration* declaration = device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask));
        for (size_t m = 0; m < meshes.size(); ++m)
        {
            if (meshes[m].empty() || indices[m].empty())
                continue;
            device.BeforeDrawCall();
            DynamicVBO& vbo = device.GetDynamicVBO();
            void* target = nullptr;
            uint16_t* targetIndices = nullptr;
            if (!vbo.GetChunk(sizeof(GUITextureVertex), uint32_t(meshes[m].size()), uint32_t(indices[m].size()),
                              kPrimitiveTriangles, &target, &targetIndices))
                continue;
            std::copy(meshes[m].begin(), meshes[m].end(), static_cast<GUITextureVertex*>(target));
            std::copy(indices[m].begin(), indices[m].end(), targetIndices);
            vbo.ReleaseChunk(uint32_t(meshes[m].size()), uint32_t(indices[m].size()));
            vbo.DrawChunk(*channels, declaration);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kLabels + kButtons));
    state.counters["draws"] = DrawsPerIteration(scene, drawsBefore, state);
}
BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMicrosecond);

// The same quads written by a plain program: every mesh copied into one vertex array and its
// indices, offset to where the mesh lands, into one index array; no device.
void BM_PlainQuadWriter(benchmark::State& state)
{
    Scene();
    std::vector<std::vector<GUITextureVertex>> meshes;
    std::vector<std::vector<uint16_t>> indices;
    BuildGUIMeshes(meshes, indices);
    size_t vertexCount = 0, indexCount = 0;
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        vertexCount += meshes[m].size();
        indexCount += indices[m].size();
    }
    std::vector<GUITextureVertex> vertices(vertexCount);
    std::vector<uint32_t> allIndices(indexCount);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(allIndices.data());
    for (auto _ : state)
    {
        GUITextureVertex* vertex = vertices.data();
        uint32_t* index = allIndices.data();
        uint32_t base = 0;
        for (size_t m = 0; m < meshes.size(); ++m)
        {
            vertex = std::copy(meshes[m].begin(), meshes[m].end(), vertex);
            for (uint16_t i : indices[m])
                *index++ = base + i;
            base += uint32_t(meshes[m].size());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kLabels + kButtons));
}
BENCHMARK(BM_PlainQuadWriter)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
