// Shader variant collections: adding, removing and finding variants in their order, the stored
// form, and warming up (a collection's variants, and every loaded shader's) on a device that
// records which program variants it was asked to compile.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
using ShaderTestSupport::ShaderTestDevice;
using VariantInfo = ShaderVariantCollection::VariantInfo;

void EnsureCollectionClassesRegistered()
{
    RunStaticInitializers();
    // A known GameObject class means that registration was already done in this process, so the
    // step runs once however many objects the tests make.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        // Runs last, after both groups of classes have been registered.
        Object::InitializeAllClasses();
    }
}

// Owns one engine object for the length of a test. Destroying it at scope end also keeps a shader
// from still being loaded when a later test warms up all shaders.
template<class T> class ScopedCollectionObject
{
public:
    ScopedCollectionObject()
    {
        // Produce needs the class to be known, so registration comes first.
        EnsureCollectionClassesRegistered();
        m_Object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    }
    ~ScopedCollectionObject() { DestroySingleObject(m_Object); }
    // Two holders of one object would destroy it twice.
    ScopedCollectionObject(const ScopedCollectionObject&) = delete;
    ScopedCollectionObject& operator=(const ScopedCollectionObject&) = delete;
    T* operator->() const { return m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

// A shader whose forward-base pass has vertex variants for no keywords, SVC_A and SVC_B, and
// whose shadow-caster pass has none.
const char* const kCollectionShaderText = R"(Shader "Test/Collected" { SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "opengl " { "!!GLSL plain" }
            SubProgram "opengl " { Keywords { "SVC_A" } "!!GLSL a" }
            SubProgram "opengl " { Keywords { "SVC_B" } "!!GLSL b" }
        }
    }
    Pass { Tags { "LightMode" = "ShadowCaster" } }
} })";

// Builds a set from names, creating the keywords as needed. The order of the names does not affect
// equality, as the round trip test relies on.
ShaderKeywordSet CollectionKeywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(CreateShaderKeyword(name));
    return set;
}

TEST(ShaderVariantCollection, VariantsSortByPassTypeThenByTheHighestKeywordWord)
{
    // Setting the lowest and the highest word is enough to show which of them is compared first.
    auto variant = [](int passType, uint32_t word0, uint32_t word3) {
        VariantInfo info;
        info.passType = passType;
        info.keywords.words[0] = word0;
        info.keywords.words[3] = word3;
        return info;
    };
    EXPECT_TRUE(variant(1, 0xFFFFFFFFu, 5) < variant(2, 0, 0)) << "a smaller pass type sorts first";
    EXPECT_TRUE(variant(4, 1, 0) < variant(4, 2, 0)) << "then word 0 when the higher words are equal";
    EXPECT_TRUE(variant(4, 0xFFFFFFFFu, 0) < variant(4, 0, 1)) << "word 3 before word 0";
    // A variant must not sort before its equal, or ordered containers and searches would
    // misbehave.
    EXPECT_FALSE(variant(4, 1, 1) < variant(4, 1, 1));
}

TEST(ShaderVariantCollection, AddRemoveAndContainFollowTheirRules)
{
    // No program is needed here, so the device reports the null renderer.
    ShaderTestDevice device(kGfxRendererNull);
    ScopedCollectionObject<Shader> shader;
    ScopedCollectionObject<ShaderVariantCollection> collection;
    const ShaderKeywordSet a = CollectionKeywords({"SVC_A"});
    EXPECT_TRUE(collection->AddVariant(shader.get(), kLightModeForwardBase, a));
    EXPECT_FALSE(collection->AddVariant(shader.get(), kLightModeForwardBase, a)) << "already listed";
    EXPECT_EQ(collection->GetVariantCount(), 1);
    // Both pass types are refused with false; together with the null shader below they leave the
    // count of shaders at 1.
    for (int passType : {-1, 12})
        EXPECT_FALSE(collection->AddVariant(shader.get(), passType, a)) << passType;
    EXPECT_FALSE(collection->AddVariant(nullptr, kLightModeForwardBase, a));
    EXPECT_EQ(collection->GetShaderCount(), 1);

    // This overload takes names. Blanks and tabs around a name are stripped and entries left empty
    // are skipped, so the three strings mean the set with SVC_A alone.
    EXPECT_TRUE(collection->ContainsVariant(shader.get(), kLightModeForwardBase,
                                            std::vector<std::string>{" \tSVC_A ", "", " \t "}));
    EXPECT_FALSE(collection->ContainsVariant(shader.get(), kLightModeAlways, a));
    // The second removal returns false because nothing is left to remove, the mirror of adding
    // twice.
    EXPECT_TRUE(collection->RemoveVariant(shader.get(), kLightModeForwardBase, a));
    EXPECT_FALSE(collection->RemoveVariant(shader.get(), kLightModeForwardBase, a));
    EXPECT_EQ(collection->GetShaderCount(), 1) << "a shader stays listed without variants";
    EXPECT_EQ(collection->GetVariantCount(), 0);
    collection->Clear();
    EXPECT_EQ(collection->GetShaderCount(), 0);
}

