// A material's pass set-up and its display-list cache: on the device client (with and without
// render thread) the first set-up of a pass records a list that later ones replay, and the real
// device receives exactly what it gets when the pass is applied directly; property changes,
// keywords, the global fog mode, another shader and the global reset each decide whether a
// set-up records again. Also the creation of materials and the default materials.
#include <gtest/gtest.h>
#include <deque>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Language/CombinerStageValues.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using Kavri::Material;
using Tintral::FastPropertyName;

namespace
{
// Registration happens once per process: a known class that already has its RTTI means some test
// has done it, and the block is skipped. InitializeAllClasses comes last, after both registrations
// have added their classes. Objects can be produced only after this has run, so the scene calls it
// first.
void EnsurePassSetupClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// Pass 0 reads the material's colour and a global value; pass 1 is the shadow caster.
const char* const kPassCacheShaderText = R"(Shader "Test/PassCache" {
    Properties {
        _Tint ("Tint", Color) = (1, 0.5, 0.25, 1)
        _Cut ("Cut", Range(0, 1)) = 0.5
    }
    SubShader {
        Pass { Lighting Off Color [_Tint] AlphaTest Greater [_Cut] }
        Pass { Tags { "LightMode" = "ShadowCaster" } ColorMask 0 }
    }
})";
// It has the same layout as the first shader, an ordinary pass at index 0 and a shadow caster
// after it. The same set-up calls are therefore valid with either shader, and a missing list can
// only come from the shader being another one.
const char* const kOtherShaderText = R"(Shader "Test/PassCacheOther" {
    SubShader { Pass { Color (0, 1, 0, 1) } Pass { Tags { "LightMode" = "ShadowCaster" } ColorMask 0 } }
})";

enum PassSetupRoute
{
    kPassSetupDirect,      // the recording device itself: nothing is recorded
    kPassSetupClient,      // the client without render thread
    kPassSetupRenderThread // the client with its render thread
};

struct PassSetupRouteCase
{
    const char* name;
    PassSetupRoute route;
};

// The tests that loop over this table expect the same device calls from each row. Whether a list
// is cached is the one expected difference: the direct row has none, the two client rows have one.
const PassSetupRouteCase kPassSetupRoutes[] = {{"directly", kPassSetupDirect},
                                               {"through the client", kPassSetupClient},
                                               {"through the client's render thread", kPassSetupRenderThread}};

// The recording device, writing down also the textures each combiner set-up binds. Set up with
// the caller's sheet (directly) it resolves the stages itself on the calling thread, as the
// back-ends do; behind the client it gets them resolved.
class CombinerTracingDevice : public RecordingGfxDevice
{
public:
    // The handle is the address of an element of m_Made. The stage array is kept as a pointer and
    // not copied, so it has to outlive the handle.
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages, const Tintral::PropertySheet*,
                                                  bool, bool) override
    {
        m_Made.push_back(Made{stageCount, stages});
        return &m_Made.back();
    }
    // Only the handle is cleared. The element stays in m_Made until the device goes, so other
    // handles are not disturbed.
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
    // Resolves the stages and then calls SetTextureCombinersThreadable, so the direct route writes
    // the same log line as the client routes, where that method is called with values already
    // resolved.
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override
    {
        if (combiners == nullptr)
            return;
        const Made& made = *static_cast<const Made*>(combiners);
        // There is room for four stages, so a pass used with this device must not have more: the
        // logging loop reads one binding for each stage counted in the handle.
        GfxTextureBinding bindings[4];
        float scaleOffsets[4][4], colors[4][4];
        // The values come from the default pass context and not from the scene's own one. A test
        // that looks at bound textures must therefore set up its pass with the default context, or
        // the routes would read different globals.
        ResolveCombinerStageValues(static_cast<const RuntimeTextureStage*>(made.stages), made.count, properties,
                                   GetDefaultPassContext(), bindings, scaleOffsets, colors, nullptr);
        SetTextureCombinersThreadable(combiners, bindings, scaleOffsets, colors);
    }
    // Logs one texture id per stage, so a single stage that binds texture 41 gives
    // "SetTextureCombinersThreadable 41". The scale, offset and colour arrays are left out of the
    // log.
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                       const float (*)[4], const float (*)[4]) override
    {
        if (combiners == nullptr)
            return;
        std::string line = "SetTextureCombinersThreadable";
        for (int i = 0; i < static_cast<const Made*>(combiners)->count; ++i)
            line += " " + std::to_string(bindings[i].texture);
        calls.push_back(line);
    }

