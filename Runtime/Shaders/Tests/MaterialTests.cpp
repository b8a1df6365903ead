// The material: its runtime sheet from the shader's defaults and the stored values, property
// set/get in both colour spaces, keywords, the hashes and CRC, its stored form, and loading
// with a missing shader or stored values of the wrong kind.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/LinearColorSpaceScope.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Tests/Support/LogCapture.h"

using Kavri::Material;
using KavriTestSupport::LogCapture;
using Tintral::FastPropertyName;

namespace
{
using ShaderTestSupport::ShaderTestDevice;

// The RTTI check keeps the registration to one run per process, as the test program may already
// have registered the classes elsewhere. Scoped calls this for each object, so the repeated call
// has to be harmless.
void EnsureMaterialClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// Owns one engine object for the length of a scope: it is produced by class id, reset to its
// defaults and destroyed at the end. Several in one scope go in reverse order, so a material
// declared after its shader is destroyed before it.
template<class T> class Scoped
{
public:
    Scoped()
    {
        // Done here so that a test can declare objects in any order, since Produce needs the class
        // to be registered.
        EnsureMaterialClassesRegistered();
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        m_Object->Reset();
    }
    ~Scoped() { DestroySingleObject(m_Object); }
    // Two copies would destroy the same object twice.
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    T* operator->() const { return m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

// Tint is a colour, _Gloss a gamma float, _Cutoff a plain range, _MatCull drives the cull state.
const char* const kMaterialShaderText = R"(Shader "Test/MaterialProps" {
    Properties {
        _Tint ("Tint", Color) = (1, 0.5, 0.25, 1)
        [Gamma] _Gloss ("Gloss", Float) = 0.5
        _Cutoff ("Cutoff", Range(0, 1)) = 0.25
        _Offsets ("Offsets", Vector) = (1, 2, 3, 4)
        _MatCull ("Cull", Float) = 2
        _MainTex ("Main", 2D) = "white" {}
    }
    SubShader { Tags { "Queue" = "Transparent" } Pass { Cull [_MatCull] Color [_Tint] } }
})";

// The member order counts: the device exists before the shader and the material are made and is
// destroyed after both, and the material goes before the shader.
struct MaterialFixture : testing::Test
{
    ShaderTestDevice device{kGfxRendererNull};
    Scoped<Shader> shader;
    Scoped<Material> material;

    // The shader is built here and not in a constructor, because ASSERT_TRUE needs a void function
    // and a failure here also keeps the test body from running.
    void SetUp() override
    {
        shader->SetSourceText(kMaterialShaderText);
        ASSERT_TRUE(shader->IsSupported()) << "the test shader builds";
        material->SetShader(shader.get());
    }
};
} // namespace

