// KavriEngine.Application and KavriEngine.WeakListenerBindings: quitting, levels, paths, the
// game's identity strings, the frame-rate target, the log callback and persistent event
// listeners.
#include <csignal>
#include <cstdlib>
#include "Platform/Windows/Services/OpenURL.h"
#include "Platform/Windows/Screen/Screenshot.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Runtime/AssetBundles/ApplicationIdentity.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/UserFolders.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "artifacts/generated/ManagedAsyncOperation.h"

namespace
{
// The engine version scripts see, the platform number of this player, and the network
// reachability it reports (a local network: the player cannot tell more).
const char* const kEngineVersion = "5.0.0f4";
// Serves the application-wide calls of scripts and the invoking of persistent event listeners.
// Level, settings, loading and authorization calls are passed to the managers that own that state,
// with fallbacks of zero, an empty string or false where the build or player settings are not
// there yet. Level loads and authorization requests return a managed object made around a native
// operation. Log entries flow the other way: once SetLogCallbackDefined has registered
// ForwardLogEntryToScripts, native entries are carried into managed code, from other threads too
// if asked for.
const int kWindowsPlayerPlatform = 2;
const int kReachableViaLocalAreaNetwork = 2;

// Shared by level loading and user authorization. Without a scripting manager the class is null,
// and that null is passed on to CreateManagedAsyncOperation.
MonoClass* CommonAsyncOperationClass()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
}

// Zero without build settings, which makes IsLevelIndexInBuild refuse every index instead of
// reading a missing list.
int LevelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

// With three levels in the build, 0, 1 and 2 pass while -1 and 3 fail.
bool IsLevelIndexInBuild(int index) { return index >= 0 && index < LevelCount(); }

// A player-settings string, empty before the settings are loaded.
MonoString* PlayerSettingsString(KavriStr PlayerSettings::*field)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The member pointer is applied only after the null test; the property getters differ just in
    // the field they name.
    return scripting_string_new_str(settings != nullptr ? settings->*field : KavriStr());
}

// Missing settings read as false, so a caller cannot tell a cleared flag from settings that are
// not loaded.
bool PlayerSettingsFlag(bool PlayerSettings::*field)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->*field;
}

void InvokeLogCallback(const ScriptingMethodMono& callback, const KavriStr& message, const KavriStr& stackTrace,
                       int logType, bool mainThread)
{
    ScriptingInvocation invocation(callback);
    // Arguments are added by position, so these four calls must stay in the order of the managed
    // method's parameters.
    invocation.arguments.AddString(message);
    invocation.arguments.AddString(stackTrace);
    invocation.arguments.AddEnum(logType);
    invocation.arguments.AddBoolean(mainThread);
    invocation.InvokeChecked();
}

// Hands each log entry to the managed Application.CallLogCallback (message, stack trace, log
// type, whether this is the main thread). Entries of other threads arrive only when the
// callback was defined as threaded; their thread is attached to the runtime for the call.
void ForwardLogEntryToScripts(const KavriStr& message, const KavriStr& stackTrace, int logType)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoDomain* domain = scripting_domain_get();
    // Without the manager there is no method to look up, and without a domain nothing to attach a
    // thread to. The entry is then simply not forwarded to scripts.
    if (manager == nullptr || domain == nullptr)
        return;
    const ScriptingMethodMono& callback = manager->GetCommonClasses().callLogCallback;
    // The main thread calls straight through without the attach scope below, and the true tells
    // the managed side which thread it is on.
    if (Thread::CurrentThreadIsMainThread())
    {
        InvokeLogCallback(callback, message, stackTrace, logType, true);
        return;
    }
    // A named local, so the attachment lasts until the function returns and covers the invocation.
    // If attaching fails, the entry is dropped for scripts, because managed code must not run on a
    // thread the runtime does not know.
    ScopedScriptingThreadAttach attach(domain);
    if (attach.IsAttached())
        InvokeLogCallback(callback, message, stackTrace, logType, false);
}

// Only sets a request flag and returns, so the calling script carries on. CancelQuit clears the
// same flag, and the later of the two calls decides its value.
void Application_CUSTOM_Quit() { SetPlayerQuitRequested(true); }

void Application_CUSTOM_CancelQuit() { SetPlayerQuitRequested(false); }

int Application_Get_Custom_PropLoadedLevel() { return GetLoadedLevelIndex(); }

MonoString* Application_Get_Custom_PropLoadedLevelName() { return scripting_string_new_str(GetLoadedLevelName()); }