private:
    struct Made
    {
        int count;
        const void* stages;
    };
    // A deque, because adding at its end leaves the addresses of existing elements valid. With a
    // vector, a second CreateTextureCombiners could move the first element and leave its handle
    // dangling.
    std::deque<Made> m_Made;
};

// A material of the test shader on a recording device, reached as the route says; the global
// sheet holds the pass context's values.
class PassSetupScene
{
public:
    // The order matters: classes are registered before anything is produced, and the device is
    // installed before the shader and the material are made on it.
    explicit PassSetupScene(PassSetupRoute route)
    {
        EnsurePassSetupClassesRegistered();
        InitializeShaderLayer();
        // Remembered for the destructor, null when no device was installed. IsGfxDevice is asked
        // first so that GetGfxDevice is not called without one.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        if (route != kPassSetupDirect)
        {
            // Only the client routes make a client. The real device stays a member of the scene,
            // so the tests can read its log whichever route the calls took.
            m_Client = new GfxDeviceClient(route == kPassSetupRenderThread, false, 256 * 1024);
            m_Client->AdoptRealDevice(real, route == kPassSetupRenderThread);
        }
        // Device() picks the client if there is one, so this has to follow its creation.
        SetGfxDevice(&Device());
        context.properties = &global;
        // Made before the keyword word count is copied below, since building the shader can create
        // keywords and so raise that count.
        shader = MakeShader(kPassCacheShaderText);
        // A frame's contexts are copies of the default one and hold as many keyword words as
        // the keywords created so far need (the shader's keywords may lie past the first 32).
        context.keywordWordCount = GetDefaultPassContext().keywordWordCount;
        material = static_cast<Material*>(Object::Produce(ClassID(Material)));
        material->Reset();
        material->SetShader(shader);
    }
    // Teardown runs from the users to the used: cached lists are dropped while the client still
    // exists, the material goes before the shaders it refers to, and the client goes before the
    // real device, which as a member is destroyed after this body.
    ~PassSetupScene()
    {
        Material::ResetAllMaterialsCachedPasses();
        DestroySingleObject(material);
        for (Shader* made : m_Shaders)
            DestroySingleObject(made);
        delete m_Client;
        // The fog mode is global state, and one of the tests sets it to 3. Without this the value
        // would carry over into later scenes.
        SetShaderGlobalFogMode(0);
        SetGfxDevice(m_Previous);
    }
    // A copy would destroy the same material, shaders and client a second time.
    PassSetupScene(const PassSetupScene&) = delete;
    PassSetupScene& operator=(const PassSetupScene&) = delete;

    GfxDevice& Device() { return m_Client != nullptr ? static_cast<GfxDevice&>(*m_Client) : real; }
    // The scene owns the returned shader and destroys it after the material, so callers may assign
    // it to the material and must not destroy it. A text that fails to build is reported, but the
    // shader is still returned.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        made->Reset();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(made->SetSourceText(text));
        m_Shaders.push_back(made);
        return made;
    }
    // What the real device received, once everything sent has been performed: the state
    // objects it made, or every other call (a recording makes its states before the recorded
    // commands are performed, so only the order within each part is compared).
    std::vector<std::string> Calls(bool creations = false)
    {
        // Without this wait the log could be read while the render thread still writes to it. The
        // call itself lands in the real device's log on the client routes only, which is why the
        // loop below drops "FinishRendering".
        if (m_Client != nullptr)
            m_Client->FinishRendering();
        std::vector<std::string> calls;
        // rfind with position 0 is a test for the prefix. With creations false, a name starting
        // with "Create" gives true == false and is skipped, while "SetColor" gives false == false
        // and is kept; with creations true it is the reverse.
        for (const std::string& call : real.calls)
            if (call != "FinishRendering" && (call.rfind("Create", 0) == 0) == creations)
                calls.push_back(call);
        return calls;
    }
    // Null means that nothing is cached, that the pass lies past the cached ones, or that its list
    // has not been recorded. The pointer carries no reference of its own: a caller that needs it
    // beyond the next change must AddRef it.
    GfxDisplayList* CachedList(int pass) const
    {
        const auto& cache = material->GetPassCache();
        return cache.empty() || size_t(pass) >= cache[0].passes.size() ? nullptr
                                                                       : cache[0].passes[size_t(pass)].displayList;
    }
    // The shadow caster's list is held apart from the numbered passes, so the two can be recorded
    // and compared independently.
    GfxDisplayList* CachedShadowList() const
    {
        const auto& cache = material->GetPassCache();
        return cache.empty() ? nullptr : cache[0].shadowCaster.displayList;
    }

    CombinerTracingDevice real;
    // The context points at this sheet, so a value set here is what a pass finds when the
    // material's own sheet lacks the name.
    Tintral::PropertySheet global;
    Tintral::ShaderPassContext context;
    Shader* shader = nullptr;
    Material* material = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    GfxDeviceClient* m_Client = nullptr;
    std::vector<Shader*> m_Shaders;
};

