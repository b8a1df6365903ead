// The shader asset: parsing on the current device with the error shader as the last fall-back,
// the sub-shader each level-of-detail limit selects, the stored form, lookup by name (legacy
// names, hidden duplicates, UsePass and Fallback through it), the variant lists made at parse
// time, and the global keywords.
#include <gtest/gtest.h>
#include <climits>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubProgramList.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using ShaderTestSupport::ShaderTestDevice;

// Shaders are made from source text on a test device, and the runtime shader that parsing leaves
// behind is examined. ScopedShaderAsset registers the classes, produces the shader and hands its
// text to SetSourceText, which works on the current device, so a test declares its device before
// its shaders. GetRuntimeShader gives what is drawn with, which may be the error shader, while
// GetOwnRuntimeShader reaches the shader's own passes and variant lists. The level-of-detail
// limit, the name table, the global keywords and the pending queues outlive a single shader, so
// what a test changes there has to be undone.
void EnsureShaderClassRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// A shader asset made from text, destroyed with the holder.
class ScopedShaderAsset
{
public:
    // Without text the shader stays unparsed, which lets a test set the name or the baked flag
    // first, or fill the shader from stored bytes.
    explicit ScopedShaderAsset(const std::string& text = std::string())
    {
        EnsureShaderClassRegistered();
        m_Shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        if (!text.empty())
            m_Shader->SetSourceText(text.c_str());
    }
    // Destroying the shader also takes its name out of the lookup, so later tests can use the same
    // name again.
    ~ScopedShaderAsset() { DestroySingleObject(m_Shader); }
    ScopedShaderAsset(const ScopedShaderAsset&) = delete;
    ScopedShaderAsset& operator=(const ScopedShaderAsset&) = delete;

    Shader* operator->() const { return m_Shader; }
    Shader* get() const { return m_Shader; }

private:
    Shader* m_Shader;
};

// Restores the global maximum level of detail.
struct GlobalLODRestorer
{
    // No LOD value can exceed INT_MAX, so the limit shuts out no sub-shader in the tests that
    // follow.
    ~GlobalLODRestorer() { Shader::SetGlobalMaximumLOD(INT_MAX); }
};

// The levels fall from 300 to 100 and the light modes alternate, so a limit decides which
// sub-shader is active and also which of them serve the vertex-lit and forward paths. Fallback Off
// keeps further sub-shaders from being added.
const char* const kShaderWithThreeLevels = R"(Shader "Test/Levels" {
    SubShader { LOD 300 Pass { Tags { "LightMode" = "ForwardBase" } } }
    SubShader { LOD 200 Pass { Tags { "LightMode" = "Vertex" } } }
    SubShader { LOD 100 Pass { Tags { "LightMode" = "ForwardBase" } } Pass { Tags { "LightMode" = "ShadowCaster" } } }
    Fallback Off
})";

struct LevelCase
{
    int globalLimit;
    // -1 means no limit of the shader's own, and the global one counts.
    int shaderLimit;
    int activeSubShader;
    int vertexPath; // the sub-shader of the vertex-lit path
    // -1 in either path means that no sub-shader serves it.
    int forwardPath;
};

// The active sub-shader is the first whose LOD does not exceed the limit: with 250 the one of 300
// is passed over and index 1, of 200, is taken. With 50 none fits, and index 0 stays active
// although both paths are -1.
TEST(ShaderAsset, LevelOfDetailLimitsChooseTheActiveSubShader)
{
    ShaderTestDevice device(kGfxRendererNull);
    GlobalLODRestorer restore;
    ScopedShaderAsset shader(kShaderWithThreeLevels);
    ASSERT_TRUE(shader->IsSupported());
    const LevelCase cases[] = {
        {INT_MAX, -1, 0, 1, 0}, // the forward path is kept: sub-shader 0 comes before the vertex path's
        {250, -1, 1, 1, -1},    // sub-shader 2 serves forward, but after the vertex path's 1
        {150, -1, 2, -1, 2},      {50, -1, 0, -1, -1}, // none qualifies
        {INT_MAX, 150, 2, -1, 2}, {50, 250, 1, 1, -1}, // the shader's own limit wins over the global one
    };
    for (const LevelCase& test : cases)
    {
        Shader::SetGlobalMaximumLOD(test.globalLimit);
        shader->SetMaximumLOD(test.shaderLimit);
        const RuntimeShader& runtime = *shader->GetRuntimeShader();
        EXPECT_EQ(runtime.activeSubShader, test.activeSubShader) << test.globalLimit << " / " << test.shaderLimit;
        EXPECT_EQ(runtime.pathSubShaders[0], test.vertexPath) << test.globalLimit << " / " << test.shaderLimit;
        EXPECT_EQ(runtime.pathSubShaders[2], test.forwardPath) << test.globalLimit << " / " << test.shaderLimit;
    }
    // The last case leaves sub-shader 1 active, which has a single pass; index 1 is the second
    // pass of sub-shader 2, the one tagged ShadowCaster.
    EXPECT_EQ(shader->GetShadowCasterPassIndex(), 1);
    EXPECT_NE(shader->GetShadowCasterPass(), nullptr);
}