// A level by name (index -1) or by build index; null, after the error naming the level, when it
// is not in the build.
MonoObject* Application_CUSTOM_LoadLevelAsync(ICallString levelName, int index, bool additive,
                                              bool mustCompleteNextFrame)
{
    // These three are outputs of PlayerGetLevelFiles and are used only when it succeeds.
    KavriStr path;
    KavriStr sharedAssetsPath;
    int levelIndex = -1;
    if (!PlayerGetLevelFiles(levelName.AsUTF8(), index, path, sharedAssetsPath, levelIndex))
        return nullptr;
    // A load that is not additive is kLoadLevel whatever the last argument says. An additive one
    // becomes kLoadAdditiveLevel when it must complete by the next frame and
    // kLoadAdditiveLevelAsync otherwise. The flag is also passed to the queue by itself, so it is
    // not lost for kLoadLevel.
    const LoadLevelLoadingMode mode =
        !additive ? kLoadLevel : (mustCompleteNextFrame ? kLoadAdditiveLevel : kLoadAdditiveLevelAsync);
    LoadLevelOperation* operation =
        QueueLoadLevelOperation(path, sharedAssetsPath, levelIndex, mode, mustCompleteNextFrame);
    // The native operation is already queued at this point; the managed object only gives scripts
    // a handle to it.
    return CreateManagedAsyncOperation(CommonAsyncOperationClass(), operation);
}

bool Application_Get_Custom_PropIsLoadingLevel() { return IsLoadingLevel(); }

int Application_Get_Custom_PropLevelCount() { return LevelCount(); }

// Levels are never streamed in this player: every level of the build is there.
float Application_CUSTOM_GetStreamProgressForLevelByName(ICallString) { return 1.0f; }

// There is no partial progress: with two levels, index 1 gives 1.0 and index 2 gives 0.0.
float Application_CUSTOM_GetStreamProgressForLevel(int index) { return IsLevelIndexInBuild(index) ? 1.0f : 0.0f; }

bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ICallString levelName)
{
    const KavriStr name = levelName.AsUTF8();
    const BuildSettings* settings = GetBuildSettingsPtr();
    // The build's own list is asked first, where -1 means the name is not found.
    // IsStreamedLevelAvailable is asked only if that fails or there are no build settings, so a
    // level outside the build can still be reported as loadable.
    return (settings != nullptr && settings->GetLevelIndex(name) != -1) || IsStreamedLevelAvailable(name);
}

bool Application_CUSTOM_CanStreamedLevelBeLoaded(int index) { return IsLevelIndexInBuild(index); }

bool Application_Get_Custom_PropIsPlaying() { return Kavri::IsWorldPlaying; }

bool ReturnFalse() { return false; }

int ReturnZero() { return 0; }

int Application_Get_Custom_PropPlatform() { return kWindowsPlayerPlatform; }

// Taken at the end of the frame; the path is made absolute and the factor clamped into [0, 16].
void Application_CUSTOM_CaptureScreenshot(ICallString fileName, int superSize)
{
    RequestScreenshot(fileName.AsUTF8().c_str(), superSize);
}

bool Application_Get_Custom_PropRunInBackground() { return PlayerSettingsFlag(&PlayerSettings::runInBackground); }

void Application_Set_Custom_PropRunInBackground(bool run)
{
    // Setting the value already in force does nothing, and neither does a call made before the
    // player settings exist.
    if (GetPlayerSettingsPtr() != nullptr && run != GetRunInBackground())
        SetRunInBackground(run);
}

void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // An argument that yields no native object is passed over without an error from this binding.
    if (Object* object = ScriptingObjectArgument<Object>(target))
        AddDontDestroyOnLoad(object);
}

MonoString* Application_Get_Custom_PropDataPath() { return scripting_string_new_str(GetApplicationDataPath()); }

MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    return scripting_string_new_str(GetStreamingAssetsPath());
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return scripting_string_new_str(GetPersistentDataPath());
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return scripting_string_new_str(GetTemporaryCachePath());
}

MonoString* Application_Get_Custom_PropSrcValue() { return PlayerSettingsString(&PlayerSettings::srcValue); }

MonoString* Application_Get_Custom_PropAbsoluteURL() { return PlayerSettingsString(&PlayerSettings::absoluteURL); }

void Application_CUSTOM_Internal_ExternalCall(ICallString script)
{
    // The script text is only logged, not run: a call with "f()" leaves the entry "External Call:
    // f()".
    LogString(Format("External Call: %s", script.AsUTF8().c_str()));
}

MonoString* Application_Get_Custom_PropKavriVersion() { return scripting_string_new(kEngineVersion); }

int Application_CUSTOM_GetBuildKavriVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetNumericVersion() : 0;
}

int Application_CUSTOM_GetNumericKavriVersion(ICallString version)
{
    return static_cast<int>(GetNumericVersion(version.AsUTF8().c_str()));
}

MonoString* Application_Get_Custom_PropVersion() { return scripting_string_new_str(GetBundleVersion()); }

MonoString* Application_Get_Custom_PropBundleIdentifier() { return scripting_string_new_str(GetBundleIdentifier()); }

MonoString* Application_Get_Custom_PropProductName() { return PlayerSettingsString(&PlayerSettings::productName); }