// The device calls of applying the test shader's pass 0 with the test material's values
// directly, `times` times, with no cache.
std::vector<std::string> DirectPassCalls(int times, bool creations)
{
    // The scene lives only for this call, so its device is uninstalled again before the caller
    // builds the next one. The returned log is a copy and outlives it.
    PassSetupScene scene(kPassSetupDirect);
    for (int i = 0; i < times; ++i)
        scene.material->SetPass(0, scene.context, 0, false);
    return scene.Calls(creations);
}
} // namespace

// Three set-ups without the cache give the reference log. Each route then does the same three with
// the cache on, and both halves of its log must match, so a replay that lost, added or reordered a
// call within either half would show.
TEST(MaterialPassSetup, ASecondSetUpReplaysTheRecordedListAndTheDeviceGetsTheSameCalls)
{
    const std::vector<std::string> expected = DirectPassCalls(3, false);
    const std::vector<std::string> expectedCreations = DirectPassCalls(3, true);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expectedCreations.size(), 4u) << "blend, depth, raster and stencil states, made once";
    for (const PassSetupRouteCase& route : kPassSetupRoutes)
    {
        PassSetupScene scene(route.route);
        const ChannelAssigns* first = scene.material->SetPass(0, scene.context, 0);
        // On the direct route this is null, and the later comparison then checks that it is still
        // null after three set-ups.
        GfxDisplayList* recorded = scene.CachedList(0);
        EXPECT_EQ(recorded != nullptr, route.route != kPassSetupDirect) << route.name;
        EXPECT_EQ(scene.material->SetPass(0, scene.context, 0), first) << route.name;
        EXPECT_EQ(scene.material->SetPass(0, scene.context, 0), first) << route.name;
        EXPECT_EQ(scene.CachedList(0), recorded) << route.name << ": replayed, not recorded again";
        EXPECT_EQ(Material::GetCachedMaterialCount(), route.route != kPassSetupDirect ? 1u : 0u) << route.name;
        EXPECT_EQ(scene.Calls(), expected) << route.name;
        EXPECT_EQ(scene.Calls(true), expectedCreations) << route.name;
        // Read from the device the caller uses. One recording and two replays give 3, so a replay
        // counts like a set-up that applies the pass itself.
        EXPECT_EQ(scene.Device().GetFrameStats().setPassCalls, 3) << route.name << ": every set-up is counted";
    }
}