// Assigning the shader fills both the runtime sheet and the stored values from the declared
// defaults, so the counts can be checked against the shader text.
TEST_F(MaterialFixture, TheSheetHoldsTheShaderDefaultsAndTheStoredValuesFollowThem)
{
    EXPECT_EQ(material->GetColor(FastPropertyName("_Tint")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.25f);
    EXPECT_EQ(material->GetTextureScale(FastPropertyName("_MainTex")), Vector2f(1.0f, 1.0f));
    const KavriPropertySheet& saved = material->GetSavedProperties();
    // The three are _Gloss, _Cutoff and _MatCull: a range is stored as a float.
    EXPECT_EQ(saved.m_Floats.size(), 3u);
    // _Tint and _Offsets share this map, as a vector is stored like a colour.
    EXPECT_EQ(saved.m_Colors.size(), 2u) << "colours and vectors, no texture companions";
    EXPECT_EQ(saved.m_TexEnvs.size(), 1u);
    // The Transparent queue tag of the shader gives 3000 while the material has no queue of its
    // own.
    EXPECT_EQ(material->GetActualRenderQueue(), 3000);
    material->SetCustomRenderQueue(0);
    // Zero is a valid custom queue and must win over the shader's 3000, so a test for "greater
    // than zero" would be wrong in this path.
    EXPECT_EQ(material->GetActualRenderQueue(), 0);
}

// Callers and the stored values stay in gamma space, and only the sheet is converted. In linear
// space 0.5 is held as about 0.21 for the colour and the [Gamma] float, while _Cutoff stays 0.5.
TEST_F(MaterialFixture, ValuesAreGivenAndReadInGammaSpaceAndStoredLinearOnlyWhenLinear)
{
    const FastPropertyName tint("_Tint"), gloss("_Gloss"), cutoff("_Cutoff");
    const float linearHalf = GammaToLinearSpace(0.5f);
    struct Case
    {
        bool linear;
        float sheetTintRed, sheetGloss;
    };
    for (const Case& c : {Case{false, 0.5f, 0.5f}, Case{true, linearHalf, linearHalf}})
    {
        SCOPED_TRACE(c.linear ? "linear" : "gamma");
        // Lives for one iteration, so the colour space is put back before the next case begins.
        LinearColorSpaceScope colourSpace(c.linear);
        // Each case sets its values again, since the sheet left by the previous case was filled in
        // the other colour space.
        material->SetColor(tint, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        material->SetFloat(gloss, 0.5f);
        material->SetFloat(cutoff, 0.5f);
        // Refers to the material's current sheet. ClearProperties below discards what it holds, so
        // it is not used after that point.
        const Tintral::PropertySheet& sheet = *material->GetProperties();
        EXPECT_NEAR(sheet.GetVector(tint)->x, c.sheetTintRed, 1e-5f);
        EXPECT_EQ(sheet.GetVector(tint)->w, 0.5f);
        EXPECT_NEAR(*sheet.GetFloat(gloss), c.sheetGloss, 1e-5f);
        EXPECT_EQ(*sheet.GetFloat(cutoff), 0.5f) << "an unflagged float is never converted";
        EXPECT_NEAR(material->GetColor(tint).r, 0.5f, 1e-4f);
        EXPECT_NEAR(material->GetFloat(gloss), 0.5f, 1e-4f);
        // Compared exactly: the stored value is the one that was given and has not gone through a
        // conversion and back.
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(tint), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(material->GetSavedProperties().m_Floats.at(gloss), 0.5f);

        // Index 0 is red. The new component is given in gamma space like a whole colour, and the
        // stored colour must follow as well.
        material->SetColorIndexed(tint, 0, 0.25f);
        EXPECT_NEAR(material->GetColor(tint).r, 0.25f, 1e-4f);
        EXPECT_EQ(material->GetSavedProperties().m_Colors.at(tint).r, 0.25f);
        material->ClearProperties(); // rebuilt from the stored values in the same colour space
        EXPECT_NEAR(material->GetColor(tint).r, 0.25f, 1e-4f);
    }
}

// Builds sheets in gamma space, switches to linear and releases them. The next access has to
// convert the stored values for the new colour space, which is what a change of colour space
// relies on.
TEST_F(MaterialFixture, ReleasingEverySheetRebuildsEachFromItsStoredValuesInTheColourSpaceOfTheTime)
{
    // Two materials with sheets built in gamma space, one value of each only in its sheet.
    const FastPropertyName tint("_Tint"), extra("_NotDeclaredHere");
    Scoped<Material> other;
    other->SetShader(shader.get());
    for (Material* each : {material.get(), other.get()})
    {
        each->SetColor(tint, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        each->SetFloat(extra, 3.0f);
        // Clears the mark left by the two setters, so that a dirty material further down can be
        // put down to the release.
        each->ClearPropertiesDirty();
    }
    LinearColorSpaceScope colourSpace(true);
    // Switching the colour space does not convert sheets that exist. Until they are released, they
    // go on giving values of the old space.
    EXPECT_EQ(material->GetProperties()->GetVector(tint)->x, 0.5f) << "a sheet keeps what it was built with";
    Material::ReleaseAllMaterialsPropertySheets();
    for (Material* each : {material.get(), other.get()})
    {
        // Checked before GetProperties, because that call builds the new sheet and would hide
        // whether the old one was released.
        EXPECT_FALSE(each->HasRuntimeProperties());
        EXPECT_TRUE(each->ArePropertiesDirty());
        EXPECT_NEAR(each->GetProperties()->GetVector(tint)->x, GammaToLinearSpace(0.5f), 1e-5f);
        EXPECT_FALSE(each->HasProperty(extra)) << "not stored, so not in the new sheet";
    }
}

// A value whose name the shader does not declare works at once but is not stored, so rebuilding
// the sheet loses it. The rest covers what the getters return for names that exist nowhere.
TEST_F(MaterialFixture, UndeclaredAndUnsavedNamesLiveOnlyInTheSheet)
{
    const FastPropertyName extra("_NotDeclaredHere");
    material->SetFloat(extra, 3.0f);
    EXPECT_EQ(material->GetFloat(extra), 3.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(extra), 0u);
    material->ClearProperties();
    EXPECT_FALSE(material->HasProperty(extra));

    const FastPropertyName nothing("_NothingAnywhere");
    // The fallbacks are neutral: scale 1 and offset 0 leave texture coordinates unchanged, and the
    // matrix is the identity.
    EXPECT_EQ(material->GetTextureScale(nothing), Vector2f(1.0f, 1.0f));
    EXPECT_EQ(material->GetTextureOffset(nothing), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(material->GetColor(nothing), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    const Matrix4x4f matrix = material->GetMatrix(nothing);
    // Compares the bytes, so the fallback has to be the exact identity and not one within a
    // tolerance.
    EXPECT_EQ(memcmp(&matrix, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(material->GetTexture(nothing), nullptr);

    // The four components are scale x, scale y, offset x and offset y, so index 3 sets the
    // vertical offset to 0.75. Setting the scale afterwards must leave that offset alone.
    material->SetTextureScaleAndOffsetIndexed(FastPropertyName("_MainTex"), 3, 0.75f);
    material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(material->GetTextureOffset(FastPropertyName("_MainTex")), Vector2f(0.0f, 0.75f));
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Scale, Vector2f(2.0f, 3.0f));
}

// A value marks the hashes dirty only if the render state depends on it. Here that is _MatCull, so
// changing _Cutoff keeps the computed hash in use.
TEST_F(MaterialFixture, TheStateKeyHashFollowsOnlyPropertiesTheStateReads)
{
    const uint32_t initial = material->GetStateKeyHash();
    EXPECT_NE(initial, 0u) << "the cull state reads _MatCull";
    material->SetFloat(FastPropertyName("_Cutoff"), 0.9f);
    EXPECT_FALSE(material->AreHashesDirty());
    EXPECT_EQ(material->GetStateKeyHash(), initial);
    material->SetFloat(FastPropertyName("_MatCull"), 1.0f);
    // Tested before the hash is fetched, because GetStateKeyHash recomputes it and clears the
    // mark.
    EXPECT_TRUE(material->AreHashesDirty());
    const uint32_t changed = material->GetStateKeyHash();
    EXPECT_NE(changed, initial);
    EXPECT_FALSE(material->AreHashesDirty());
    // 2 is the declared default, the value behind the first hash. The hash depends on the current
    // values and not on how many changes led to them.
    material->SetFloat(FastPropertyName("_MatCull"), 2.0f);
    EXPECT_EQ(material->GetStateKeyHash(), initial) << "the same values give the same key";
}

// A shadow caster whose vertex program reads _Tint in two keyword variants.
const char* const kCasterShaderText = R"(Shader "Test/CasterHash" {
    Properties { _Tint ("Tint", Color) = (1, 1, 1, 1) _Other ("Other", Float) = 0 }
    SubShader {
        Pass { Color [_Tint] }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "CASTER_A" } Vector 0 [_Tint] "!!GLSL a reads _Tint" }
                SubProgram "opengl " { Keywords { "CASTER_B" } Vector 0 [_Tint] "!!GLSL b reads _Tint" }
            }
        }
    }
})";