MonoString* Application_Get_Custom_PropCompanyName() { return PlayerSettingsString(&PlayerSettings::companyName); }

MonoString* Application_Get_Custom_PropCloudProjectId()
{
    return PlayerSettingsString(&PlayerSettings::cloudProjectId);
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl() { return scripting_string_new(""); }

void Application_CUSTOM_OpenURL(ICallString url) { OpenURL(url.AsUTF8()); }

// Ends the process abnormally, for testing crash handling.
void Application_CUSTOM_CommitSuicide(int mode)
{
    // A mode other than 0, 1 or 2 matches no branch, and the call returns normally.
    if (mode == 0)
    {
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // Raising the signal directly is dependable, whereas an actual null read is undefined
        // behaviour that a compiler may remove.
        std::raise(SIGSEGV);
    }
    else if (mode == 1)
    {
        // This mode goes through the engine's own logging with both the fatal and the error bit
        // set, so what follows is decided there.
        DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kFatal | kError);
    }
    else if (mode == 2)
    {
        // Abort skips destructors and exit handlers, so no orderly shutdown takes place.
        std::abort();
    }
}

int Application_Get_Custom_PropTargetFrameRate() { return GetTargetFrameRate(); }

void Application_Set_Custom_PropTargetFrameRate(int rate) { SetTargetFrameRate(rate); }

int Application_Get_Custom_PropSystemLanguage() { return GetSystemLanguage(); }

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // A null callback takes the forwarding away again. The threaded flag is handed over in both
    // cases.
    SetLogMessageCallback(defined ? &ForwardLogEntryToScripts : nullptr, threaded);
}

int Application_Get_Custom_PropBackgroundLoadingPriority() { return GetPreloadManager().GetThreadPriority(); }

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

int Application_Get_Custom_PropInternetReachability() { return kReachableViaLocalAreaNetwork; }

MonoObject* Application_CUSTOM_RequestUserAuthorization(int modes)
{
    // The authorization bindings all work on one manager: this one starts the request,
    // GetRequestedModes reports what is being asked for, and the reply binding delivers the
    // answer.
    return CreateManagedAsyncOperation(CommonAsyncOperationClass(),
                                       GetUserAuthorizationManager().RequestUserAuthorization(modes));
}

bool Application_CUSTOM_HasUserAuthorization(int modes)
{
    return GetUserAuthorizationManager().HasUserAuthorization(modes);
}

// The second parameter is unnamed because it is ignored: only the grant itself reaches the
// manager, whatever the caller asked to be remembered.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool granted, bool /*remember*/)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(granted);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetRequestedModes();
}

bool Application_Get_Custom_PropSubmitAnalytics() { return PlayerSettingsFlag(&PlayerSettings::submitAnalytics); }

// The type that the runtime's mono_runtime_invoke_array is cast to before the call. It takes the
// arguments as one managed array, so they need no unpacking here.
typedef MonoObject* (*RuntimeInvokeArray)(MonoMethod* method, void* object, MonoArray* arguments,
                                          MonoObject** exception);

// The handle's target is a RuntimeMethodHandle[] (one method pointer each) of the target's
// listener methods; each is invoked in order, and one that throws does not stop the rest.
void WeakListenerBindings_CUSTOM_InvokeCallbacks(MonoObject* target, intptr_t gcHandle, MonoArray* arguments)
{
    if (target == nullptr)
        return;
    // The handle arrives as a pointer-sized integer, but the runtime's handles are 32-bit numbers,
    // hence the narrowing.
    MonoArray* methods = reinterpret_cast<MonoArray*>(scripting_gchandle_get_target(static_cast<uint32_t>(gcHandle)));
    const uintptr_t count = mono_array_length_safe_wrapper(methods);
    const RuntimeInvokeArray invoke = reinterpret_cast<RuntimeInvokeArray>(MonoApi::mono_runtime_invoke_array);
    for (uintptr_t i = 0; i < count; ++i)
    {
        // The elements are pointer-sized values, so the slot's address is read once to get the
        // method. An empty slot is skipped and the loop goes on.
        MonoMethod* method = *static_cast<MonoMethod**>(scripting_array_element_ptr(methods, i, sizeof(MonoMethod*)));
        if (method == nullptr)
            continue;
        // Declared inside the loop so that each call starts with a clear slot; otherwise one
        // listener's exception would be reported again for the next.
        MonoObject* exception = nullptr;
        // With an exception slot supplied, the runtime stores a thrown exception there instead of
        // unwinding through this native frame. Every listener receives the same argument array.
        invoke(method, target, arguments, &exception);
        if (exception != nullptr)
        {
            // Logged as a heading and then the exception itself. If the second of three listeners
            // throws, the first has already run and the third still does.
            ErrorString("Error Invoking KavriEvent");
            Scripting::LogException(exception, 0);
        }
    }
}
} // namespace