// Each row records both lists, applies one change and repeats the same two set-ups. Comparing list
// addresses then tells for the numbered pass and the shadow caster separately whether it was
// recorded again.
TEST(MaterialPassSetup, ChangesThatMakeASetUpRecordAgain)
{
    struct Change
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the scene as their argument.
        void (*apply)(PassSetupScene& scene);
        bool recordsAgain;
        bool shadowRecordsAgain;
    };
    // The two flags differ only for the fog mode, which makes pass 0 record again but leaves the
    // shadow caster's list in use. A changed _Cut renews both, although the shadow caster's text
    // never mentions it, and setting the same shader text again counts as a change too.
    static const Change kChanges[] = {
        {"nothing", [](PassSetupScene&) {}, false, false},
        {"a property value", [](PassSetupScene& scene) { scene.material->SetFloat(FastPropertyName("_Cut"), 0.75f); },
         true, true},
        {"the global fog mode", [](PassSetupScene&) { SetShaderGlobalFogMode(3); }, true, false},
        {"a keyword of the material", [](PassSetupScene& scene) { scene.material->EnableKeyword("PASS_CACHE_ON"); },
         true, true},
        {"a keyword of the pass context",
         [](PassSetupScene& scene) { scene.context.keywords.Enable(CreateShaderKeyword("PASS_CACHE_GLOBAL")); }, true,
         true},
        {"the global reset", [](PassSetupScene&) { Material::ResetAllMaterialsCachedPasses(); }, true, true},
        {"the shader's text", [](PassSetupScene& scene) { scene.shader->SetSourceText(kPassCacheShaderText); }, true,
         true},
    };
    for (const Change& change : kChanges)
    {
        // A new scene for each row, so that a keyword or value set by one change cannot make a
        // later row record again.
        PassSetupScene scene(kPassSetupClient);
        scene.material->SetPass(0, scene.context, 0);
        scene.material->SetShadowCasterPass(0, scene.context);
        GfxDisplayList* pass = scene.CachedList(0);
        GfxDisplayList* shadow = scene.CachedShadowList();
        ASSERT_NE(pass, nullptr) << change.name;
        ASSERT_NE(shadow, nullptr) << change.name;
        // Held here, so that a new list cannot take the old one's address.
        pass->AddRef();
        shadow->AddRef();
        change.apply(scene);
        // The same two calls as before the change, with the same arguments, so the applied change
        // is the only thing that can invalidate a list.
        scene.material->SetPass(0, scene.context, 0);
        scene.material->SetShadowCasterPass(0, scene.context);
        EXPECT_EQ(scene.CachedList(0) != pass, change.recordsAgain) << change.name;
        EXPECT_EQ(scene.CachedShadowList() != shadow, change.shadowRecordsAgain) << change.name;
        // A stale list has to be replaced and not merely dropped, so a list must exist in every
        // row after the second set-up.
        EXPECT_NE(scene.CachedList(0), nullptr) << change.name;
        // The count is 2 while the cache and this test both hold the list. Once the cache has
        // replaced it, only the reference taken above is left, which makes 1.
        EXPECT_EQ(pass->GetRefCount(), change.recordsAgain ? 1 : 2) << change.name << ": a stale list is released";
        pass->Release();
        shadow->Release();
        // The set-up may add the material's keywords to the caller's context only while it runs.
        // If they stayed, the next material set up with this context would pick a variant it never
        // asked for.
        EXPECT_EQ(scene.context.keywords.IsEnabled(CreateShaderKeyword("PASS_CACHE_ON")), false)
            << change.name << ": the material's keywords leave the context with the set-up";
    }
}

// First shows that foreign shaders leave no trace in the cache, then follows the global list of
// cached materials through recording, reset and destruction.
TEST(MaterialPassSetup, AnotherShaderIsNeverCachedAndTheResetEmptiesTheList)
{
    PassSetupScene scene(kPassSetupClient);
    Shader* other = scene.MakeShader(kOtherShaderText);
    scene.material->SetPassWithShader(0, other, scene.context, 0);
    scene.material->SetShadowCasterPassWithShader(other, scene.context, 0);
    EXPECT_EQ(scene.CachedList(0), nullptr);
    EXPECT_EQ(scene.CachedShadowList(), nullptr);
    EXPECT_FALSE(scene.material->IsInCachedMaterials());
    // Two set-ups were made, yet the count is 1.
    EXPECT_EQ(scene.Device().GetFrameStats().setPassCalls, 1) << "only the shadow caster's is counted";

    // The same function as above, now given the shader the material already has. It is the shader,
    // not the choice of function, that decides whether the cache is used.
    scene.material->SetPassWithShader(0, scene.shader, scene.context, 0);
    EXPECT_NE(scene.CachedList(0), nullptr) << "the material's own shader uses the cache";
    EXPECT_TRUE(scene.material->IsInCachedMaterials());

    // CreateMaterial hands the material to the caller. The scene knows nothing of it, so the test
    // destroys it itself below.
    Material* second = Material::CreateMaterial(*scene.shader, 0);
    second->SetPass(0, scene.context, 0);
    EXPECT_EQ(Material::GetCachedMaterialCount(), 2u);
    Material::ResetAllMaterialsCachedPasses();
    EXPECT_EQ(Material::GetCachedMaterialCount(), 0u);
    EXPECT_EQ(scene.CachedList(0), nullptr);
    second->SetPass(0, scene.context, 0);
    // The reset took the count from 2 to 0, and only the second material has been set up since, so
    // 1 and not 2.
    EXPECT_EQ(Material::GetCachedMaterialCount(), 1u) << "each material records again";
    DestroySingleObject(second);
    EXPECT_EQ(Material::GetCachedMaterialCount(), 0u) << "a destroyed material leaves the list";
}