// Two materials with equal inputs must agree on the hash. One input at a time is then changed to
// see which of them count: values read by the caster's program and the chosen variant do, other
// values do not.
TEST(MaterialCasterHash, TheShadowCasterHashFollowsWhatTheCastersProgramsAreGiven)
{
    ShaderTestDevice device;
    Scoped<Shader> shader;
    shader->SetSourceText(kCasterShaderText);
    ASSERT_TRUE(shader->IsSupported()) << "the test shader builds";
    Scoped<Material> material, twin;
    for (Material* m : {material.get(), twin.get()})
    {
        m->SetShader(shader.get());
        // Selects the first of the two variants. Both materials need it, or they would differ
        // before any value is changed.
        m->EnableKeyword("CASTER_A");
    }
    const uint32_t initial = material->GetShadowCasterHash();
    EXPECT_EQ(twin->GetShadowCasterHash(), initial) << "the same values and keywords";

    const FastPropertyName tint("_Tint"), other("_Other");
    material->SetFloat(other, 5.0f);
    EXPECT_EQ(material->GetShadowCasterHash(), initial) << "a value no program reads";
    material->SetColor(tint, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    const uint32_t tinted = material->GetShadowCasterHash();
    EXPECT_NE(tinted, initial) << "a value the caster's program reads";
    twin->SetColor(tint, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(twin->GetShadowCasterHash(), tinted);

    // The colours are still equal and both variants read the same property, so the difference can
    // only come from the variant itself.
    twin->DisableKeyword("CASTER_A");
    twin->EnableKeyword("CASTER_B");
    EXPECT_NE(twin->GetShadowCasterHash(), tinted) << "another variant";
}

// The keywords are enabled in the order B, A and come back as A, B. The text therefore does not
// depend on the order of the calls, and equal sets give equal text.
TEST_F(MaterialFixture, KeywordsKeepSortedTextAndOnlyChangesDirtyTheHashes)
{
    material->EnableKeyword("MAT_KW_B");
    material->EnableKeyword("MAT_KW_A");
    EXPECT_EQ(material->GetShaderKeywords(), "MAT_KW_A MAT_KW_B");
    material->GetStateKeyHash(); // clears hashes-dirty
    material->EnableKeyword("MAT_KW_A");
    EXPECT_FALSE(material->AreHashesDirty()) << "an enabled keyword changes nothing";
    // Removing a keyword that is set is a real change, so unlike the repeated enable it must mark
    // the hashes dirty.
    material->DisableKeyword("MAT_KW_B");
    EXPECT_TRUE(material->AreHashesDirty());
    EXPECT_EQ(material->GetShaderKeywords(), "MAT_KW_A");
    EXPECT_TRUE(material->IsKeywordEnabled("MAT_KW_A"));
    EXPECT_FALSE(material->IsKeywordEnabled("MAT_KW_B"));
}

TEST_F(MaterialFixture, TheCRCCoversStoredValuesButNotMatrices)
{
    const uint32_t initial = material->ComputeCRC();
    // A matrix has no place among the stored values, so setting one must leave the CRC as it was.
    material->SetMatrix(FastPropertyName("_SomeMatrix"), Matrix4x4f::identity);
    EXPECT_EQ(material->ComputeCRC(), initial);
    struct Change
    {
        const char* what;
        void (*apply)(Material&);
    };
    const Change changes[] = {
        {"texture scale", [](Material& m) { m.SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2.0f, 2.0f)); }},
        {"float", [](Material& m) { m.SetFloat(FastPropertyName("_Cutoff"), 0.75f); }},
        {"colour", [](Material& m) { m.SetColor(FastPropertyName("_Tint"), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)); }},
        {"keyword", [](Material& m) { m.EnableKeyword("MAT_CRC_KW"); }},
    };
    // The changes add up on one material, so each CRC is compared with the one just before it.
    // Comparing with the first alone would miss a change that has no effect of its own.
    uint32_t previous = initial;
    for (const Change& change : changes)
    {
        change.apply(*material.get());
        const uint32_t now = material->ComputeCRC();
        EXPECT_NE(now, previous) << change.what;
        previous = now;
    }
}

