#pragma once
// A small scene for script component tests: game objects with real script components of the
// test scripts (Tests/Scripts/Lifecycle.cs), a frame that walks the delayed calls and the three
// behaviour managers as the player's frame does, and the scripts' journal of callbacks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/DelayedCalls/Tests/DelayedCallTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace ScriptTests
{
// The journal's lines since the last call ("Class.Callback" each, joined by new lines).
inline std::string TakeJournal()
{
    ScriptingInvocation take =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Journal", "Take");
    return scripting_cpp_string_for(reinterpret_cast<MonoString*>(take.Invoke())).c_str();
}

inline std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += text.empty() ? line : std::string("\n") + line;
    return text;
}

// The run-time script asset of a test class, made once and given the execution order.
inline MonoScript& ScriptFor(const char* className, int executionOrder = 0)
{
    MonoClass* klass = GetTestClass(className);
    MonoScript* script = GetTestMonoManager().GetMonoScriptManager().FindRuntimeScript(klass);
    if (script == nullptr)
        script = CreateMonoScriptForClass(klass);
    script->SetExecutionOrder(executionOrder);
    return *script;
}

class ScriptSceneFixture : public ::testing::Test
{
protected:
    void SetUp() override { TakeJournal(); }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(Object::IDToPointer(*it));
        m_Objects.clear();
        TakeJournal();
    }

    Kavri::GameObject& MakeGameObject(const char* name, Kavri::GameObject* parent = nullptr)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            static_cast<Transform*>(gameObject.QueryComponentTransform())
                ->SetParent(static_cast<Transform*>(parent->QueryComponentTransform()));
        else
            m_Objects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Adds a script component of the test class (its asset given the execution order).
    MonoBehaviour* AddScript(Kavri::GameObject& gameObject, const char* className, int executionOrder = 0)
    {
        MonoScript& script = ScriptFor(className, executionOrder);
        KavriStr error;
        Kavri::Component* component = AddComponentsForType(
            gameObject, ClassID(MonoBehaviour), reinterpret_cast<ScriptingClassPtr>(script.GetClass()), &error);
        EXPECT_TRUE(error.empty()) << error.c_str();
        return static_cast<MonoBehaviour*>(component);
    }

    // One frame: the delayed calls at the frame start, the fixed step, the update and the late
    // update, each followed by its delayed-call pass.
    void Frame()
    {
        m_Delayed.NextFrame(0.02);
        m_Delayed.Delayed().Update(kDelayedCallFrameStart);
        GetFixedBehaviourManager().Update();
        m_Delayed.Delayed().Update(kDelayedCallFixedStep);
        GetBehaviourManager().Update();
        m_Delayed.Delayed().Update(kDelayedCallAfterUpdate);
        GetLateBehaviourManager().Update();
        m_Delayed.Delayed().Update(kDelayedCallAfterUpdate);
    }

    ObjectModelTests::ScopedDelayedCalls m_Delayed;
    std::vector<int> m_Objects;
};
} // namespace ScriptTests
