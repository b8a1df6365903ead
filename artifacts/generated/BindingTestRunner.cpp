/*
 * Runs static managed methods by name inside a small player-like environment and reports each
 * result or exception as text. StartBindingTestEnvironment must succeed first: it loads the
 * runtime and the assemblies, then creates the managers and publishes them in the manager context.
 * RunManagedTestMethod can then be called repeatedly, and each method it invokes is followed by
 * one simulated frame, so time and delayed calls move on between tests. StopBindingTestEnvironment
 * takes everything down again. The three share s_Environment, whose null manager marks the
 * environment as not started.
 */
#include "artifacts/generated/BindingTestRunner.h"
#include "Runtime/IMGUI/GUIManagedCalls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include <cstring>
#include "artifacts/generated/BoundScriptingHost.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
const double kFrameSeconds = 1.0 / 60.0;

// The delayed call, time and input managers are made by the start function and destroyed by the
// stop function. A null pointer means not created yet, which lets the stop function clean up after
// a partial start.
struct TestEnvironment
{
    MonoManager* manager = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
    KavriStr testAssembly;
    // Not reset on stop: class registration is done once and kept for later starts.
    bool classesRegistered = false;
};
TestEnvironment s_Environment;
void RegisterEngineClassesOnce()
{
    if (s_Environment.classesRegistered)
        return;
    // The player's classes (the time manager and the settings managers) with the scripting host's.
    RegisterPlayerCoreClasses();
    // Registration has to be complete before InitializeAllClasses, and the modules below must be
    // set up before CallInitializeClass.
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    InitializeManagerContext();
    // The physics module's interface object, as the player's module set-up makes it: scripts'
    // collision arguments are built through it.
    SetupModule(PlayerModule::Physics);
    // The 2D physics module's manager steps the 2D scenes of the scripts' tests.
    SetupModule(PlayerModule::Physics2D);
    // As in the player, the animation module is published before the classes initialise, so
    // that the renderers register their animation bindings with it.
    SetupModule(PlayerModule::Animation);
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
    s_Environment.classesRegistered = true;
}

// "Namespace.Class::Method": the namespace is everything before the last dot of the class part.
bool SplitMethodName(const char* fullName, KavriStr& nameSpace, KavriStr& className, KavriStr& methodName)
{
    // For "A.B.C::Run" the class part is "A.B.C" and its last dot is at 3, which gives namespace
    // "A.B", class "C" and method "Run". A name with no "::", or with nothing before or after it,
    // is refused.
    const char* separator = std::strstr(fullName, "::");
    if (separator == nullptr || separator == fullName || separator[2] == '\0')
        return false;
    const KavriStr classPart(fullName, static_cast<size_t>(separator - fullName));
    methodName = separator + 2;
    const size_t dot = classPart.rfind('.');
    // Without a dot the class is in the global namespace: "Tests::Run" gives an empty namespace
    // and class "Tests".
    nameSpace = dot == KavriStr::npos ? KavriStr() : classPart.substr(0, dot);
    className = dot == KavriStr::npos ? classPart : classPart.substr(dot + 1);
    return true;
}

// The managed ToString of any object; value types are called on their unboxed data.
KavriStr ManagedToString(MonoObject* object)
{
    if (object == nullptr)
        return "null";
    MonoClass* klass = scripting_object_get_class(object);
    // Image, namespace and name must all match, so a test's own class called String is not
    // mistaken for the system one. Real strings are converted directly, without a managed call.
    if (scripting_class_get_image(klass) == scripting_get_corlib() &&
        std::strcmp(scripting_class_get_namespace(klass), "System") == 0 &&
        std::strcmp(scripting_class_get_name(klass), "String") == 0)
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(object));
    ScriptingMethodMono toString = scripting_method_find_any(klass, "ToString", 0);
    if (!toString.IsValid())
        return scripting_class_get_name(klass);
    void* target = scripting_class_is_valuetype(klass) ? MonoApi::mono_object_unbox(object) : object;
    MonoObject* exception = nullptr;
    MonoObject* text = MonoApi::mono_runtime_invoke(toString.method, target, nullptr, &exception);
    // If ToString throws or returns null, the class name stands in, so a bad ToString does not
    // turn a returned result into a failure.
    if (exception != nullptr || text == nullptr)
        return scripting_class_get_name(klass);
    return scripting_cpp_string_for(reinterpret_cast<MonoString*>(text));
}

// Builds "Namespace.Class: message", for example "System.Exception: boom". A class without a
// namespace gets no leading dot.
KavriStr ExceptionText(MonoObject* exception)
{
    MonoClass* klass = scripting_object_get_class(exception);
    KavriStr text = scripting_class_get_namespace(klass);
    if (!text.empty())
        text += ".";
    text += scripting_class_get_name(klass);
    text += ": ";
    ScriptingMethodMono getMessage = scripting_method_find_any(klass, "get_Message", 0);
    if (getMessage.IsValid())
    {
        // get_Message is managed code and can throw too. Its exception is caught here, and the
        // text then ends after the colon.
        MonoObject* inner = nullptr;
        MonoObject* message = MonoApi::mono_runtime_invoke(getMessage.method, exception, nullptr, &inner);
        if (inner == nullptr && message != nullptr)
            text += scripting_cpp_string_for(reinterpret_cast<MonoString*>(message));
    }
    return text;
}

// The frame's end: the due delayed calls run, the input frame ends, then the time manager in the
// manager context (the environment's own, or a test's) starts the next frame and its fixed steps
// catch up.
void EndFrame()
{
    if (s_Environment.delayedCalls != nullptr)
        s_Environment.delayedCalls->Update(~0);
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
    if (TimeManager* time = GetTimeManagerPtr())
    {
        time->Update();
        // The work happens in the condition: each call takes one fixed step, and the loop ends
        // when StepFixedTime returns false.
        while (time->StepFixedTime())
        {
        }
    }
}
} // namespace