// Sets one value of each stored kind away from its default, writes the material and reads it into
// a new one. A field left out of the transfer would show up as its default.
TEST_F(MaterialFixture, RoundTripsThroughTheStreamedForm)
{
    material->SetColor(FastPropertyName("_Tint"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetTextureOffset(FastPropertyName("_MainTex"), Vector2f(0.5f, 0.5f));
    material->EnableKeyword("MAT_STORED_KW");
    material->SetCustomRenderQueue(2450);
    material->SetGlobalIlluminationFlags(2);
    {
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*material.get());
        Scoped<Material> read;
        // The reader must use exactly as many bytes as were written. A difference would mean that
        // reading and writing disagree on the layout.
        EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *read.get()), bytes.size());
        // Reading fills the stored fields, and this call completes the load, so the shader,
        // keywords and values are checked after it.
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(read->GetShader(), shader.get());
        EXPECT_EQ(read->GetShaderKeywords(), "MAT_STORED_KW");
        EXPECT_TRUE(read->IsKeywordEnabled("MAT_STORED_KW"));
        EXPECT_EQ(read->GetCustomRenderQueue(), 2450);
        EXPECT_EQ(read->GetGlobalIlluminationFlags(), 2u);
        EXPECT_EQ(read->GetColor(FastPropertyName("_Tint")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(read->GetTextureOffset(FastPropertyName("_MainTex")), Vector2f(0.5f, 0.5f));
        // Covers in one comparison the stored values that are not checked singly above.
        EXPECT_EQ(read->ComputeCRC(), material->ComputeCRC());
    }
}

TEST_F(MaterialFixture, LoadingWithAMissingShaderOrMisshapenValuesLogsTheMaterialAndUsesTheErrorShader)
{
    material->SetName("Brick");
    // Both entries contradict the shader: _Cutoff is declared as a range but placed among the
    // colours, and _MainTex is declared as a texture but placed among the floats.
    material->GetSavedProperties().m_Colors[FastPropertyName("_Cutoff")] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    material->GetSavedProperties().m_Floats[FastPropertyName("_MainTex")] = 4.0f;
    {
        // Begins just before the load so that the messages found are those of AwakeFromLoad.
        LogCapture log;
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(log.Contains("Material 'Brick': property '_Cutoff' is stored as a colour")) << log.Text();
        EXPECT_TRUE(log.Contains("Material 'Brick': property '_MainTex' is stored as a float")) << log.Text();
        EXPECT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.25f) << "the declared default stays";
    }

    // A material stored with a shader that is gone when it loads.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // The shader exists only inside this block. When it closes, first the material and then
        // the shader is destroyed, so the reference kept in the bytes no longer leads to an
        // object.
        Scoped<Shader> gone;
        gone->SetSourceText(kMaterialShaderText);
        Scoped<Material> orphan;
        orphan->SetName("Orphan");
        orphan->SetShader(gone.get());
        bytes = TransferTest::WriteValue<false>(*orphan.get());
    }
    Scoped<Material> loaded;
    // A reference to a missing shader must not upset the reading, so the whole stream is still
    // consumed.
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *loaded.get()), bytes.size());
    LogCapture log;
    loaded->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Contains("Material 'Orphan' has a missing shader")) << log.Text();
    EXPECT_EQ(loaded->GetShader(), nullptr);
    // The missing shader reads as null for callers, while drawing goes on with the error shader.
    EXPECT_EQ(loaded->GetRuntimeShader(), GetErrorShader().get());
    EXPECT_TRUE(loaded->HasRuntimeProperties()) << "the error shader supplies the sheet";
    EXPECT_EQ(loaded->GetStateKeyHash(), 0u);
    // The error shader does not declare _Cutoff, and the value has to survive that. Dropping
    // undeclared values here would lose the user's settings as soon as the material is saved
    // again.
    EXPECT_EQ(loaded->GetSavedProperties().m_Floats.at(FastPropertyName("_Cutoff")), 0.25f)
        << "stored values stay for when the shader returns";
}

