// The unused-asset collection beside the running scripting runtime: an asset that a script
// still references only from the managed heap (a field the serializer leaves out, a static)
// stays loaded when the managed heap takes part; an unreferenced one is unloaded.
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/Serialization/UnloadUnused/UnloadUnusedAssets.h"
#include "Tests/Support/LogCapture.h"

namespace
{
int MakeTextAssetForLiveness(const char* text)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    asset->SetScript(KavriStr(text));
    return asset->GetInstanceID();
}

// AssetHolder.Hold on the holder's instance, or the static HoldStatic without one.
void HoldFromScript(const char* method, MonoObject* holder, int assetInstanceID)
{
    ScriptingInvocation call =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "AssetHolder", method);
    call.object = holder;
    call.arguments.AddObject(Scripting::ScriptingWrapperFor(Object::IDToPointer(assetInstanceID)));
    EXPECT_NE(nullptr, call.method.method) << method;
    call.Invoke();
}

class ScriptAssetLiveness : public ScriptTests::ScriptSceneFixture
{
};
} // namespace

TEST_F(ScriptAssetLiveness, AssetsScriptsStillReferenceSurviveAndTheOthersAreUnloaded)
{
    Kavri::GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* holder = AddScript(gameObject, "AssetHolder");
    ASSERT_NE(nullptr, holder);
    ASSERT_NE(nullptr, holder->GetInstance());
    const int byField = MakeTextAssetForLiveness("held by a field");
    const int byStatic = MakeTextAssetForLiveness("held by a static");
    const int unreferenced = MakeTextAssetForLiveness("held by nobody");
    HoldFromScript("Hold", holder->GetInstance(), byField);
    HoldFromScript("HoldStatic", nullptr, byStatic);

    KavriTestSupport::LogCapture log;
    UnloadUnusedAssets(true);
    EXPECT_FALSE(log.Contains("caused some assets to load")) << "the walk loads nothing";
    EXPECT_NE(nullptr, Object::IDToPointer(byField));
    EXPECT_NE(nullptr, Object::IDToPointer(byStatic));
    EXPECT_EQ(nullptr, Object::IDToPointer(unreferenced));
    EXPECT_NE(nullptr, Object::IDToPointer(holder->GetInstanceID()));

    // Without the managed heap nothing keeps them.
    UnloadUnusedAssets(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(byField));
    EXPECT_EQ(nullptr, Object::IDToPointer(byStatic));
}