// On failure this fills error, undoes what was set up and returns false. The managers are created
// only after the assemblies have loaded.
bool StartBindingTestEnvironment(const KavriStr& dataFolder, const KavriStr& testAssembly, KavriStr& error)
{
    RegisterEngineClassesOnce();
    CreateFileSystem();
    SetCurrentDirectoryPath(dataFolder);
    InstallScriptingBindings();
    if (!LoadScriptingRuntimeFromDataFolder(dataFolder))
    {
        error = "The scripting runtime did not start from '" + dataFolder + "': " + GetScriptingRuntimeErrorText();
        // No manager exists yet at this point, so the file system is all that is taken down.
        DestroyFileSystem();
        return false;
    }
    s_Environment.manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_Environment.manager);
    s_Environment.manager->SetAssemblyNames({"KavriEngine.dll", "", testAssembly});
    s_Environment.testAssembly = testAssembly;
    if (s_Environment.manager->ReloadAssembly() != MonoManager::kAssemblyLoadSucceeded)
    {
        error = "'Managed/" + testAssembly + "' or 'Managed/KavriEngine.dll' did not load from '" + dataFolder + "'";
        // The manager is already published here, so the full stop is used; its null checks skip
        // the managers that were not created.
        StopBindingTestEnvironment();
        return false;
    }
    s_Environment.delayedCalls = static_cast<DelayedCallManager*>(Object::Produce(ClassID(DelayedCallManager)));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, s_Environment.delayedCalls);
    // Frames of exactly kFrameSeconds of game time, whatever the real time.
    s_Environment.time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    // The added half rounds to the nearest whole rate: 1.0 / (1.0 / 60.0) + 0.5 is about 60.5,
    // which truncates to 60. Without it, a quotient just below 60 would become 59.
    s_Environment.time->SetCaptureFramerate(int(1.0 / kFrameSeconds + 0.5));
    SetManagerPtrInContext(ManagerContext::kTimeManager, s_Environment.time);
    s_Environment.input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager)));
    SetManagerPtrInContext(ManagerContext::kInputManager, s_Environment.input);
    // The immediate-mode GUI with the script components that have OnGUI, as the player has it.
    GUIManager::InitGUIManager();
    GetGUIManagerPtr()->SetScriptSource(CreateMonoGUIScriptSource());
    // Set last, once every manager is in place; the stop function clears it first.
    Kavri::IsWorldPlaying = true;
    return true;
}

void StopBindingTestEnvironment()
{
    Kavri::IsWorldPlaying = false;
    GUIManager::CleanupGUIManager();
    // Pending calls are dropped before their manager goes. For each manager the context pointer is
    // cleared before the object is destroyed, so a lookup cannot return a dead object.
    if (s_Environment.delayedCalls != nullptr)
    {
        s_Environment.delayedCalls->ClearAll();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(s_Environment.delayedCalls);
        s_Environment.delayedCalls = nullptr;
    }
    if (s_Environment.time != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(s_Environment.time);
        s_Environment.time = nullptr;
    }
    if (s_Environment.input != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(s_Environment.input);
        s_Environment.input = nullptr;
    }
    SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    s_Environment.manager = nullptr;
    // The runtime is shut down only after the managers are gone, and unloaded only after its
    // shutdown, which still needs its code.
    ShutdownScriptingRuntime();
    UnloadScriptingRuntime();
    DestroyFileSystem();
}

// The early returns explain in text why nothing ran; they leave kind at its default and do not end
// a frame.
ManagedTestOutcome RunManagedTestMethod(const char* methodName)
{
    ManagedTestOutcome outcome;
    KavriStr nameSpace, className, method;
    if (s_Environment.manager == nullptr)
    {
        outcome.text = "The test environment is not started";
        return outcome;
    }
    if (!SplitMethodName(methodName, nameSpace, className, method))
    {
        outcome.text = KavriStr("'") + methodName + "' is not a method name of the form Namespace.Class::Method";
        return outcome;
    }
    MonoClass* klass =
        s_Environment.manager->GetMonoClassWithAssemblyName(className, nameSpace, s_Environment.testAssembly);
    if (klass == nullptr)
    {
        outcome.text = "No class '" + className + "' in namespace '" + nameSpace + "' of " + s_Environment.testAssembly;
        return outcome;
    }
    ScriptingMethodMono found = scripting_method_find_any(klass, method.c_str(), 0);
    // The method is invoked with a null target and no arguments, so an instance method cannot be
    // accepted.
    if (!found.IsValid() || found.isInstance)
    {
        outcome.text = "No static parameterless method '" + method + "' in class '" + className + "'";
        return outcome;
    }
    MonoObject* exception = nullptr;
    MonoObject* result = MonoApi::mono_runtime_invoke(found.method, nullptr, nullptr, &exception);
    if (exception != nullptr)
    {
        outcome.kind = ManagedTestOutcome::kThrew;
        outcome.text = ExceptionText(exception);
    }
    else
    {
        outcome.kind = ManagedTestOutcome::kReturned;
        // Mono returns null both for a void method and for a null result, so the signature
        // decides: void gives an empty text, a null reference gives "null".
        const bool returnsVoid = MonoApi::mono_type_get_type(MonoApi::mono_signature_get_return_type(
                                     MonoApi::mono_method_signature(found.method))) == 1;
        outcome.text = returnsVoid ? KavriStr() : ManagedToString(result);
    }
    // The frame ends after an exception as well, so a throwing test does not hold back time for
    // the next one.
    EndFrame();
    return outcome;
}