struct FailureCase
{
    const char* what;
    const char* text;
    const char* reported; // part of the logged error or the console line
};

TEST(ShaderAsset, UnusableTextsDrawWithTheErrorShader)
{
    ShaderTestDevice device;
    const FailureCase cases[] = {
        {"syntax error", "Shader \"Test/Broken\" {\n SubShader {\n Pass { Cull Sideways }\n }\n}",
         "Shader error in 'broken.shader': Parse error: syntax error at line 3"},
        {"no sub-shader runs here",
         "Shader \"Test/OtherRenderer\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0 x\" } "
         "} } } Fallback Off }",
         "WARNING: Shader Unsupported: 'Test/OtherRenderer' - Setting to default shader."},
        // A text too damaged to name its shader is reported under the asset's own name.
        {"no name at all", "Shader {", "WARNING: Shader Unsupported: 'broken.shader' - Setting to default shader."},
    };
    for (const FailureCase& test : cases)
    {
        KavriTestSupport::LogCapture log;
        ConsoleCapture console;
        ScopedShaderAsset shader;
        // The name must be set before the text, because parsing reports errors under it. In the
        // second case the text itself gives a name, and the message uses that one.
        shader->SetName("broken.shader");
        EXPECT_FALSE(shader->SetSourceText(test.text)) << test.what;
        EXPECT_FALSE(shader->IsSupported()) << test.what;
        EXPECT_EQ(shader->GetRuntimeShader(), GetErrorShader().get()) << test.what;
        EXPECT_TRUE(console.Text().find("- Setting to default shader.") != std::string::npos)
            << test.what << ": " << console.Text();
        // The expected text may land in the log or on the console, depending on the case, so both
        // are searched together.
        EXPECT_NE((log.Text() + console.Text()).find(test.reported), std::string::npos)
            << test.what << ": " << log.Text() << console.Text();
    }
}

TEST(ShaderAsset, ErrorsNameTheShaderAndTheLine)
{
    ShaderTestDevice device;
    KavriTestSupport::LogCapture log;
    ScopedShaderAsset shader;
    shader->SetName("lines.shader");
    shader->SetSourceText("Shader \"Test/Lines\" {\n SubShader {\n Pass {\n Cull Sideways\n }\n }\n}");
    ASSERT_FALSE(shader->GetParseErrors().Records().empty());
    const ShaderError& first = shader->GetParseErrors().Records().front();
    EXPECT_EQ(first.line, 4);
    EXPECT_TRUE(log.Contains("Shader error in 'lines.shader': Parse error: syntax error at line 4")) << log.Text();
}

TEST(ShaderAsset, RoundTripsThroughTheStreamedForm)
{
    ShaderTestDevice device(kGfxRendererNull);
    const std::string text = "Shader \"Test/Stored\" { SubShader { Pass { } } }";
    ScopedShaderAsset other("Shader \"Test/Other\" { SubShader { Pass { } } }");
    ScopedShaderAsset written(text);
    // The text names no other shader, so this dependency is added by hand to have one to store.
    written->GetDependencies().push_back(PPtr<Shader>(other.get()));
    ASSERT_FALSE(written->IsBaked());

    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*written.get());
    EXPECT_EQ(bytes.size() % 4, 0u);

    ScopedShaderAsset read;
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *read.get()), bytes.size());
    EXPECT_EQ(read->GetScript(), KavriStr(text.c_str()));
    EXPECT_TRUE(read->IsBaked()) << "a written shader is always baked";
    ASSERT_EQ(read->GetDependencies().size(), 1u);
    EXPECT_EQ(read->GetDependencies()[0].GetInstanceID(), other->GetInstanceID());
    // Reading fills in the fields; support and names are asked for only after AwakeFromLoad, the
    // step that follows reading in a load from disk.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(read->IsSupported());
    EXPECT_EQ(read->GetShaderName(), "Test/Stored");
    EXPECT_STREQ(read->GetName(), "Test/Stored");
}