// Changes a value, a keyword and the queue on the source, so that defaults, copied values and
// things left behind can be told apart in the new materials.
TEST_F(MaterialFixture, MaterialsMadeFromCodeTakeTheShaderOrTheSourceOrANewShaderFromText)
{
    material->SetFloat(FastPropertyName("_Cutoff"), 0.75f);
    material->EnableKeyword("MAT_KW_COPY");
    material->SetCustomRenderQueue(10);

    Material* forShader = Material::CreateMaterial(*shader.get(), 0);
    EXPECT_STREQ(forShader->GetName(), "Test/MaterialProps");
    EXPECT_EQ(forShader->GetFloat(FastPropertyName("_Cutoff")), 0.25f) << "the shader's default";

    Material* copy = Material::CreateMaterial(*material.get(), 0);
    EXPECT_EQ(copy->GetShader(), shader.get());
    EXPECT_EQ(copy->GetFloat(FastPropertyName("_Cutoff")), 0.75f) << "the source's stored value";
    EXPECT_FALSE(copy->IsKeywordEnabled("MAT_KW_COPY")) << "keywords are not copied";
    EXPECT_EQ(copy->GetCustomRenderQueue(), -1) << "nor the queue";

    // The shader made from this text has two passes, where the fixture's has one, and its own
    // property. Pass count and value then show that the material uses the new shader.
    Material* fromText = Material::CreateMaterial(
        "Shader \"Test/FromText\" { Properties { _Level (\"Level\", Float) = 3 } SubShader { Pass { } Pass { } } }", 0);
    ASSERT_NE(fromText->GetShader(), nullptr);
    EXPECT_STREQ(fromText->GetName(), "Test/FromText");
    EXPECT_TRUE(fromText->GetShader()->IsSupported());
    EXPECT_EQ(fromText->GetFloat(FastPropertyName("_Level")), 3.0f);
    EXPECT_EQ(fromText->GetPassCount(), 2);

    // Fetched while the material still exists. The shader is last in the list below, after the
    // material that uses it.
    Shader* madeShader = fromText->GetShader();
    // The casts give the list a single element type. Without them the compiler could not deduce
    // one from materials and a shader.
    for (Object* object : {static_cast<Object*>(forShader), static_cast<Object*>(copy), static_cast<Object*>(fromText),
                           static_cast<Object*>(madeShader)})
        DestroySingleObject(object);
}

