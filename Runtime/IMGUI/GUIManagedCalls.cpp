/*
 * Adapts managed OnGUI methods and window delegates to the native interfaces that the GUI manager
 * and the windows call. The source keeps one wrapper per component instance ID, so the control
 * state inside a wrapper carries over from event to event. A script run opens the GUI state and
 * then the clip stack, calls the managed begin, OnGUI and end, and closes clip stack and state
 * again. An exception skips the managed steps still to come but not the native closing, and
 * EndGUIFromException decides whether it was a normal way out or an error to log.
 */
#include "Runtime/IMGUI/GUIManagedCalls.h"

#include <unordered_map>
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/GUIScriptList.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"

namespace
{
// "GUIUtility"."EndGUIFromException": true when the exception was the GUI's own way out.
bool EndGUIFromException(MonoObject* exception, int instanceID)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    bool handled = false;
    if (classes != nullptr)
    {
        ScriptingMethodMono method = ScriptingInvocation::CreateForNamedMethod("KavriEngine.dll", "KavriEngine",
                                                                               "GUIUtility", "EndGUIFromException")
                                         .method;
        if (method.IsValid())
        {
            ScriptingInvocation invocation(method);
            invocation.arguments.AddObject(exception);
            invocation.logThrownException = false;
            handled = invocation.InvokeBool();
        }
    }
    // The invocations that produce these exceptions run with logThrownException off, so this is
    // the one place where a real script error gets logged. An exception also counts as unhandled
    // when the class table or the managed method is unavailable.
    if (!handled)
        Scripting::LogException(exception, instanceID);
    return handled;
}

class MonoGUIScript : public GUIScript
{
public:
    explicit MonoGUIScript(int instanceID) : m_InstanceID(instanceID) {}

    // Looks the component up by its instance ID at each use instead of keeping a pointer, so a
    // script destroyed between two events gives null here rather than a dangling pointer.
    MonoBehaviour* Resolve() const
    {
        return dynamic_pptr_cast<MonoBehaviour>(static_cast<Object*>(PPtr<Object>(m_InstanceID)));
    }
    bool UsesGUILayout() const override
    {
        const MonoBehaviour* behaviour = Resolve();
        return behaviour != nullptr && behaviour->GetUseGUILayout();
    }
    ObjectGUIState& GetObjectGUIState() override { return m_ObjectState; }

    bool DoGUI(int layoutType, int skinMode) override
    {
        MonoBehaviour* behaviour = Resolve();
        GUIState* statePtr = GetGUIStatePtr();
        const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
        if (behaviour == nullptr || statePtr == nullptr || classes == nullptr)
            return false;
        if (behaviour->GetInstance() == nullptr || !behaviour->GetMethodInSlot(kSlotGUI).IsValid())
            return false;
        // A script's Start runs before its first OnGUI; Start may destroy the script.
        behaviour->CallStart();
        // The pointer from before CallStart may dangle now, so the component, its instance and its
        // method are all fetched again. Returning below needs no closing calls, because neither
        // the GUI state nor the clip stack has been begun yet.
        behaviour = Resolve();
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        const ScriptingMethodMono onGUI =
            behaviour != nullptr ? behaviour->GetMethodInSlot(kSlotGUI) : ScriptingMethodMono();
        if (instance == nullptr || !onGUI.IsValid())
            return false;
        GUIState& state = *statePtr;
        // From here on there must be no early return: the state now points at m_ObjectState and
        // its nesting count is raised, and only the EndOnGUI at the bottom undoes both.
        state.BeginOnGUI(m_ObjectState);
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        MonoObject* exception = nullptr;
        if (classes->beginGUI.IsValid())
        {
            ScriptingInvocation begin(classes->beginGUI);
            begin.arguments.AddInt(skinMode);
            begin.arguments.AddInt(m_InstanceID);
            begin.arguments.AddInt(layoutType);
            begin.logThrownException = false;
            begin.InvokeWithException(&exception);
        }
        // OnGUI runs only if the managed begin threw nothing, and the managed end only if neither
        // of them threw. The first exception is thus the one that gets judged below.
        if (exception == nullptr)
        {
            ScriptingInvocationNoArgs call(onGUI);
            call.object = instance;
            call.logThrownException = false;
            call.InvokeWithException(&exception);
        }
        if (exception == nullptr && classes->endGUI.IsValid())
        {
            ScriptingInvocation end(classes->endGUI);
            end.arguments.AddInt(layoutType);
            end.logThrownException = false;
            end.InvokeWithException(&exception);
        }
        bool used;
        if (exception != nullptr)
        {
            // EndGUIFromException stands first in the test so that an error is logged even when
            // the event is unused. Leaving early during a layout event, for example, is handled
            // but still returns false, since the type is not kUsed. OnGUI may have been left
            // between a clip's push and its pop, which is why the clip stack is closed by
            // EndThroughException here and not by EndOnGUI.
            used = EndGUIFromException(exception, m_InstanceID) && state.GetEvent().m_Type == kUsed;
            state.m_ClipState.EndThroughException();
        }
        else
        {
            used = state.GetEvent().m_Type == kUsed;
            state.m_ClipState.EndOnGUI(state.GetEvent());
        }
        state.EndOnGUI();
        return used;
    }

private:
    int m_InstanceID;
    ObjectGUIState m_ObjectState;
};