TEST(ShaderVariantCollection, RoundTripsThroughTheStreamedFormWithKeywordNames)
{
    ShaderTestDevice device(kGfxRendererNull);
    ScopedCollectionObject<Shader> shader;
    ScopedCollectionObject<ShaderVariantCollection> written;
    // The names are given in reverse on purpose: the stored text below must still read "SVC_A
    // SVC_B".
    written->AddVariant(shader.get(), kLightModeShadowCaster, CollectionKeywords({"SVC_B", "SVC_A"}));
    written->AddVariant(shader.get(), kLightModeAlways, ShaderKeywordSet());
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*written.get());
    const std::string stored(bytes.begin(), bytes.end());
    EXPECT_NE(stored.find("SVC_A SVC_B"), std::string::npos) << "keywords are stored by name";

    ScopedCollectionObject<ShaderVariantCollection> read;
    // Reading must use up exactly the bytes that were written; a difference would mean that the
    // two directions disagree on the layout.
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *read.get()), bytes.size());
    EXPECT_EQ(read->GetVariantCount(), 2);
    EXPECT_TRUE(read->ContainsVariant(shader.get(), kLightModeShadowCaster, CollectionKeywords({"SVC_A", "SVC_B"})));
    EXPECT_TRUE(read->ContainsVariant(shader.get(), kLightModeAlways, ShaderKeywordSet()));
    // A collection that was just read starts cold and has to be warmed up before use.
    EXPECT_FALSE(read->IsWarmedUp());
}

TEST(ShaderVariantCollection, WarmUpCompilesTheListedVariantsOnceAfterEachChange)
{
    // The default renderer is needed here, so that choosing a variant really reaches
    // CreateGpuProgram and leaves its text in the record.
    ShaderTestDevice device;
    ScopedCollectionObject<Shader> shader;
    shader->SetSourceText(kCollectionShaderText);
    ASSERT_TRUE(shader->IsSupported());
    ScopedCollectionObject<ShaderVariantCollection> collection;
    collection->AddVariant(shader.get(), kLightModeForwardBase, CollectionKeywords({"SVC_B"}));
    // This pass exists but has no programs, so it counts as a warmed variant without adding a
    // compile.
    collection->AddVariant(shader.get(), kLightModeShadowCaster, ShaderKeywordSet());
    collection->AddVariant(shader.get(), kLightModeDeferred, ShaderKeywordSet()); // no such pass
    // Loading the shader already compiled a program; clearing leaves what the warm-up itself
    // causes.
    device.compiled.clear();
    const ShaderKeywordSet before = GetDefaultPassContext().keywords;

    // Three variants are listed but the shader has no deferred pass, so 2 are counted. Of these
    // the forward-base one compiles "!!GLSL b".
    EXPECT_EQ(collection->WarmUp(), 2);
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_EQ(device.compiled, (std::vector<std::string>{"!!GLSL b"}));
    EXPECT_TRUE(GetDefaultPassContext().keywords == before) << "the keywords are restored";
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame it started is ended";

    EXPECT_EQ(collection->WarmUp(), 0) << "once";
    // Adding a variant resets the warmed-up state, without which the next call would return 0 as
    // the one above does.
    collection->AddVariant(shader.get(), kLightModeForwardBase, CollectionKeywords({"SVC_A"}));
    EXPECT_FALSE(collection->IsWarmedUp());
    // The whole list is walked again, so the count is SVC_A, SVC_B and the shadow caster, 3 in
    // all. SVC_B already has its program, so "!!GLSL a" is the one new compile.
    EXPECT_EQ(collection->WarmUp(), 3);
    EXPECT_EQ(device.compiled, (std::vector<std::string>{"!!GLSL b", "!!GLSL a"}));
}

TEST(ShaderVariantCollection, WarmingUpAllShadersDrawsEveryKeywordVariantOfEachPassOnce)
{
    ShaderTestDevice device;
    ScopedCollectionObject<Shader> shader;
    shader->SetSourceText(kCollectionShaderText);
    device.compiled.clear();
    // Has to exist before the warm-up, whose summary line it catches.
    ConsoleCapture console;
    const int combinations = WarmupAllShaders();
    // The count covers all loaded shaders, so it is exact if this shader is the one loaded: 3
    // variants in the first pass + 1 for the second = 4.
    EXPECT_EQ(combinations, 4) << "three keyword variants and the pass without programs";
    EXPECT_EQ(device.compiled, (std::vector<std::string>{"!!GLSL a", "!!GLSL b"})) << "the first was compiled at load";
    EXPECT_NE(console.Text().find("Shader warmup: "), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find(" combinations "), std::string::npos) << console.Text();
}
} // namespace
