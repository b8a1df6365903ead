// The quit path: a script that cancels keeps the player running (and is asked again next time),
// a forced quit cannot be cancelled, what it asks of the screen, and the teardown leaves no
// object, manager or engine thread behind (the platform's cursors and screen manager included). The teardown cleans up
// every class, so those cases run in a child process.
#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdlib>
#include "External/Win32/MessageQueue.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"

using namespace PlayerTests;

namespace
{
int s_Cancels = 0;
void CancelQuit()
{
    if (s_Cancels > 0)
    {
        --s_Cancels;
        SetPlayerQuitRequested(false);
    }
}

int CountThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

int CountLiveObjects() { return Object::FindAllDerivedObjects(ClassID(Object), nullptr); }

// The world and the scene outlive the teardown on purpose: the teardown deletes what they hold.
void RunCancelledThenForcedQuit()
{
    const int threadsBefore = CountThreads();
    new PlayerWorld();
    new MessageScene(2);
    StartBatchDeleteThread();
    CreateJobQueue(2);
    SetFrameMayRun(true);
    MessageScene::onQuit = &CancelQuit;

    // A script cancels: the player runs on, nothing is torn down.
    s_Cancels = 1;
    CHILD_EXPECT(!RequestPlayerQuit(true));
    CHILD_EXPECT((Trace() == std::vector<std::string>{"quit", "quit"}));
    CHILD_EXPECT(GetPlayerPauseState() == kPlayerRunning);
    CHILD_EXPECT(GetFrameMayRun());
    CHILD_EXPECT(!IsPlayerQuitDone());
    CHILD_EXPECT(GetTimeManagerPtr() != nullptr);
    MSG message;
    CHILD_EXPECT(!PeekMessage(message, nullptr, 0, 0, PM_REMOVE));

    // The next request asks again; a script cancelling once more cannot stop the shutdown.
    Trace().clear();
    s_Cancels = 5;
    ShutdownPlayer();
    CHILD_EXPECT((Trace() == std::vector<std::string>{"quit", "quit"}));
    CHILD_EXPECT(IsPlayerQuitDone());
    CHILD_EXPECT(IsEngineShutDown());
    CHILD_EXPECT(!GetFrameMayRun());
    CHILD_EXPECT(GetPlayerSettingsPtr() == nullptr);
    CHILD_EXPECT(GetTimeManagerPtr() == nullptr);
    CHILD_EXPECT(CountLiveObjects() == 0);
    CHILD_EXPECT(CountThreads() == threadsBefore);
    // Done once: later requests answer at once.
    CHILD_EXPECT(RequestPlayerQuit(true));
    std::_Exit(0);
}

void RunGrantedQuit()
{
    new PlayerWorld();
    new MessageScene(1);
    new TracingScreen();
    SetFrameMayRun(true);
    CHILD_EXPECT(RequestPlayerQuit(true));
    // The scripts hear of the quit; the cursor is shown, leaves the window and is unlocked, the
    // focus goes (unlocking once more); the teardown destroys the cursors, then the screen manager.
    CHILD_EXPECT((Trace() == std::vector<std::string>{"quit", "cursor shown", "cursor outside", "cursor lock 0",
                                                      "cursor lock 0", "destroyCursors", "screen manager deleted"}));
    // The screen is answered by the base again.
    CHILD_EXPECT(dynamic_cast<TracingScreenManager*>(&GetScreenManager()) == nullptr);
    CHILD_EXPECT(IsPlayerQuitDone());
    CHILD_EXPECT(!GetFrameMayRun());
    CHILD_EXPECT(GetPlayerPauseState() == kPlayerPaused);
    MSG message;
    CHILD_EXPECT(PeekMessage(message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT);
    // The device outlives the quit path; ShutdownPlayer destroys it and runs no second quit.
    Trace().clear();
    ShutdownPlayer();
    CHILD_EXPECT(Trace().empty());
    CHILD_EXPECT(IsEngineShutDown());
    std::_Exit(0);
}

void RunTeardownOfSurvivors()
{
    new PlayerWorld();
    // A scene game object, one that survives scene changes, and a loose component.
    for (int survives = 0; survives < 2; ++survives)
    {
        Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        Kavri::Component* transform = static_cast<Kavri::Component*>(Object::Produce(ClassID(Transform)));
        Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
        if (survives != 0)
            gameObject->SetHideFlags(kDontSaveInEditor);
    }
    Object::Produce(ClassID(Transform));
    DestroyAllObjectsAtExit();
    CHILD_EXPECT(CountLiveObjects() == 0);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        CHILD_EXPECT(GetManagerPtrFromContext(slot) == nullptr);
    std::_Exit(0);
}

// A script's draws of the last frame leave intermediate renderers in the renderer scene, which
// lets go of them when the runtime is cleaned up: before the pools they were made in go.
void RunCleanupAfterIntermediateDraws()
{
    new PlayerWorld();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    for (int i = 0; i < 3; ++i)
        AddMeshIntermediateRendererUsingMeshBounds(Matrix4x4f::identity, mesh, PPtr<Kavri::Material>(), 0,
                                                   kShadowCastingOff, false, 0, nullptr);
    CleanupRuntime();
    std::_Exit(0);
}
} // namespace

TEST(EngineShutdown, AQuitCancelledByAScriptKeepsRunningAndShutdownForcesIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunCancelledThenForcedQuit(), ::testing::ExitedWithCode(0), "");
}

TEST(EngineShutdown, AGrantedQuitPostsQuitAndShutdownDoesNotAskAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunGrantedQuit(), ::testing::ExitedWithCode(0), "");
}

TEST(EngineShutdown, TheRuntimesCleanUpAfterIntermediateDrawsFreesEachRendererOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunCleanupAfterIntermediateDraws(), ::testing::ExitedWithCode(0), "");
}

TEST(EngineShutdown, DestroyingEverythingAtExitTakesSurvivorsAndEmptiesEveryManagerSlot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTeardownOfSurvivors(), ::testing::ExitedWithCode(0), "");
}
