#pragma once
// Helpers of the frame, pause and quit tests: a trace of what the player called, in order; a
// world with the managers the frame reads (a time manager on a clock the test moves, build and
// player settings); active game objects whose transforms record the application messages; a
// null device that counts its presentations; and a platform whose screen manager and
// screenshot step record what the player asks of them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Player/ScreenManager.h"

// For code that runs in a child process (the teardown cannot be undone in the test process):
// ends the child with exit code 2 and the line of the first broken expectation.
#define CHILD_EXPECT(condition) \
    do \
    { \
        if (!(condition)) \
        { \
            std::fprintf(stderr, "failed at line %d: %s\n", __LINE__, #condition); \
            std::_Exit(2); \
        } \
    } while (0)

namespace PlayerTests
{
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

// The real time the time manager reads, moved by the tests.
inline double& ClockSeconds()
{
    static double s_Seconds = 0.0;
    return s_Seconds;
}
inline double ReadClock() { return ClockSeconds(); }

// A null device that records its frame ends and presentations in the trace.
class TracingGfxDevice : public NullGfxDevice
{
public:
    void PresentBackBuffer() override { Trace().push_back("present"); }
    void SetStereoTarget(int eye) override { Trace().push_back("eye " + std::to_string(eye)); }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override { return false; }
    bool valid = true;
};

// The managers the frame and the pause handling read, in the manager context for one test, and
// the player's process-wide state put back afterwards.
class PlayerWorld
{
public:
    PlayerWorld()
    {
        RegisterPlayerCoreClasses();
        MessageTests::EnsureClassesRegistered();
        InitializeManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            m_Saved[slot] = GetManagerPtrFromContext(slot);
            SetManagerPtrInContext(slot, nullptr);
        }
        ClockSeconds() = 100.0;
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        time->SetClock(&ReadClock);
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        buildSettings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
        buildSettings->m_Version = "5.0.0f4";
        buildSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        settings = static_cast<PlayerSettings*>(Object::Produce(ClassID(PlayerSettings)));
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);

        Trace().clear();
        m_SavedCallbacks = gPlayerLoopCallbacks;
        ResetPlayerLoopState();
        ResetPlayerPauseState();
        Kavri::IsWorldPlaying = true;
    }
    ~PlayerWorld()
    {
        if (IsGfxDevice())
            DestroyGfxDevice();
        gPlayerLoopCallbacks = m_SavedCallbacks;
        ResetPlayerLoopState();
        ResetPlayerPauseState();
        Kavri::IsWorldPlaying = true;
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, m_Saved[slot]);
        DestroySingleObject(settings);
        DestroySingleObject(buildSettings);
        DestroySingleObject(time);
    }
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    TracingGfxDevice& InstallDevice()
    {
        TracingGfxDevice* device = KAVRI_NEW_ALIGNED(TracingGfxDevice, kMemGfxDevice, 32)();
        SetGfxDevice(device);
        return *device;
    }

    // One frame, the clock moved on by seconds first.
    void Frame(double seconds, bool batchMode = false)
    {
        ClockSeconds() += seconds;
        PlayerLoop(batchMode);
    }

    TimeManager* time;
    BuildSettings* buildSettings;
    PlayerSettings* settings;

private:
    Object* m_Saved[ManagerContext::kManagerCount] = {};
    PlayerLoopCallbacks m_SavedCallbacks;
};

// A screen manager that records in the trace the frame's resolution step
// ("applyRequestedResolution") and what the pause and the quit path ask of the cursor ("cursor
// outside", "cursor lock 0", "cursor shown"), and answers the frame's questions as the test
// sets them.
class TracingScreenManager : public ScreenManager
{
public:
    ~TracingScreenManager() override { Trace().push_back("screen manager deleted"); }
    bool ApplyRequestedResolution() override
    {
        Trace().push_back("applyRequestedResolution");
        return resolutionChanges;
    }
    bool IsWindowVisible() const override { return windowVisible; }
    bool GetReportedFocus() const override { return reportedFocus; }
    bool IsStereoscopic3D() const override { return stereo; }
    void SetCursorInsideWindow(bool inside) override
    {
        Trace().push_back(inside ? "cursor inside" : "cursor outside");
        m_CursorInsideWindow = inside;
    }
    void UpdateCursorInsideWindow() override { Trace().push_back("updateCursorInsideWindow"); }
    void SetCursorLockMode(int mode) override { Trace().push_back("cursor lock " + std::to_string(mode)); }
    void SetShowCursor(bool show) override { Trace().push_back(show ? "cursor shown" : "cursor hidden"); }