// Three ways to ask for a pass that does not exist. Each returns null and leaves a single counting
// call in the log, so no state of a half-applied pass reaches the device.
TEST(MaterialPassSetup, PassesOutsideTheShaderSetNothing)
{
    PassSetupScene scene(kPassSetupClient);
    // The shader has two passes, so index 5 is past its end.
    EXPECT_EQ(scene.material->SetPass(5, scene.context, 0), nullptr);
    // Pass 0 exists, but the shader has one sub-shader and index 3 is past it.
    EXPECT_EQ(scene.material->SetPass(0, scene.context, 3), nullptr);
    Shader* other = scene.MakeShader(R"(Shader "Test/NoCaster" { SubShader { Pass { Color (1, 1, 1, 1) } } })");
    scene.material->SetShader(other);
    EXPECT_EQ(scene.material->SetShadowCasterPass(0, scene.context), nullptr);
    EXPECT_EQ(scene.Calls(), std::vector<std::string>(3, "AddSetPassCall")) << "counted, nothing applied";
}

// Gives the source material a name, a colour, a keyword and a queue that differ from the shader's
// defaults. What each way of creating a material carries over can then be read from the result.
TEST(MaterialCreation, CreatedMaterialsAndTheDefaults)
{
    PassSetupScene scene(kPassSetupDirect);
    scene.material->SetName("Source");
    scene.material->SetColor(FastPropertyName("_Tint"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    scene.material->EnableKeyword("PASS_CACHE_COPY");
    scene.material->SetCustomRenderQueue(2450);

    Material* fromShader = Material::CreateMaterial(*scene.shader, 4);
    EXPECT_STREQ(fromShader->GetName(), "Test/PassCache");
    EXPECT_EQ(fromShader->GetShader(), scene.shader);
    // The shader's declared colour and not the green given to the scene's material, since this
    // material was made from the shader alone.
    EXPECT_EQ(fromShader->GetColor(FastPropertyName("_Tint")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(fromShader->GetHideFlags(), 4);

    Material* copy = Material::CreateMaterial(*scene.material, 0);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetColor(FastPropertyName("_Tint")), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)) << "stored values";
    EXPECT_FALSE(copy->IsKeywordEnabled("PASS_CACHE_COPY")) << "keywords are not copied";
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1) << "nor the queue";

    // This makes a shader as well as a material. Both belong to the test, and the shader has to be
    // destroyed separately at the end.
    Material* fromText = Material::CreateMaterial(kOtherShaderText, 0);
    EXPECT_STREQ(fromText->GetName(), "Test/PassCacheOther");
    ASSERT_NE(fromText->GetShader(), nullptr);
    EXPECT_TRUE(fromText->GetShader()->IsSupported());

    // Instantiating keeps the keyword and the queue of 2450, which CreateMaterial from the same
    // source left behind.
    Material* instance = Material::GetInstantiatedMaterial(scene.material, scene.shader, true);
    EXPECT_STREQ(instance->GetName(), "Source (Instance)");
    EXPECT_TRUE(instance->IsKeywordEnabled("PASS_CACHE_COPY"));
    EXPECT_EQ(instance->GetCustomRenderQueue(), 2450);
    // Asking again with the instance and the same owner returns the instance itself, so repeated
    // calls do not pile up copies.
    EXPECT_EQ(Material::GetInstantiatedMaterial(instance, scene.shader, true), instance) << "made for that owner";

    Material* byDefault = Material::GetDefault();
    EXPECT_EQ(Material::GetDefault(), byDefault);
    EXPECT_EQ(byDefault->GetHideFlags(), 61);
    // GetShader reports what was assigned, which is nothing, while GetRuntimeShader falls back to
    // the error shader so that there is something to draw with.
    EXPECT_EQ(byDefault->GetShader(), nullptr) << "it draws with the error shader";
    EXPECT_EQ(byDefault->GetRuntimeShader(), GetErrorShader().get());

    Material* diffuse = Material::GetDefaultDiffuseMaterial();
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), diffuse);
    EXPECT_EQ(diffuse->GetHideFlags(), 61);
    DestroySingleObject(diffuse);
    // The getter must notice that its earlier material is gone. The new one may get the same
    // address, so comparing it with the old pointer would prove nothing.
    Material* remade = Material::GetDefaultDiffuseMaterial();
    EXPECT_NE(remade, nullptr) << "made again once destroyed";

    // Fetched before the loop destroys the material it is read from. The first diffuse material is
    // not in the list below because it has already been destroyed.
    Shader* madeForText = fromText->GetShader();
    for (Object* made : std::vector<Object*>{fromShader, copy, fromText, instance, byDefault, remade, madeForText})
        DestroySingleObject(made);
}

