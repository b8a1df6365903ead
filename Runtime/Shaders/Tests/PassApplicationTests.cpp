// Applying passes on the recording device: which state objects are made (once per key and
// device), what reaches the device with and without programs, the stencil switch, the global
// fog mode, texture stages bound from the sheets, the choice of program variants, and the
// programs a threadable device takes with their values packed on the main thread.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Language/CombinerStageValues.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
using Tintral::FastPropertyName;

// A recording device that also notes the stencil reference set without a stencil state and the
// texture combiners made, set (with their stage count) and deleted.
class PassRecordingDevice : public RecordingGfxDevice
{
public:
    void SetInactiveStencilRef(int stencilRef) override
    {
        RecordingGfxDevice::SetInactiveStencilRef(stencilRef);
        calls.push_back("SetInactiveStencilRef " + std::to_string(stencilRef));
    }
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void*, const Tintral::PropertySheet*,
                                                  bool hasPrimaryColor, bool) override
    {
        calls.push_back("CreateTextureCombiners " + std::to_string(stageCount) + (hasPrimaryColor ? " primary" : ""));
        combinerStageCounts.push_back(stageCount);
        return &combinerStageCounts.back();
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override
    {
        calls.push_back("DeleteTextureCombiners");
        combiners = nullptr;
    }
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet&) override
    {
        calls.push_back("SetTextureCombiners " +
                        (combiners != nullptr ? std::to_string(*static_cast<int*>(combiners)) : std::string("none")));
    }
    std::deque<int> combinerStageCounts;
};

class PassApplicationFixture : public testing::Test
{
protected:
    PassApplicationFixture()
    {
        SetGfxDevice(&device);
        context.properties = &global;
    }
    ~PassApplicationFixture() override
    {
        SetShaderStencilSwitch(true);
        SetShaderGlobalFogMode(0);
        SetGfxDevice(nullptr);
    }

