#pragma once
// The script scene of ScriptComponentTestSupport.h for coroutines, calls by name and delayed
// calls (scripts in Tests/Scripts/Motion.cs). The few managed engine calls these scripts make
// (starting and stopping coroutines, cancelling an invoke, a Coroutine object's release) are
// registered here over the natives they reach; the end of the frame has its own pass.
#include <string>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

namespace ScriptTests
{
inline MonoBehaviour& BehaviourOf(MonoObject* self)
{
    return *static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(self));
}

inline MonoObject* StartCoroutineAuto(MonoObject* self, MonoObject* routine)
{
    return BehaviourOf(self).StartCoroutineManaged(routine);
}

inline void StopCoroutineByName(MonoObject* self, MonoString* name)
{
    BehaviourOf(self).StopCoroutine(scripting_cpp_string_for(name).c_str());
}

inline void CancelInvokeByName(MonoObject* self, MonoString* name)
{
    CancelInvoke(BehaviourOf(self), scripting_cpp_string_for(name).c_str());
}

inline void ReleaseCoroutine(MonoObject* self) { Coroutine::ReleaseManagedReference(GetCoroutineFromManaged(self)); }

// A boxed value of KavriTests.Values.Get ("3.7f", "3.7", "1", "text", "true").
inline MonoObject* Boxed(const char* name)
{
    ScriptingInvocation get =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Values", "Get");
    get.arguments.AddString(name);
    return get.Invoke();
}

// The System.Type of an engine class of the engine assembly.
inline MonoObject* EngineType(const char* name)
{
    return scripting_class_get_object(
        scripting_class_from_name(GetScriptingManagerPtr()->GetCommonClasses().engineImage, "KavriEngine", name));
}

class ScriptMotionFixture : public ScriptSceneFixture
{
protected:
    static void SetUpTestSuite()
    {
        MonoApi::mono_add_internal_call("KavriEngine.MonoBehaviour::StartCoroutine_Auto",
                                        reinterpret_cast<const void*>(&StartCoroutineAuto));
        MonoApi::mono_add_internal_call("KavriEngine.MonoBehaviour::StopCoroutine",
                                        reinterpret_cast<const void*>(&StopCoroutineByName));
        MonoApi::mono_add_internal_call("KavriEngine.MonoBehaviour::CancelInvoke",
                                        reinterpret_cast<const void*>(&CancelInvokeByName));
        MonoApi::mono_add_internal_call("KavriEngine.Coroutine::ReleaseCoroutine",
                                        reinterpret_cast<const void*>(&ReleaseCoroutine));
    }

    // A game object with the mover script, its start and first frame done and the journal cleared.
    MonoBehaviour& MakeMover(const char* name = "Mover")
    {
        Kavri::GameObject& gameObject = MakeGameObject(name);
        MonoBehaviour* mover = AddScript(gameObject, "Mover");
        Frame();
        TakeJournal();
        return *mover;
    }

    // The passes of one frame, each noted in the journal when it runs anything.
    std::string FrameSteps()
    {
        std::string steps;
        auto pass = [&](const char* name, auto run) {
            TakeJournal();
            run();
            const std::string lines = ScriptLines();
            if (!lines.empty())
                steps += std::string(steps.empty() ? "" : "\n") + name + ": " + lines;
        };
        m_Delayed.NextFrame(0.02);
        pass("fixed", [&] { m_Delayed.Delayed().Update(kDelayedCallFixedStep); });
        pass("update", [&] { m_Delayed.Delayed().Update(kDelayedCallAfterUpdate); });
        pass("late", [&] { m_Delayed.Delayed().Update(kDelayedCallAfterUpdate); });
        pass("end", [&] { m_Delayed.Delayed().Update(kDelayedCallEndOfFrame); });
        return steps;
    }

    // The journal without the per-frame callbacks of the recorder, lines joined by "; ".
    static std::string ScriptLines()
    {
        std::string text = TakeJournal(), kept;
        size_t start = 0;
        while (start <= text.size() && !text.empty())
        {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.find("Update") == std::string::npos)
                kept += (kept.empty() ? "" : "; ") + line;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return kept;
    }
};
} // namespace ScriptTests