TEST(ShaderAsset, FindsShadersByNameAndLegacyName)
{
    ShaderTestDevice device(kGfxRendererNull);
    ScopedShaderAsset legacy("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    ScopedShaderAsset plain("Shader \"Specular\" { SubShader { Pass { } } }");
    EXPECT_EQ(FindShaderByName("Legacy Shaders/Diffuse"), legacy.get());
    EXPECT_EQ(FindShaderByName("Diffuse"), legacy.get()) << "old names lead to their current ones";
    EXPECT_EQ(FindShaderByName("Legacy Shaders/Specular"), nullptr) << "the table maps one way";
    EXPECT_EQ(FindShaderByName("Nobody"), nullptr);
    EXPECT_STREQ(GetLegacyShaderReplacementName("RenderFX/Skybox"), "Skybox/6 Sided");
    // Old names are matched to the letter, with the leading space and the brackets; the lower-case
    // diffuse below finds nothing.
    EXPECT_STREQ(GetLegacyShaderReplacementName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    EXPECT_EQ(GetLegacyShaderReplacementName("diffuse"), nullptr);
}

TEST(ShaderAsset, ALaterShaderOfTheSameNameWinsUnlessHidden)
{
    ShaderTestDevice device(kGfxRendererNull);
    const std::string text = "Shader \"Test/Twice\" { SubShader { Pass { } } }";
    ScopedShaderAsset first(text);
    ScopedShaderAsset second(text);
    EXPECT_EQ(FindShaderByName("Test/Twice"), second.get());
    // 61 and 60 differ in the lowest bit. With 61 the second shader is passed over but stays in
    // the table, so the first is found; with 60 it is found again without another parse.
    second->SetHideFlags(61);
    EXPECT_EQ(FindShaderByName("Test/Twice"), first.get());
    second->SetHideFlags(60);
    EXPECT_EQ(FindShaderByName("Test/Twice"), second.get());
}

TEST(ShaderAsset, ANameMapEntryFollowsItsShader)
{
    NameToObjectMap map;
    map.Add("Old", 7);
    // ID 7 moves from Old to New, because an ID stands under one name; ID 9 then joins it, in the
    // order of adding.
    map.Add("New", 7);
    map.Add("New", 9);
    EXPECT_TRUE(map.Find("Old").empty());
    EXPECT_EQ(map.Find("New"), (std::vector<int>{7, 9}));
    EXPECT_TRUE(map.Remove(7));
    EXPECT_FALSE(map.Remove(7));
    EXPECT_EQ(map.Find("New"), (std::vector<int>{9}));
}

TEST(ShaderAsset, UsePassAndFallbackFindLoadedShadersByName)
{
    ShaderTestDevice device(kGfxRendererNull);
    // The base is created first, since UsePass is resolved while the user is parsed.
    ScopedShaderAsset base("Shader \"Test/Base\" { SubShader { Pass { Name \"Main\" Cull Front } } }");
    ScopedShaderAsset user("Shader \"Test/User\" { SubShader { UsePass \"Test/Base/MAIN\" } }");
    ASSERT_TRUE(user->IsSupported());
    // Both shaders hold the same pass object; UsePass shares it rather than building a second one.
    EXPECT_EQ(user->GetRuntimeShader()->subShaders.at(0).passes.at(0),
              base->GetRuntimeShader()->subShaders.at(0).passes.at(0));
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    EXPECT_EQ(user->GetDependencies()[0].GetInstanceID(), base->GetInstanceID());

    // The only sub-shader relies on a pass that does not exist, so support can come only from the
    // sub-shaders of the fallback.
    ScopedShaderAsset fallback(
        "Shader \"Test/Falls\" { SubShader { UsePass \"Test/Nobody/X\" } Fallback \"Test/Base\" }");
    EXPECT_TRUE(fallback->IsSupported());
}

// A written shader is baked with the dependencies it had; a game's shader whose fallback is a
// shader outside its own file (a built-in one) still finds it by name.
TEST(ShaderAsset, ABakedShaderFindsAFallbackItsDependenciesDoNotHold)
{
    ShaderTestDevice device(kGfxRendererNull);
    ScopedShaderAsset base("Shader \"Test/Base\" { SubShader { Pass { Cull Front } } }");
    ScopedShaderAsset baked;
    // The flag is set before the text, because the fall-back is looked up during parsing.
    baked->SetBaked(true);
    ConsoleCapture console;
    baked->SetSourceText("Shader \"Test/Baked\" { SubShader { UsePass \"Test/Nobody/X\" } Fallback \"Test/Base\" }");
    EXPECT_TRUE(baked->IsSupported());
    EXPECT_EQ(std::string::npos, console.Text().find("not found")) << console.Text();
}

TEST(ShaderAsset, ParsingGivesEachProgramSlotItsVariantList)
{
    ShaderTestDevice device;
    ScopedShaderAsset shader(R"(Shader "Test/Programs" { SubShader { Pass {
        Program "vp" {
            SubProgram "opengl " { "!!GLSL first" }
            SubProgram "opengl " { Keywords { "SPL_LIT" } "!!GLSL second" }
            SubProgram "d3d9 " { "vs_2_0 other" }
        }
    } } })");
    ASSERT_TRUE(shader->IsSupported());
    const RuntimePass& pass = *shader->GetRuntimeShader()->subShaders.at(0).passes.at(0);
    ASSERT_NE(pass.programs[kProgramStageVertex], nullptr);
    const Tintral::SubProgramList* list = pass.programs[kProgramStageVertex]->variantList.get();
    ASSERT_NE(list, nullptr);
    // Three sub-programs are written, but the one for d3d9 is left out on this device, which
    // leaves two.
    ASSERT_EQ(list->GetVariantCount(), 2u);
    EXPECT_NE(list->GetVariantAt(0)->GetProgram(), nullptr) << "the first is compiled at once";
    EXPECT_EQ(list->GetVariantAt(1)->GetProgram(), nullptr) << "the others when first chosen";
    EXPECT_EQ(device.compiled, (std::vector<std::string>{"!!GLSL first"}));
}

