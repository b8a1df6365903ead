// Coroutines that yield an AsyncOperation resume when the native operation completes; isDone and
// progress report the native operation's state. The operations are real preload-queue
// operations that the test holds back until it lets them finish.
#include <atomic>
#include <gtest/gtest.h>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/ManagedAsyncOperation.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::atomic<bool> s_HeldOperationsMayFinish{false};

class HeldOperation : public PreloadManagerOperation
{
public:
    HeldOperation() { SetProgress(0.25f); }
    void Perform() override {}
    bool IntegrateMainThread(int /*budgetMilliseconds*/) override { return s_HeldOperationsMayFinish.load(); }
    void IntegrationComplete() override { SetProgress(1.0f); }
};

MonoObject* HeldOperations_Start()
{
    HeldOperation* operation = new HeldOperation();
    GetPreloadManager().AddToQueue(operation);
    return CreateManagedAsyncOperation(GetScriptingManager().GetCommonClasses().asyncOperation, operation);
}

class AsyncOperationBindings : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MonoApi::mono_add_internal_call("KavriBindingTests.HeldOperations::Start",
                                        reinterpret_cast<const void*>(&HeldOperations_Start));
    }

    void TearDown() override
    {
        s_HeldOperationsMayFinish = true;
        PreloadManager::Destroy();
        s_HeldOperationsMayFinish = false;
    }
};
} // namespace

TEST_F(AsyncOperationBindings, AYieldedOperationResumesItsCoroutineWhenItCompletes)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("first-waits second-waits stopped-waits|False:250",
              RunManaged("KavriBindingTests.AsyncOperationTests::Start"));
    EXPECT_EQ(1,
              log.Count("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                        "operation can only be yielded once."));
    // The second coroutine goes on at the end of the next frame without waiting; the first
    // still waits, however often the preload queue is served.
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ("|False:250", RunManaged("KavriBindingTests.AsyncOperationTests::NextFrame"));
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ("second-resumes:running|False:250", RunManaged("KavriBindingTests.AsyncOperationTests::NextFrame"));

    // Completion resumes the waiting coroutine at once; the stopped one stays stopped.
    s_HeldOperationsMayFinish = true;
    GetPreloadManager().CompleteAllOperations();
    EXPECT_EQ("first-resumes:done|True:1000 True:1000",
              RunManaged("KavriBindingTests.AsyncOperationTests::AfterCompletion"));
    EXPECT_FALSE(log.Contains("Coroutine continue failure")) << log.Text();
}

TEST_F(AsyncOperationBindings, AFinishedOrEmptyOperationResumesNextFrame)
{
    EXPECT_EQ("done-waits empty-waits", RunManaged("KavriBindingTests.AsyncOperationTests::DoneOrEmpty"));
    EXPECT_EQ("", RunManaged("KavriBindingTests.AsyncOperationTests::Journal"));
    EXPECT_EQ("done-resumes:done empty-resumes:GetRef",
              RunManaged("KavriBindingTests.AsyncOperationTests::DoneOrEmptyEnd"));
}