class MonoGUIScriptSource : public GUIScriptSource
{
public:
    // While a request for the user's leave is pending, its dialog script takes every event.
    GUIScript* GetDialogScript() override
    {
        Kavri::Component* dialog = GetUserAuthorizationManager().UpdateAuthorizationDialog();
        if (dialog == nullptr)
            return nullptr;
        // An unknown ID inserts an empty pointer, which is filled at once; a dialog seen before
        // gets its old wrapper back, and with it its control state.
        std::unique_ptr<MonoGUIScript>& script = m_Scripts[dialog->GetInstanceID()];
        if (!script)
            script.reset(new MonoGUIScript(dialog->GetInstanceID()));
        return script.get();
    }

    void CollectScripts(std::vector<GUIScript*>& out) override
    {
        GUIScriptList& list = GetGUIScriptList();
        size_t count = 0;
        for (BehaviourListNode& node : list)
        {
            const int id = node.GetData()->GetInstanceID();
            std::unique_ptr<MonoGUIScript>& script = m_Scripts[id];
            if (!script)
                script.reset(new MonoGUIScript(id));
            out.push_back(script.get());
            ++count;
        }
        // Forget the scripts that are gone (their IDs never come back).
        if (m_Scripts.size() > 2 * count + 16)
        {
            // With 10 listed scripts the sweep waits until the map holds more than 36 wrappers, so
            // most events don't pay for it. Being absent from the list is not enough to be
            // dropped: a component that left the list but still exists resolves, and keeps its
            // control state.
            for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
                it = it->second->Resolve() == nullptr ? m_Scripts.erase(it) : std::next(it);
        }
    }

private:
    // Each wrapper is a heap object of its own, so the raw pointers handed to the manager stay
    // valid when the map grows and rehashes.
    std::unordered_map<int, std::unique_ptr<MonoGUIScript>> m_Scripts;
};

class ManagedGUIWindowFunction : public GUIWindowFunction
{
public:
    ManagedGUIWindowFunction(MonoObject* function, MonoObject* skin, MonoObject* style, const GUIStyle* nativeStyle)
        : m_Function(Hold(function)), m_Skin(Hold(skin)), m_Style(Hold(style)), m_NativeStyle(nativeStyle)
    {
    }
    // Handle 0 stands for an object that was null at construction, so there is nothing to free for
    // it.
    ~ManagedGUIWindowFunction() override
    {
        for (uint32_t handle : {m_Function, m_Skin, m_Style})
            if (handle != 0)
                scripting_gchandle_free(handle);
    }

    // The native style is not owned here; the handle on the managed style is what holds on to it.
    // Without that handle no style is reported, even if a native pointer was passed in.
    const GUIStyle* GetStyle() const override { return m_Style != 0 ? m_NativeStyle : nullptr; }

    // Returns true after a normal run and after the GUI's own way out, and false when the delegate
    // can't be called or threw a real error.
    bool Call(GUIWindow& window) override
    {
        const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
        if (classes == nullptr || !classes->callGUIWindowDelegate.IsValid() || m_Function == 0)
            return false;
        ScriptingInvocation invocation(classes->callGUIWindowDelegate);
        // The arguments are positional, so their order and types must match the managed method's
        // parameters. The targets are read from the handles at each call, because the collector
        // may have moved the objects.
        invocation.arguments.AddObject(scripting_gchandle_get_target(m_Function));
        invocation.arguments.AddInt(window.m_ID);
        invocation.arguments.AddObject(m_Skin != 0 ? scripting_gchandle_get_target(m_Skin) : nullptr);
        invocation.arguments.AddInt(window.m_ForceRect ? 1 : 0);
        invocation.arguments.AddFloat(window.m_Rect.width);
        invocation.arguments.AddFloat(window.m_Rect.height);
        invocation.arguments.AddObject(m_Style != 0 ? scripting_gchandle_get_target(m_Style) : nullptr);
        invocation.logThrownException = false;
        MonoObject* exception = nullptr;
        invocation.InvokeWithException(&exception);
        // A window function belongs to no particular component here, so 0 is passed as the
        // instance ID for the log.
        if (exception != nullptr)
            return EndGUIFromException(exception, 0);
        return true;
    }

private:
    static uint32_t Hold(MonoObject* object) { return object != nullptr ? scripting_gchandle_new(object) : 0; }

    uint32_t m_Function, m_Skin, m_Style;
    const GUIStyle* m_NativeStyle;
};
} // namespace

std::unique_ptr<GUIScriptSource> CreateMonoGUIScriptSource() { return std::make_unique<MonoGUIScriptSource>(); }

std::unique_ptr<GUIWindowFunction> CreateManagedGUIWindowFunction(MonoObject* function, MonoObject* skin,
                                                                  MonoObject* style, const GUIStyle* nativeStyle)
{
    return std::make_unique<ManagedGUIWindowFunction>(function, skin, style, nativeStyle);
}