// Direct3D assembly names no registers: the values, textures and channels a sub-program
// declares reach program creation, which starts from them.
TEST(ShaderAsset, DeclaredBindingsReachProgramCreation)
{
    ShaderTestDevice device(kGfxRendererD3D9);
    ScopedShaderAsset shader(R"(Shader "Test/Declared" { SubShader { Pass {
        Program "vp" {
            SubProgram "d3d9 " { Bind "vertex" Vertex Bind "normal" Normal Vector 8 [_Color] Float 9 [_Scale]
                                 Matrix 0 [glstate_matrix_mvp] SetTexture 0 [_MainTex] 2D 1 "vs_2_0 body" }
        }
    } } })");
    ASSERT_TRUE(shader->IsSupported());
    const RuntimePass& pass = *shader->GetRuntimeShader()->subShaders.at(0).passes.at(0);
    ASSERT_NE(pass.programs[kProgramStageVertex], nullptr);
    const Tintral::SubProgram* variant = pass.programs[kProgramStageVertex]->variantList->GetVariantAt(0);
    ASSERT_NE(variant->GetParameters(), nullptr);
    // EnsureReady works on a copy, so the variant's own parameters stay as they were made.
    GpuProgramParameters parameters = *variant->GetParameters();
    parameters.EnsureReady();
    const GpuProgramParameters::ValueParameter* color =
        parameters.FindParam(Tintral::FastPropertyName("_Color"), nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->registerIndex, 8);
    EXPECT_FALSE(color->isFloat) << "a vector reads the vector property";
    const GpuProgramParameters::ValueParameter* scale =
        parameters.FindParam(Tintral::FastPropertyName("_Scale"), nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->isFloat) << "a float reads the float property";
    EXPECT_EQ(parameters.GetBuiltinParams().slots[0].registerIndex, 0) << "the model-view-projection matrix";
    ASSERT_EQ(parameters.GetTextureParams().size(), 1u);
    EXPECT_EQ(parameters.GetTextureParams()[0].name, Tintral::FastPropertyName("_MainTex"));
    // The source map has one bit per channel; a shift by the channel's number picks the normal's.
    EXPECT_NE(variant->GetChannels().GetSourceMap() & (1u << kShaderChannelNormal), 0u) << "the declared normal";
}