// The colour changes between two set-ups while the material stays as it is, so the cached list
// remains valid. A list that had stored the colour itself would send 0.25 twice.
TEST(MaterialPassSetup, AReplayReadsGlobalValuesAfresh)
{
    for (const PassSetupRouteCase& route : kPassSetupRoutes)
    {
        PassSetupScene scene(route.route);
        scene.material->SetShader(scene.MakeShader(
            R"(Shader "Test/PassCacheGlobal" { SubShader { Pass { Lighting Off Color [_PassCacheGlobalTint] } } })"));
        // The shader does not declare this name, so the material's sheet has no value for it and
        // the lookup goes on to the context's sheet.
        const FastPropertyName tint("_PassCacheGlobalTint");
        scene.global.SetVector(tint, Vector4f(0.25f, 0.25f, 0.25f, 1.0f));
        scene.material->SetPass(0, scene.context, 0);
        scene.global.SetVector(tint, Vector4f(0.5f, 0.75f, 1.0f, 1.0f));
        scene.material->SetPass(0, scene.context, 0);
        std::vector<std::string> colours;
        for (const std::string& call : scene.Calls())
            if (call.rfind("SetColor", 0) == 0)
                colours.push_back(call);
        EXPECT_EQ(colours, (std::vector<std::string>{"SetColor [0.25 0.25 0.25 1]", "SetColor [0.5 0.75 1 1]"}))
            << route.name;
    }
}

TEST(MaterialPassSetup, APassWithTextureStagesIsRecordedAndAReplayBindsGlobalTexturesAfresh)
{
    // The first set-up makes the pass's combiners, which no recording can keep; from the second
    // on the pass is recorded. Its stage samples a global texture (found outside the material's
    // sheet), which every replay looks up again; the device gets what a direct set-up gives.
    const char* const text = R"(Shader "Test/PassCacheStages" {
        SubShader { Pass { Lighting Off SetTexture [_PassCacheGlobalTex] { combine texture } } }
    })";
    const FastPropertyName texture("_PassCacheGlobalTex");
    // A reference to the shared default context, used here because the tracing device resolves
    // stages against it. Its sheet pointer is swapped for each route and has to be put back.
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    Tintral::PropertySheet* const globals = context.properties;
    for (const PassSetupRouteCase& route : kPassSetupRoutes)
    {
        SCOPED_TRACE(route.name);
        PassSetupScene scene(route.route);
        context.properties = &scene.global;
        scene.material->SetShader(scene.MakeShader(text));
        scene.global.SetTextureWithTexel(texture, 41, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
        scene.material->SetPass(0, context, 0);
        // On the client routes this second set-up finds the combiners already made and is the one
        // that leaves a list.
        scene.material->SetPass(0, context, 0);
        EXPECT_EQ(scene.CachedList(0) != nullptr, route.route != kPassSetupDirect);
        // Only the global sheet changes, not the material, so the list stays valid and the next
        // set-up is a replay.
        scene.global.SetTextureWithTexel(texture, 42, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
        GfxDisplayList* recorded = scene.CachedList(0);
        scene.material->SetPass(0, context, 0);
        EXPECT_EQ(scene.CachedList(0), recorded) << "replayed, not recorded again";
        std::vector<std::string> bound;
        for (const std::string& call : scene.Calls())
            if (call.rfind("SetTextureCombinersThreadable", 0) == 0)
                bound.push_back(call);
        // One entry per set-up: 41 while the combiners are made, 41 while the list is recorded,
        // and 42 from the replay, which would still be 41 if the list had stored the texture.
        EXPECT_EQ(bound,
                  (std::vector<std::string>{"SetTextureCombinersThreadable 41", "SetTextureCombinersThreadable 41",
                                            "SetTextureCombinersThreadable 42"}));
        scene.material->SetShader(scene.shader);
        // Must happen before the scene ends with this iteration, since the sheet the default
        // context points to is a member of the scene.
        context.properties = globals;
    }
}