// The second argument of GetTag chooses where to look: true reads the active sub-shader only,
// false goes through the sub-shaders from the first and takes the first one that has the tag.
TEST_F(MaterialFixture, TagsOfTheActiveOrTheFirstSubShaderThatHasThem)
{
    Scoped<Shader> twoSubShaders;
    twoSubShaders->SetSourceText(R"(Shader "Test/Tags" {
        SubShader { LOD 300 Tags { "RenderType" = "First" "OnlyFirst" = "Yes" } Pass { } }
        SubShader { LOD 100 Tags { "RenderType" = "Second" } Pass { } Pass { } Pass { } }
    })");
    material->SetShader(twoSubShaders.get());
    // The sub-shaders have one and three passes, so the pass count tells which of them is active.
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "First");
    // Below the first sub-shader's level of detail the second is active.
    twoSubShaders->SetMaximumLOD(200);
    // With the limit at 200 the sub-shader of LOD 300 is ruled out, and the one of LOD 100 with
    // its three passes takes over.
    EXPECT_EQ(material->GetPassCount(), 3);
    EXPECT_EQ(material->GetTag("RenderType", true, "none"), "Second");
    EXPECT_EQ(material->GetTag("OnlyFirst", true, "none"), "none");
    // The first sub-shader is still searched first although it is not active, so its value wins
    // over the active one's "Second".
    EXPECT_EQ(material->GetTag("RenderType", false, "none"), "First");
    EXPECT_EQ(material->GetTag("OnlyFirst", false, "none"), "Yes");
    EXPECT_EQ(material->GetTag("Missing", false, "none"), "none");

    Scoped<Material> noShader;
    EXPECT_EQ(noShader->GetTag("RenderType", false, "none"), "none") << "no shader has no tags";
}

// Setting the names replaces the whole set: the order given is not kept, empty names are dropped,
// and an empty list removes every keyword.
TEST_F(MaterialFixture, KeywordNamesComeSortedAndReplaceTheSet)
{
    material->SetShaderKeywordNames({KavriStr("MAT_KW_Z"), KavriStr(""), KavriStr("MAT_KW_Y")});
    EXPECT_EQ(material->GetShaderKeywords(), "MAT_KW_Y MAT_KW_Z");
    std::vector<KavriStr> names;
    material->GetShaderKeywordNames(names);
    // Three names went in, and the empty one is not counted. The size is asserted so that the
    // access below stays within the vector.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "MAT_KW_Y");
    material->SetShaderKeywordNames({});
    EXPECT_EQ(material->GetShaderKeywords(), "");
}