TEST(ShaderAsset, GlobalKeywordsLiveInTheDefaultPassContext)
{
    EXPECT_FALSE(Shader::IsKeywordEnabled("SPL_GLOBAL_NEW"));
    Shader::EnableKeyword("SPL_GLOBAL_NEW");
    EXPECT_TRUE(Shader::IsKeywordEnabled("SPL_GLOBAL_NEW"));
    EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(CreateShaderKeyword("SPL_GLOBAL_NEW")));
    // The keyword is switched off again, since the context is shared by whatever runs later.
    Shader::DisableKeyword("SPL_GLOBAL_NEW");
    EXPECT_FALSE(Shader::IsKeywordEnabled("SPL_GLOBAL_NEW"));
}
} // namespace

namespace
{
TEST(ShaderAsset, QueueNamesTakeAnOffset)
{
    // The offset is added to the queue's base number: Transparent is 3000, so +1 gives 3001;
    // Geometry is 2000, so -10 gives 1990. Upper and lower case are alike, and a space can stand
    // in for the plus sign, as in Background 5 for 1005.
    const std::pair<const char*, int> accepted[] = {
        {"Transparent+1", 3001}, {"geometry-10", 1990}, {"Overlay", 4000}, {"alphatest", 2450}, {"Background 5", 1005}};
    for (const auto& [text, expected] : accepted)
    {
        int queue = -1;
        EXPECT_TRUE(ParseRenderQueue(text, queue)) << text;
        EXPECT_EQ(queue, expected) << text;
    }
    // An unknown name, letters after a known one, an empty text and an offset without a name are
    // refused.
    for (const char* text : {"Queue", "Geometryx", "", "+5"})
    {
        // 7 is no queue number used here, so finding it afterwards shows that a refusal writes
        // nothing.
        int queue = 7;
        EXPECT_FALSE(ParseRenderQueue(text, queue)) << text;
        EXPECT_EQ(queue, 7) << text << ": left unchanged";
    }
}

struct ActiveTagCase
{
    const char* tags;
    int queue;
    bool ignoreProjector;
    bool batchedWithoutFade; // lod fade 0
    bool batchedWhileFading; // lod fade 0.5
};

// Without tags the queue is 2000, the projector is not ignored and batching is allowed.
// DisableBatching set to True rules out batching at fade 0 as well as 0.5, while LodFading does so
// at 0.5 but not at 0.
TEST(ShaderAsset, TheActiveSubShadersTagsGiveQueueProjectorAndBatching)
{
    ShaderTestDevice device(kGfxRendererNull);
    const ActiveTagCase cases[] = {
        {"", 2000, false, true, true},
        {"\"Queue\" = \"Transparent+5\" \"IgnoreProjector\" = \"True\"", 3005, true, true, true},
        {"\"DisableBatching\" = \"True\"", 2000, false, false, false},
        {"\"DisableBatching\" = \"LodFading\"", 2000, false, true, false},
    };
    for (const ActiveTagCase& test : cases)
    {
        ScopedShaderAsset shader(std::string("Shader \"Test/Tags\" { SubShader { Tags { ") + test.tags +
                                 " } Pass { } } }");
        const RuntimeShader& runtime = *shader->GetRuntimeShader();
        EXPECT_EQ(runtime.shaderRenderQueue, test.queue) << test.tags;
        EXPECT_EQ(runtime.ignoreProjector, test.ignoreProjector) << test.tags;
        EXPECT_EQ(!ShaderDisablesBatching(*shader.get(), 0.0f), test.batchedWithoutFade) << test.tags;
        EXPECT_EQ(!ShaderDisablesBatching(*shader.get(), 0.5f), test.batchedWhileFading) << test.tags;
    }
    ScopedShaderAsset fading(
        "Shader \"Test/Fade\" { SubShader { Tags { \"DisableBatching\" = \"LodFading\" } Pass { } } }");
    // NaN counts as fading. It compares unequal to 0, whereas a test for greater than 0 would take
    // it for no fade.
    EXPECT_TRUE(ShaderDisablesBatching(*fading.get(), std::numeric_limits<float>::quiet_NaN()));
}

TEST(ShaderAsset, PendingShadersLoseSubShadersThatCannotRunAndThenTheirOwnRuntime)
{
    ShaderTestDevice device;
    const char* const text = R"(Shader "Test/Pending" { SubShader { Pass {
        Program "vp" { SubProgram "opengl " { "!!GLSL only" } } } } })";
    // Three shaders of one text differ in what happens to them: the first loses its variant, the
    // second is rechecked untouched, and the third is queued for replacement outright.
    ScopedShaderAsset checked(text);
    ScopedShaderAsset kept(text);
    ScopedShaderAsset replaced(text);
    ASSERT_TRUE(checked->IsSupported());
    Tintral::SubProgramList& list =
        *checked->GetOwnRuntimeShader()->subShaders[0].passes[0]->programs[kProgramStageVertex]->variantList;
    // The lone variant has no keywords, so the empty set matches it and the list ends up empty.
    list.RemoveVariantsWithSets({ShaderKeywordSet()});
    QueueShaderForRecheck(*checked.get());
    QueueShaderForRecheck(*kept.get());
    QueueShaderForReplacement(*replaced.get());
    ProcessPendingShaders();
    EXPECT_FALSE(checked->IsSupported()) << "no sub-shader left: replaced";
    EXPECT_EQ(checked->GetRuntimeShader(), GetErrorShader().get());
    EXPECT_TRUE(kept->IsSupported());
    EXPECT_FALSE(replaced->IsSupported());
}