    // The first pass of a one-pass shader with the given Properties and pass body.
    RuntimePass& BuildPass(const std::string& properties, const std::string& body)
    {
        const std::string text =
            "Shader \"P\" { Properties { " + properties + " } SubShader { Pass { " + body + " } } }";
        ShaderErrorList errors;
        shader = BuildShaderFromText(text.data(), text.size(), ShaderBuildTarget(), errors);
        EXPECT_TRUE(shader) << text;
        return *shader->subShaders[0].passes[0];
    }
    int CountCalls(const char* prefix) const
    {
        return int(std::count_if(device.calls.begin(), device.calls.end(),
                                 [prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
    bool HasCall(const std::string& call) const
    {
        return std::find(device.calls.begin(), device.calls.end(), call) != device.calls.end();
    }
    std::string Trace() const
    {
        std::string text;
        for (const std::string& call : device.calls)
            text += call + "\n";
        return text;
    }

    PassRecordingDevice device;
    Tintral::PropertySheet material, global;
    Tintral::ShaderPassContext context;
    std::shared_ptr<RuntimeShader> shader;
};

TEST_F(PassApplicationFixture, StateObjectsAreMadeOncePerKey)
{
    RuntimePass& pass = BuildPass("_Src (\"S\", Float) = 1", "Blend [_Src] Zero");
    EXPECT_FALSE(pass.state.usesOtherProperties) << "a declared float";
    ApplyPass(pass, 0, &material, context, nullptr);
    ApplyPass(pass, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("CreateBlendState"), 1) << Trace();
    EXPECT_EQ(CountCalls("CreateDepthState"), 1);
    EXPECT_EQ(CountCalls("CreateRasterState"), 1);
    EXPECT_EQ(CountCalls("CreateStencilState"), 1);
    EXPECT_EQ(CountCalls("SetBlendState blend#"), 2);

    // Another material key gets its own objects, once.
    ApplyPass(pass, 7, &material, context, nullptr);
    ApplyPass(pass, 7, &material, context, nullptr);
    EXPECT_EQ(CountCalls("CreateBlendState"), 2) << Trace();
    EXPECT_EQ(pass.state.deviceStates.entries.size(), 2u);
}

TEST_F(PassApplicationFixture, UndeclaredStatePropertiesKeyTheStatesByTheirValues)
{
    RuntimePass& pass = BuildPass("", "Cull [_SheetCullMode]");
    EXPECT_TRUE(pass.state.usesOtherProperties);
    const FastPropertyName cull("_SheetCullMode");
    struct
    {
        float value;
        int creations;
    } const steps[] = {{0.0f, 1}, {2.0f, 2}, {0.0f, 2}, {2.0f, 2}, {1.0f, 3}};
    for (const auto& step : steps)
    {
        material.SetFloat(cull, step.value);
        ApplyPass(pass, 0, &material, context, nullptr);
        EXPECT_EQ(CountCalls("CreateRasterState"), step.creations) << "cull " << step.value << "\n" << Trace();
    }
}

TEST_F(PassApplicationFixture, StatesOfAnotherDeviceAreMadeAgain)
{
    RuntimePass& pass = BuildPass("", "ZWrite Off");
    ApplyPass(pass, 0, &material, context, nullptr);
    PassRecordingDevice other;
    SetGfxDevice(&other);
    ApplyPass(pass, 0, &material, context, nullptr);
    SetGfxDevice(&device);
    EXPECT_EQ(std::count_if(other.calls.begin(), other.calls.end(),
                            [](const std::string& call) { return call.rfind("CreateDepthState", 0) == 0; }),
              1);
}

TEST_F(PassApplicationFixture, StencilSwitchDecidesWhetherTheStateOrOnlyTheReferenceIsSet)
{
    RuntimePass& pass = BuildPass("_Ref (\"R\", Float) = 0", "Stencil { Ref [_Ref] Comp Equal }");
    material.SetFloat(FastPropertyName("_Ref"), 3.0f);
    ApplyPass(pass, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("SetStencilState stencil#"), 1) << Trace();
    ASSERT_EQ(device.calls.back().rfind("SetStencilState", 0), 0u) << Trace();
    EXPECT_EQ(device.calls.back().substr(device.calls.back().rfind(' ')), " 3") << "the evaluated reference";

    device.calls.clear();
    SetShaderStencilSwitch(false);
    ApplyPass(pass, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("SetStencilState"), 0) << Trace();
    EXPECT_TRUE(HasCall("SetInactiveStencilRef 3")) << Trace();
}

TEST_F(PassApplicationFixture, FixedFunctionPassesSetFogLightingMaterialColourAndTextures)
{
    RuntimePass& pass =
        BuildPass("_MainTex (\"T\", 2D) = \"white\" {}",
                  "Lighting On Material { Diffuse (1, 0, 0, 1) } Color (0, 1, 0, 1) SetTexture [_MainTex] { combine "
                  "texture }");
    material.SetTextureWithTexel(FastPropertyName("_MainTex"), 31, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(ApplyPass(pass, 0, &material, context, nullptr), nullptr) << "no vertex program";
    EXPECT_EQ(CountCalls("SetShaders 000000"), 1) << Trace();
    EXPECT_EQ(CountCalls("DisableFog"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetFFLighting true"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetMaterial"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetColor"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetTexture 1 0 0 31 2"), 1) << Trace();
    // The stage's combiner reaches the device (lit, so the primary colour is in use), made ...
    EXPECT_EQ(CountCalls("CreateTextureCombiners 1 primary"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetTextureCombiners 1"), 1) << Trace();
    // ... once for the pass and kept (making them cannot be recorded into a display list).
    device.calls.clear();
    ApplyPass(pass, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("CreateTextureCombiners"), 0) << Trace();
    EXPECT_EQ(CountCalls("SetTextureCombiners 1"), 1) << Trace();
    EXPECT_EQ(CountCalls("DeleteTextureCombiners"), 0) << Trace();
    // A pass without stages makes none (so it can be recorded) and sets none, which turns the
    // units the last pass used off.
    device.calls.clear();
    ApplyPass(BuildPass("", "Color (1, 1, 1, 1)"), 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("CreateTextureCombiners"), 0) << Trace();
    EXPECT_EQ(CountCalls("SetTextureCombiners none"), 1) << Trace();

    // Fog mode -1 takes the global fog mode.
    device.calls.clear();
    RuntimePass& fogged = BuildPass("", "Fog { Mode Global }");
    SetShaderGlobalFogMode(2);
    ApplyPass(fogged, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("EnableFog"), 1) << Trace();
    EXPECT_EQ(CountCalls("DisableFog"), 0);
    EXPECT_EQ(CountCalls("SetMaterial"), 0) << "lighting off: no material";
}

// A program object the tests hand to a pass.
class PassTestProgram : public GpuProgram
{
public:
    PassTestProgram() { m_Status = 0; }
};

TEST_F(PassApplicationFixture, ProgramsReachTheDeviceWithTheSheetAndSkipFixedFunction)
{
    RuntimePass& pass = BuildPass("", "Lighting On");
    PassTestProgram vertex, fragment;
    ChannelAssigns channels;
    PassGpuPrograms programs;
    programs.programs[kShaderStageVertex] = &vertex;
    programs.programs[kShaderStageFragment] = &fragment;
    programs.vertexChannels = &channels;
    EXPECT_EQ(ApplyPass(pass, 0, &material, context, &programs), &channels);
    EXPECT_EQ(CountCalls("SetShaders 110000"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetFFLighting"), 0) << Trace();
    EXPECT_EQ(CountCalls("SetMaterial"), 0);
}

TEST_F(PassApplicationFixture, AThreadableDeviceTakesEachStagesValuesPackedFromTheSheetAndTheContext)
{
    device.SetThreadable(true);
    RuntimePass& pass = BuildPass("", "Lighting On");
    PassTestProgram vertex;
    GpuProgramParameters parameters;
    parameters.AddValueParam("_PassTint", 0, 1, 1, 4, false, -1, nullptr);  // the material's
    parameters.AddValueParam("_PassGlobal", 1, 1, 1, 1, true, -1, nullptr); // the context's sheet
    material.SetVector(Tintral::FastPropertyName("_PassTint"), Vector4f(1, 2, 3, 4));
    global.SetFloat(Tintral::FastPropertyName("_PassGlobal"), 5);
    ChannelAssigns channels;
    PassGpuPrograms programs;
    programs.programs[kShaderStageVertex] = &vertex;
    programs.parameters[kShaderStageVertex] = &parameters;
    programs.vertexChannels = &channels;
    EXPECT_EQ(ApplyPass(pass, 0, &material, context, &programs), &channels);
    EXPECT_EQ(CountCalls("SetShadersThreadable 100000 32/"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetShaders "), 0) << "a threadable device refuses the main-thread form";
    const std::vector<uint8_t>& bytes = device.LastShaderValues(kShaderStageVertex);
    ASSERT_EQ(bytes.size(), 32u);
    std::vector<float> values(8);
    std::memcpy(values.data(), bytes.data(), 32);
    const std::vector<float> tintFirst = {1, 2, 3, 4, 5, 0, 0, 0}, globalFirst = {5, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_TRUE(values == tintFirst || values == globalFirst) << testing::PrintToString(values);

    // A fixed-function pass after it unbinds the programs through the same operation.
    device.calls.clear();
    ApplyPass(pass, 0, &material, context, nullptr);
    EXPECT_EQ(CountCalls("SetShadersThreadable 000000 0/0,0/0,0/0,0/0,0/0,0/0"), 1) << Trace();
    EXPECT_EQ(CountCalls("SetFFLighting"), 1) << Trace();
}

// The ways a call reaches a threadable device.
struct DeviceRoute
{
    const char* name;
    bool client;
    bool renderThread;
};
const DeviceRoute kDeviceRoutes[] = {{"directly", false, false},
                                     {"through the client", true, false},
                                     {"through the client's render thread", true, true}};

// A threadable device refuses programs bound from the main thread: it must take a pass's
// programs in their threadable form, with their values packed from the material's sheet,
// whether it is reached directly, through the device client or on the client's render thread,
// and without the refusal being logged.
TEST(ThreadablePassPrograms, ReachTheDeviceWithTheirPackedValuesAndNothingIsRefused)
{
    InitializeShaderLayer();
    for (const DeviceRoute& route : kDeviceRoutes)
    {
        SCOPED_TRACE(route.name);
        ConsoleCapture console;
        RecordingGfxDevice real;
        real.SetThreadable(true);
        std::unique_ptr<GfxDeviceClient> client;
        if (route.client)
        {
            client = std::make_unique<GfxDeviceClient>(route.renderThread, false, 64 * 1024);
            client->AdoptRealDevice(real, route.renderThread);
        }
        GfxDevice& device = client ? static_cast<GfxDevice&>(*client) : real;
        EXPECT_TRUE(device.IsThreadable());
        SetGfxDevice(&device);

        ShaderErrorList errors;
        const std::string text = "Shader \"P\" { SubShader { Pass { Lighting On } } }";
        std::shared_ptr<RuntimeShader> shader =
            BuildShaderFromText(text.data(), text.size(), ShaderBuildTarget(), errors);
        ASSERT_TRUE(shader);
        PassTestProgram vertex, fragment;
        GpuProgramParameters vertexParameters;
        vertexParameters.AddValueParam("_Tint", 0, 1, 1, 4, false, -1, nullptr);
        ChannelAssigns channels;
        PassGpuPrograms programs;
        programs.programs[kShaderStageVertex] = &vertex;
        programs.programs[kShaderStageFragment] = &fragment;
        programs.parameters[kShaderStageVertex] = &vertexParameters;
        programs.vertexChannels = &channels;
        Tintral::PropertySheet material, global;
        material.SetVector(FastPropertyName("_Tint"), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
        Tintral::ShaderPassContext context;
        context.properties = &global;

        RuntimePass& pass = *shader->subShaders[0].passes[0];
        EXPECT_EQ(ApplyPass(pass, 0, &material, context, &programs), &channels);
        // The sheet's later change reaches only a later set-up: the values were copied.
        material.SetVector(FastPropertyName("_Tint"), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        ApplyPass(pass, 0, &material, context, nullptr);
        if (client)
            client->FinishRendering();

        std::vector<std::string> shaderCalls;
        for (const std::string& call : real.calls)
            if (call.rfind("SetShaders", 0) == 0)
                shaderCalls.push_back(call);
        // The recording writes each stage's value size and byte sum: the vertex stage's are the
        // four floats as they were at the first set-up.
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        uint8_t bytes[sizeof(tint)];
        std::memcpy(bytes, tint, sizeof(tint));
        uint32_t sum = 0;
        for (uint8_t byte : bytes)
            sum += byte;
        EXPECT_EQ(shaderCalls, (std::vector<std::string>{"SetShadersThreadable 110000 16/" + std::to_string(sum) +
                                                             ",0/0,0/0,0/0,0/0,0/0",
                                                         "SetShadersThreadable 000000 0/0,0/0,0/0,0/0,0/0,0/0"}));
        EXPECT_FALSE(console.Contains("Don't call SetShadersMainThread")) << console.Text();
        client.reset();
        SetGfxDevice(nullptr);
    }
}

// A fixed-function stage sampling a built-in texture (a renderer's reflection cube) takes the
// value the main thread set through the device in front. Behind the client the stage is
// resolved on the main thread from the client's built-in values and the render thread gets the
// binding alone: the real device's built-in values are never set, and a render thread that
// resolved from them sampled a stale cube.
TEST(ThreadablePassPrograms, StagesResolveBuiltinTexturesFromTheValuesTheMainThreadSet)
{
    class ResolvingDevice : public RecordingGfxDevice
    {
    public:
        TextureCombinersHandle CreateTextureCombiners(int, const void* stages, const Tintral::PropertySheet*, bool,
                                                      bool) override
        {
            return const_cast<void*>(stages);
        }
        void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
        // As the OpenGL devices do: resolve on the calling thread, then bind.
        void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override
        {
            GfxTextureBinding binding;
            float scaleOffset[1][4], color[1][4];
            ResolveCombinerStageValues(static_cast<const RuntimeTextureStage*>(combiners), 1, properties,
                                       GetDefaultPassContext(), &binding, scaleOffset, color, nullptr);
            SetTextureCombinersThreadable(combiners, &binding, scaleOffset, color);
        }
        void SetTextureCombinersThreadable(TextureCombinersHandle, const GfxTextureBinding* bindings,
                                           const float (*)[4], const float (*)[4]) override
        {
            resolved = bindings[0].texture;
        }
        TextureID resolved;
    };
    InitializeShaderLayer();
    const FastPropertyName cube("kavri_SpecCube0");
    ASSERT_TRUE(cube.IsBuiltinTexture());
    RuntimeTextureStage stage;
    stage.texture = cube.index;
    for (const DeviceRoute& route : kDeviceRoutes)
    {
        SCOPED_TRACE(route.name);
        ResolvingDevice real;
        real.SetThreadable(true);
        std::unique_ptr<GfxDeviceClient> client;
        if (route.client)
        {
            // The player registers the device behind the client as the real one.
            SetRealGfxDevice(&real);
            client = std::make_unique<GfxDeviceClient>(route.renderThread, false, 64 * 1024);
            client->AdoptRealDevice(real, route.renderThread);
        }
        GfxDevice& device = client ? static_cast<GfxDevice&>(*client) : real;
        SetGfxDevice(&device);
        const TextureID set = GfxDevice::AllocateTextureID();
        BuiltinTexEnv& value = device.GetBuiltinParamValues().texEnvs[cube.BuiltinIndex()];
        value.texture = set;
        value.dimension = kTexDimCube;

        const Tintral::PropertySheet sheet;
        TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, &sheet, false, false);
        ASSERT_NE(combiners, nullptr);
        device.SetTextureCombiners(combiners, sheet);
        device.DeleteTextureCombiners(combiners);
        if (client)
            client->FinishRendering();
        EXPECT_EQ(real.resolved, set);
        client.reset();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
}

TEST(SelectProgramVariant, PrefersTheVariantWithTheMostEnabledKeywords)
{
    RuntimeProgram program;
    program.variants.resize(3);
    program.variants[1].parsed.keywords.Enable(1);
    program.variants[2].parsed.keywords.Enable(1);
    program.variants[2].parsed.keywords.Enable(2);
    struct
    {
        const char* what;
        std::vector<int> enabled;
        int expected;
    } const cases[] = {
        {"nothing enabled: the plain variant", {}, 0},
        {"one keyword", {1}, 1},
        {"both keywords", {1, 2}, 2},
        {"an unrelated keyword", {3}, 0},
    };
    for (const auto& c : cases)
    {
        ShaderKeywordSet set;
        for (int keyword : c.enabled)
            set.Enable(keyword);
        EXPECT_EQ(SelectProgramVariant(program, set), c.expected) << c.what;
    }
    RuntimeProgram keywordOnly;
    keywordOnly.variants.resize(1);
    keywordOnly.variants[0].parsed.keywords.Enable(4);
    EXPECT_EQ(SelectProgramVariant(keywordOnly, ShaderKeywordSet()), -1);
}

TEST_F(PassApplicationFixture, StateKeysHashTheFloatValues)
{
    const std::vector<int32_t> none;
    EXPECT_EQ(HashStatePropertyValues(none, &material, context), 0u);
    const std::vector<int32_t> ids = {FastPropertyName("_HashA").index, FastPropertyName("_HashB").index};
    const uint32_t zeros = HashStatePropertyValues(ids, &material, context);
    material.SetFloat(FastPropertyName("_HashB"), 1.0f);
    EXPECT_NE(HashStatePropertyValues(ids, &material, context), zeros);
    global.SetFloat(FastPropertyName("_HashB"), 1.0f);
    material.SetFloat(FastPropertyName("_HashB"), 0.0f);
    Tintral::PropertySheet empty;
    EXPECT_EQ(HashStatePropertyValues(ids, &empty, context),
              HashStatePropertyValues({ids[0], ids[1]}, nullptr, context))
        << "the global value counts when the sheet lacks the name";
}

// A pass with one vertex program, applied through a client (with or without a render thread)
// in front of a recording device, for recording the pass into display lists.
struct RecordedPassScene
{
    explicit RecordedPassScene(bool renderThread) : client(renderThread, false, 64 * 1024)
    {
        real.SetThreadable(true);
        client.AdoptRealDevice(real, renderThread);
        SetGfxDevice(&client);
        ShaderErrorList errors;
        const std::string text = "Shader \"P\" { SubShader { Pass { Lighting Off } } }";
        shader = BuildShaderFromText(text.data(), text.size(), ShaderBuildTarget(), errors);
        programs.programs[kShaderStageVertex] = &vertex;
        programs.parameters[kShaderStageVertex] = &parameters;
        programs.vertexChannels = &channels;
        context.properties = &global;
    }
    ~RecordedPassScene() { SetGfxDevice(nullptr); }
    RecordedPassScene(const RecordedPassScene&) = delete;
    RecordedPassScene& operator=(const RecordedPassScene&) = delete;

    void Apply() { ApplyPass(*shader->subShaders[0].passes[0], 0, &material, context, &programs); }

    RecordingGfxDevice real;
    GfxDeviceClient client;
    std::shared_ptr<RuntimeShader> shader;
    PassTestProgram vertex;
    GpuProgramParameters parameters;
    ChannelAssigns channels;
    PassGpuPrograms programs;
    Tintral::PropertySheet material, global;
    Tintral::ShaderPassContext context;
};

// Recorded into a display list, a pass's program values keep the material's own as recorded and
// look the rest up at every call: a global value changed between calls reaches the device.
TEST(ThreadablePassPrograms, ARecordedPassRefreshesItsGlobalProgramValuesAtEveryCall)
{
    InitializeShaderLayer();
    for (const bool renderThread : {false, true})
    {
        SCOPED_TRACE(renderThread ? "render thread" : "no render thread");
        RecordedPassScene scene(renderThread);
        ASSERT_TRUE(scene.shader);
        scene.parameters.AddValueParam("_RecordedOwn", 0, 1, 1, 4, false, -1, nullptr);
        scene.parameters.AddValueParam("_RecordedGlobal", 16, 1, 1, 4, false, -1, nullptr);
        scene.material.SetVector(FastPropertyName("_RecordedOwn"), Vector4f(1, 2, 3, 4));
        scene.global.SetVector(FastPropertyName("_RecordedGlobal"), Vector4f(5, 6, 7, 8));

        ASSERT_TRUE(scene.client.BeginRecording());
        scene.Apply();
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(scene.client.EndRecording(&list, scene.context)) << "program values are recorded";
        scene.global.SetVector(FastPropertyName("_RecordedGlobal"), Vector4f(50, 60, 70, 80));
        scene.material.SetVector(FastPropertyName("_RecordedOwn"), Vector4f(9, 9, 9, 9));
        list->Call(scene.context);
        scene.client.FinishRendering();
        const std::vector<uint8_t>& bytes = scene.real.LastShaderValues(kShaderStageVertex);
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), bytes.size());
        EXPECT_EQ(values, (std::vector<float>{1, 2, 3, 4, 50, 60, 70, 80}));
        list->Release();
    }
}
// Recorded, a program's texture (its binding and its identifier) found outside the material's
// sheet is looked up again at every call the way the sheet's look-up found it: an entry the
// sheet holds unassigned leads to its default texture (a global texture, or a built-in such as
// "white"), which a look-up by the name alone misses (it bound no texture: shadows replayed
// unlit).
TEST(ThreadablePassPrograms, ARecordedPassRefreshesItsTexturesAsTheSheetFindsThem)
{
    InitializeShaderLayer();
    struct
    {
        const char* what;
        const char* fallback; // the sheet entry's default texture; null: the sheet has no entry
        bool builtin;
    } const cases[] = {
        {"an unassigned entry whose default is a global texture", "_RecordedFallback", false},
        {"an unassigned entry whose default is a built-in texture", "white", true},
        {"no entry: the global texture of the name", nullptr, false},
    };
    const FastPropertyName name("_RecordedTex");
    for (const bool renderThread : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(renderThread ? "render thread: " : "no render thread: ") + c.what);
            RecordedPassScene scene(renderThread);
            ASSERT_TRUE(scene.shader);
            scene.parameters.AddBufferParam(0, 0, "_RecordedTex", 0, nullptr);
            scene.parameters.AddTextureParam("_RecordedTex", 0, nullptr);
            GfxDeviceClient& client = scene.client;
            const FastPropertyName source = c.fallback != nullptr ? FastPropertyName(c.fallback) : name;
            if (c.fallback != nullptr)
                scene.material.GetOrCreateTexEnv(name).texEnv.SetDefaultTextureName(source);
            auto bind = [&](TextureID texture) {
                if (c.builtin)
                {
                    BuiltinTexEnv& slot = client.GetBuiltinParamValues().texEnvs[source.BuiltinIndex()];
                    slot.texture = texture;
                    slot.dimension = kTexDim2D;
                }
                else
                    scene.global.SetTextureWithTexel(source, texture, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
            };
            const TextureID recorded = GfxDevice::AllocateTextureID(), called = GfxDevice::AllocateTextureID();
            bind(recorded);

            ASSERT_TRUE(client.BeginRecording());
            scene.Apply();
            GfxDisplayList* list = nullptr;
            ASSERT_TRUE(client.EndRecording(&list, scene.context)) << "program textures are recorded";
            client.FinishRendering();
            // The recording's own play already refreshes the values.
            for (const TextureID expected : {recorded, called})
            {
                const std::vector<uint8_t>& bytes = scene.real.LastShaderValues(kShaderStageVertex);
                ASSERT_EQ(bytes.size(), sizeof(GfxTextureBinding) + sizeof(TextureID));
                GfxTextureBinding binding;
                TextureID identifier;
                std::memcpy(&binding, bytes.data(), sizeof(binding));
                std::memcpy(&identifier, bytes.data() + sizeof(binding), sizeof(identifier));
                EXPECT_EQ(binding.texture, expected) << "the binding";
                EXPECT_EQ(identifier, expected) << "the identifier";
                bind(called);
                list->Call(scene.context);
                client.FinishRendering();
            }
            list->Release();
            if (c.builtin)
                bind(TextureID());
        }
}
}