    bool resolutionChanges = false; // ApplyRequestedResolution reports a change
    bool windowVisible = true;
    bool reportedFocus = true;
    bool stereo = false;
};

// The platform as far as the player's frame and teardown reach it: it makes the tracing screen
// manager and records its screenshot step ("captureScreenshots"), the cursors' destruction
// ("destroyCursors") and each question for the software cursor ("overlays").
class TracingPlatform : public PlatformServices
{
public:
    ScreenManager* CreateScreenManager() override { return new TracingScreenManager; }
    void CaptureScreenshotIfRequested() override { Trace().push_back("captureScreenshots"); }
    void DestroyCursors() override { Trace().push_back("destroyCursors"); }
    // Each drawing of what goes over the cameras asks for the software cursor ("overlays").
    bool GetSoftwareCursor(int&, float&, float&) override
    {
        Trace().push_back("overlays");
        return false;
    }
};

// For one test: the tracing platform installed and its screen manager taken the way engine
// initialisation takes it; both gone afterwards.
class TracingScreen
{
public:
    TracingScreen()
    {
        InstallPlatformServices(&m_Platform);
        CreateScreenManager();
    }
    ~TracingScreen()
    {
        DestroyScreenManager();
        InstallPlatformServices(nullptr);
    }
    TracingScreen(const TracingScreen&) = delete;
    TracingScreen& operator=(const TracingScreen&) = delete;

    TracingScreenManager& Screen() { return static_cast<TracingScreenManager&>(GetScreenManager()); }

private:
    TracingPlatform m_Platform;
};

// Active game objects with a transform, whose transforms record "OnApplicationPause",
// "OnApplicationFocus" and "OnApplicationQuit" in the trace ("pause true", "focus false",
// "quit"); destroyed with the scene. The message tables live as long as the scene.
class MessageScene
{
public:
    explicit MessageScene(int gameObjectCount = 1)
    {
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kPlayerPause, &Record, kBoolMessageParameter);
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kPlayerFocus, &Record, kBoolMessageParameter);
        Kavri::GameObject::RegisterMessageHandler(ClassID(Transform), kPlayerQuit, &Record, 0);
        m_Tables.Build();
        for (int i = 0; i < gameObjectCount; ++i)
        {
            Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
            gameObject->SetActiveBitInternal(true);
            Kavri::Component* transform = static_cast<Kavri::Component*>(Object::Produce(ClassID(Transform)));
            Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
            m_GameObjects.push_back(gameObject->GetInstanceID());
        }
    }
    ~MessageScene()
    {
        for (int id : m_GameObjects)
        {
            Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::IDToPointer(id));
            if (gameObject == nullptr)
                continue;
            while (gameObject->GetComponentCount() > 0)
            {
                Kavri::Component* component = gameObject->GetComponentPtrAtIndex(0);
                Kavri::GameObject::RemoveComponentFromGameObjectInternal(*component);
                DestroySingleObject(component);
            }
            DestroySingleObject(gameObject);
        }
        onQuit = nullptr;
        afterRecord = nullptr;
    }
    MessageScene(const MessageScene&) = delete;
    MessageScene& operator=(const MessageScene&) = delete;

    // Runs inside "OnApplicationQuit" (a script that cancels calls SetPlayerQuitRequested(false)).
    static inline void (*onQuit)() = nullptr;
    // Runs after each pause or focus entry, with the entry.
    static inline void (*afterRecord)(const std::string& entry) = nullptr;

private:
    static void Record(Object*, int messageID, MessageData& data)
    {
        if (messageID == kPlayerQuit.messageID)
        {
            Trace().push_back("quit");
            if (onQuit != nullptr)
                onQuit();
            return;
        }
        const char* name = messageID == kPlayerPause.messageID ? "pause " : "focus ";
        Trace().push_back(std::string(name) + (data.GetBool() ? "true" : "false"));
        if (afterRecord != nullptr)
            afterRecord(Trace().back());
    }

    MessageTests::ScopedMessageTables m_Tables;
    std::vector<int> m_GameObjects;
};
} // namespace PlayerTests