namespace
{
// The test device, writing down the vertex program and the fixed colour each pass set-up binds.
class PassBindingDevice : public ShaderTestDevice
{
public:
    // The programs pointer may be null, which is recorded as no vertex program. The call still
    // goes on to the base device, so its own work is kept.
    void SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties) override
    {
        vertexProgram = programs != nullptr ? programs[kShaderStageVertex] : nullptr;
        ShaderTestDevice::SetShadersMainThread(programs, properties);
    }
    void SetColor(const float color[4]) override { fixedColor.assign(color, color + 4); }
    GpuProgram* vertexProgram = nullptr;
    std::vector<float> fixedColor;
};

// A green fixed-colour pass whose vertex program has one variant per text, each with keywords
// that no pass asks for: the first with two of them, so that it is the worst match and chosen
// last, the others with one each, chosen in their order. (The first variant is built with the
// shader; one the device refuses then would never be offered.)
std::string ShaderWithVertexVariants(const std::vector<std::string>& texts)
{
    std::string programs;
    // For the texts usable and unsupported 0, the first variant gets VARIANT_LAST and
    // VARIANT_WORST and the second just VARIANT_1.
    for (size_t i = 0; i < texts.size(); ++i)
        programs +=
            "SubProgram \"opengl \" { Keywords { " +
            (i == 0 ? std::string("\"VARIANT_LAST\" \"VARIANT_WORST\"") : "\"VARIANT_" + std::to_string(i) + "\"") +
            " } \"!!GLSL " + texts[i] + "\" } ";
    return "Shader \"Test/Variants\" { SubShader { Pass { Lighting Off Color (0, 1, 0, 1) Program \"vp\" { " +
           programs + "} } } Fallback Off }";
}
}

