// Script assets and script components through the transfer framework and cloning.
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

using ScriptTests::Lines;
using ScriptTests::TakeJournal;

namespace
{
// Checks what survives when script objects are copied. A script asset is written to bytes and read
// into a second asset, which finds its class again from the stored names once it awakes; a script
// component is cloned and must share the script asset but own a separate managed instance.
class ScriptComponentTransfer : public ScriptTests::ScriptSceneFixture
{
};
} // namespace

TEST_F(ScriptComponentTransfer, AScriptAssetKeepsItsNamesOrderAndClassThroughWriteAndRead)
{
    MonoScript* source = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    source->Init("Early", "KavriTests", "KavriTestScripts.dll", false);
    source->SetExecutionOrder(-42);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(source, bytes);

    MonoScript* copy = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    ReadObjectFromArray(copy, bytes);
    // The class is checked only after this call, which is where a freshly read asset gets to
    // resolve it.
    copy->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ("KavriTests.Early", std::string(copy->GetScriptFullClassName().c_str()));
    EXPECT_EQ("KavriTestScripts.dll", std::string(copy->GetAssemblyName().c_str()));
    EXPECT_EQ(-42, copy->GetExecutionOrder());
    EXPECT_EQ(GetTestClass("Early"), copy->GetClass());
    EXPECT_FALSE(copy->GetPropertiesHash().IsValid());

    // Awaking with the threaded bit leaves the cache as it is.
    MonoScriptCache* cache = copy->GetScriptCache();
    copy->AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(cache, copy->GetScriptCache());
    // Neither asset belongs to a game object, so TearDown would not destroy them.
    DestroySingleObject(copy);
    DestroySingleObject(source);
}

TEST_F(ScriptComponentTransfer, ACloneGetsTheSourcesScriptAndAFreshInstanceThatWakes)
{
    Kavri::GameObject& gameObject = MakeGameObject("Original");
    MonoBehaviour* source = AddScript(gameObject, "Early");
    // Drops the source's own callbacks, so the lines compared at the end are the clone's.
    TakeJournal();

    Object* cloneObject = CloneObject(*source);
    ASSERT_NE(nullptr, cloneObject);
    MonoBehaviour* clone = static_cast<MonoBehaviour*>(cloneObject);
    // Cloning a component brings a new game object that MakeGameObject never recorded, so it is
    // registered here for TearDown.
    m_Objects.push_back(clone->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(source->GetScript().GetInstanceID(), clone->GetScript().GetInstanceID());
    EXPECT_NE(source->GetInstance(), clone->GetInstance());
    EXPECT_EQ(GetTestClass("Early"), scripting_object_get_class(clone->GetInstance()));
    EXPECT_EQ(Lines({"Early.Awake", "Early.OnEnable"}), TakeJournal());
}
