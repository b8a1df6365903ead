// Script assets and the scripting manager read from data in a process where the managed
// runtime never started (a tool, a loader that reads files only): every class look-up answers
// nothing, and a script asset wakes with a missing class instead of calling the unbound runtime.
#include <gtest/gtest.h>
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/Player/PlayerCoreClasses.h"

namespace
{
// A scripting manager in the context, as the global managers' loading leaves one.
class ScriptAssetsWithoutRuntime : public testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTests::EnsureObjectModelInitialized();
        RegisterPlayerCoreClasses();
        InitializeManagerContext();
        ASSERT_FALSE(IsScriptingRuntimeStarted());
        m_Manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        m_Manager->SetAssemblyNames({"KavriEngine.dll", "", "Assembly-Game.dll"});
        SetManagerPtrInContext(ManagerContext::kMonoManager, m_Manager);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
        DestroySingleObject(m_Manager);
    }

    MonoManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ScriptAssetsWithoutRuntime, ClassLookUpsAnswerNothingForEveryKindOfAssemblyName)
{
    // The core library, a listed assembly, an unlisted one (parsed as an assembly name) and a
    // name that does not parse.
    for (const char* assembly : {"mscorlib.dll", "Assembly-Game.dll", "Other.dll", "Broken, Version="})
    {
        SCOPED_TRACE(assembly);
        EXPECT_EQ(nullptr, m_Manager->GetMonoClassWithAssemblyName("Mover", "Game", assembly));
        EXPECT_EQ(nullptr, MonoManager::FindClassByName(assembly, "Game", "Mover"));

        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->Init("Mover", "Game", assembly, false);
        script->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(nullptr, script->GetClass());
        EXPECT_EQ(kScriptKindMissing, script->GetScriptType());
        DestroySingleObject(script);
    }
    EXPECT_EQ(nullptr, m_Manager->GetMonoClass("Object", "System"));
    EXPECT_EQ(nullptr, m_Manager->GetMonoClassCaseInsensitive("object", "System"));
    EXPECT_EQ(nullptr, m_Manager->GetBuiltinMonoClass("MonoBehaviour", true));
}