// A round chooses the best remaining variant and drops it if the device refuses it. With three
// refused, the fourth choice is the usable one and is bound; with ten, the rounds are used up
// before the eleventh, and the error shader's pass is drawn.
TEST(ShaderAsset, APassReselectsRefusedVariantsTenRoundsThenDrawsAsTheErrorShadersPass)
{
    struct Case
    {
        const char* what;
        int refused;    // variants the device refuses, in front
        bool creatable; // whether the last variant can be created at all
        bool drawsLast; // the last variant is bound, else the error shader's pass (magenta)
    };
    const Case cases[] = {
        {"three refused in turn, the last draws", 3, true, true},
        {"ten refused: the usable eleventh is never reached", 10, true, false},
        {"none can be created", 0, false, false},
    };
    // The pass under test sets green, so magenta can come only from the error shader's pass.
    const std::vector<float> magenta{1.0f, 0.0f, 1.0f, 1.0f};
    for (const Case& c : cases)
    {
        PassBindingDevice device;
        std::vector<std::string> texts{c.creatable ? "usable" : "fail"};
        for (int i = 0; i < c.refused; ++i)
            texts.push_back("unsupported " + std::to_string(i));
        ScopedShaderAsset shader(ShaderWithVertexVariants(texts));
        // Parsing alone does not rule the shader out, even if no program can be created; that
        // shows when the pass is applied.
        ASSERT_TRUE(shader->IsSupported()) << c.what;
        const Tintral::SubProgramList& list =
            *shader->GetOwnRuntimeShader()->subShaders[0].passes[0]->programs[kProgramStageVertex]->variantList;
        ASSERT_EQ(list.GetVariantCount(), texts.size()) << c.what;
        shader->ApplyPass(0, 0, 0, nullptr, GetDefaultPassContext());
        if (c.drawsLast)
        {
            EXPECT_EQ(device.vertexProgram, list.GetVariantAt(0)->GetProgram()) << c.what;
            EXPECT_NE(device.fixedColor, magenta) << c.what;
        }
        else
        {
            EXPECT_EQ(device.vertexProgram, nullptr) << c.what;
            EXPECT_EQ(device.fixedColor, magenta) << c.what;
        }
        // Whatever ApplyPass has queued must not outlast the shader, which is destroyed at the end
        // of this round.
        ClearPendingShaderQueues();
    }
}

TEST(ShaderAsset, ReloadingAfterADeviceChangeParsesEveryShaderAgain)
{
    ShaderTestDevice device(kGfxRendererNull);
    // The user is parsed before its base exists, so its UsePass finds nothing until the text is
    // set again below.
    ScopedShaderAsset user("Shader \"Test/ReloadUser\" { SubShader { UsePass \"Test/ReloadBase/MAIN\" } }");
    ScopedShaderAsset base("Shader \"Test/ReloadBase\" { SubShader { Pass { Name \"Main\" } } }");
    EXPECT_FALSE(user->IsSupported()) << "its base was not loaded yet";
    user->SetSourceText(user->GetScript());
    ASSERT_TRUE(user->IsSupported());
    Shader::ReloadAllShaders();
    ASSERT_TRUE(user->IsSupported());
    ASSERT_TRUE(base->IsSupported());
    // Whichever is parsed first, the user shares the base's new pass, not the one of the runtime
    // shader dropped for the device change.
    EXPECT_EQ(user->GetRuntimeShader()->subShaders[0].passes[0], base->GetRuntimeShader()->subShaders[0].passes[0]);
}

TEST(ShaderAsset, ReloadingForAnotherDeviceMakesMaterialsHashTheStateTheirNewSubShaderReads)
{
    // The first sub-shader runs on OpenGL only and culls by _CullA; the second, elsewhere, by
    // _CullB. A material's state key must follow the sub-shader in use after the reload.
    ShaderTestDevice openGL(kGfxRendererOpenGL);
    ScopedShaderAsset shader(R"(Shader "Test/StateByDevice" {
        Properties { _CullA ("A", Float) = 1 _CullB ("B", Float) = 2 }
        SubShader { Pass { Cull [_CullA] Program "vp" { SubProgram "opengl " { "!!GLSL only" } } } }
        SubShader { Pass { Cull [_CullB] } }
        Fallback Off
    })");
    ASSERT_TRUE(shader->IsSupported());
    Kavri::Material* material = Kavri::Material::CreateMaterial(*shader.get(), 0);
    const uint32_t onOpenGL = material->GetStateKeyHash();
    {
        // While this device lives it is the current one, and the first sub-shader, written for
        // OpenGL, cannot run; the reload makes the second active.
        ShaderTestDevice direct3D(kGfxRendererD3D11);
        Shader::ReloadAllShaders();
        Kavri::Material* fresh = Kavri::Material::CreateMaterial(*shader.get(), 0);
        // If both keys were equal, the comparison that follows would hold even without an update;
        // the defaults 1 and 2 keep them apart.
        ASSERT_NE(fresh->GetStateKeyHash(), onOpenGL) << "the sub-shaders read different properties";
        EXPECT_EQ(material->GetStateKeyHash(), fresh->GetStateKeyHash());
        DestroySingleObject(fresh);
    }
    // With the inner device gone, the reload brings the first sub-shader back, and with it the old
    // key.
    Shader::ReloadAllShaders();
    EXPECT_EQ(material->GetStateKeyHash(), onOpenGL);
    DestroySingleObject(material);
}
} // namespace
