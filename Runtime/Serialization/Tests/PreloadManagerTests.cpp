// The preload manager's thread and integration: priorities, budgets, scene activation, the
// loading thread waiting for an integration, completion callbacks and cancellation. The
// operations here are test doubles that record what happens to them; tests wait on operation
// states, never on time.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Serialization/Preload/IntegrationQueue.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

namespace
{
// The order in which the loading thread performed operations, shared by the operations of a test.
struct PerformLog
{
    std::mutex mutex;
    std::vector<int> order;

    void Add(int id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(id);
    }
    std::vector<int> Get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return order;
    }
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(int id, PerformLog& log) : m_ID(id), m_Log(log) {}

    void Perform() override
    {
        m_Log.Add(m_ID);
        SetProgress(0.9f);
        m_Performed.store(true);
    }
    bool IntegrateMainThread(int budgetMilliseconds) override
    {
        m_LastBudget = budgetMilliseconds;
        return true;
    }
    void IntegrationComplete() override
    {
        ++m_CompleteCount;
        if (m_OnComplete)
            m_OnComplete();
        SetProgress(1.0f);
    }
    bool GetAllowSceneActivation() const override { return m_AllowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowActivation.store(allow); }
    bool MustCompleteNextFrame() const override { return m_MustComplete; }
    bool LoadingThreadMayContinue() const override { return m_MayContinue; }

    bool WasPerformed() const { return m_Performed.load(); }

    int m_ID;
    PerformLog& m_Log;
    int m_LastBudget = -1;
    int m_CompleteCount = 0;
    bool m_MustComplete = false;
    bool m_MayContinue = true;
    std::atomic<bool> m_AllowActivation{true};
    std::atomic<bool> m_Performed{false};
    std::function<void()> m_OnComplete;

protected:
    ~RecordingOperation() override {}
};

// Runs integration steps until the condition holds. The bound only turns a broken manager into a
// failure instead of a hang.
template<class Condition> bool StepUntil(PreloadManager& manager, Condition condition)
{
    for (int i = 0; i < 200000; ++i)
    {
        if (condition())
            return true;
        manager.RunIntegrationStep(false);
        Thread::Sleep(0);
    }
    return condition();
}

class PreloadManagerTest : public testing::Test
{
protected:
    RecordingOperation* Make(int id, int priority = 0)
    {
        RecordingOperation* operation = new RecordingOperation(id, m_Log);
        operation->SetPriority(priority);
        m_Operations.push_back(operation);
        return operation;
    }
    void TearDown() override
    {
        m_Manager.Stop();
        for (RecordingOperation* operation : m_Operations)
            operation->Release();
    }

    PreloadManager m_Manager;
    PerformLog m_Log;
    std::vector<RecordingOperation*> m_Operations;
};
} // namespace

TEST(PreloadManagerBudget, FollowsTheLoadingThreadPriority)
{
    const struct
    {
        int priority;
        int budget;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {-1, 4}, {7, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.budget, GetIntegrationBudgetMilliseconds(c.priority)) << "priority " << c.priority;
}

TEST_F(PreloadManagerTest, IntegratesWithTheBudgetOfTheCurrentPriority)
{
    EXPECT_EQ(kBelowNormalPriority, m_Manager.GetThreadPriority());
    for (int priority : {2, 4, 3})
    {
        m_Manager.SetThreadPriority(priority);
        RecordingOperation* operation = Make(priority);
        m_Manager.AddToQueue(operation);
        ASSERT_TRUE(StepUntil(m_Manager, [&] { return operation->IsDone(); }));
        EXPECT_EQ(GetIntegrationBudgetMilliseconds(priority), operation->m_LastBudget) << "priority " << priority;
    }
}

TEST_F(PreloadManagerTest, PerformsHighestPriorityFirstAndEqualPrioritiesInQueueOrder)
{
    m_Manager.AddToQueue(Make(1, 0));
    m_Manager.AddToQueue(Make(2, 5));
    m_Manager.AddToQueue(Make(3, 0));
    m_Manager.AddToQueue(Make(4, 5));
    m_Manager.CompleteAllOperations();

    EXPECT_EQ((std::vector<int>{2, 4, 1, 3}), m_Log.Get());
    for (RecordingOperation* operation : m_Operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1, operation->m_CompleteCount);
        EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
        // Only the test's reference is left.
        EXPECT_EQ(1, operation->GetRefCount());
    }
    EXPECT_EQ(0u, m_Manager.GetQueuedCount());
    EXPECT_EQ(0u, m_Manager.GetIntegratingCount());
    // CompleteAllOperations raises the priority only while it runs.
    EXPECT_EQ(kBelowNormalPriority, m_Manager.GetThreadPriority());
}

TEST_F(PreloadManagerTest, OperationWithoutSceneActivationHoldsBackLaterOnesUntilAllowed)
{
    RecordingOperation* first = Make(1);
    RecordingOperation* second = Make(2);
    first->SetAllowSceneActivation(false);
    m_Manager.AddToQueue(first);
    m_Manager.AddToQueue(second);

    ASSERT_TRUE(StepUntil(m_Manager, [&] { return second->GetState() == PreloadManagerOperation::kThreadedPartDone; }));
    for (int i = 0; i < 5; ++i)
        m_Manager.RunIntegrationStep(false);
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    EXPECT_FLOAT_EQ(0.9f, first->GetProgress());
    EXPECT_EQ(2u, m_Manager.GetIntegratingCount());

    first->SetAllowSceneActivation(true);
    m_Manager.RunIntegrationStep(false);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    m_Manager.RunIntegrationStep(false);
    EXPECT_TRUE(second->IsDone());
}

TEST_F(PreloadManagerTest, StopRetiresOperationsWithoutSceneActivation)
{
    RecordingOperation* operation = Make(1);
    operation->SetAllowSceneActivation(false);
    m_Manager.AddToQueue(operation);
    ASSERT_TRUE(
        StepUntil(m_Manager, [&] { return operation->GetState() == PreloadManagerOperation::kThreadedPartDone; }));
    EXPECT_FALSE(operation->IsDone());

    m_Manager.Stop();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, operation->m_CompleteCount);
    EXPECT_FALSE(m_Manager.IsThreadRunning());
}

TEST_F(PreloadManagerTest, LoadingThreadWaitsWhileAnOperationThatForbidsItIsIntegrated)
{
    RecordingOperation* collection = Make(1);
    RecordingOperation* next = Make(2);
    collection->m_MayContinue = false;
    bool nextPerformedDuringCollection = true;
    collection->m_OnComplete = [&] { nextPerformedDuringCollection = next->WasPerformed(); };
    m_Manager.AddToQueue(collection);
    m_Manager.AddToQueue(next);

    m_Manager.CompleteAllOperations();
    EXPECT_FALSE(nextPerformedDuringCollection);
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ((std::vector<int>{1, 2}), m_Log.Get());
}

TEST_F(PreloadManagerTest, UpdatePreloadingCompletesEverythingWhenAnOperationMustFinishNextFrame)
{
    RecordingOperation* normal = Make(1);
    RecordingOperation* urgent = Make(2);
    urgent->m_MustComplete = true;
    m_Manager.AddToQueue(normal);
    m_Manager.AddToQueue(urgent);

    m_Manager.UpdatePreloading();
    EXPECT_TRUE(normal->IsDone());
    EXPECT_TRUE(urgent->IsDone());
}

TEST_F(PreloadManagerTest, CompletionCallbacksRunOnceAndStopCancelsQueuedOperations)
{
    struct Counts
    {
        int object = 0;
        int userData = 0;
    };
    Counts done, cancelled;
    auto objectCallback = [](AsyncOperation&, void* counts) { static_cast<Counts*>(counts)->object++; };
    auto userDataCallback = [](void* counts) { static_cast<Counts*>(counts)->userData++; };

    RecordingOperation* finished = Make(1);
    finished->SetObjectCallback(objectCallback, &done);
    finished->SetUserDataCallback(userDataCallback, &done);
    m_Manager.AddToQueue(finished);
    m_Manager.CompleteAllOperations();
    EXPECT_EQ(1, done.object);
    EXPECT_EQ(1, done.userData);
    finished->InvokeObjectCallbackOnce();
    EXPECT_EQ(1, done.object);

    // Queued while the thread is stopped (it starts only on the next integration step), so the
    // thread never takes it: Stop runs only the user-data callback and drops the reference.
    m_Manager.Stop();
    EXPECT_FALSE(m_Manager.IsThreadRunning());
    RecordingOperation* queued = Make(2);
    queued->SetObjectCallback(objectCallback, &cancelled);
    queued->SetUserDataCallback(userDataCallback, &cancelled);
    m_Manager.AddToQueue(queued);
    EXPECT_EQ(2, queued->GetRefCount());
    m_Manager.Stop();
    EXPECT_EQ(0, cancelled.object);
    EXPECT_EQ(1, cancelled.userData);
    EXPECT_FALSE(queued->WasPerformed());
    EXPECT_EQ(1, queued->GetRefCount());
    EXPECT_EQ(0u, m_Manager.GetQueuedCount());

    // The thread starts again for new work after a stop.
    RecordingOperation* later = Make(3);
    m_Manager.AddToQueue(later);
    m_Manager.CompleteAllOperations();
    EXPECT_TRUE(later->IsDone());
}

TEST(PreloadIntegrationQueue, KeepsOrderAcrossBlocks)
{
    IntegrationQueue queue;
    int32_t id = 0;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Pop(id));
    for (int round = 0; round < 2; ++round)
    {
        for (int32_t i = 0; i < 1000; ++i)
            queue.Push(i * 2);
        EXPECT_FALSE(queue.IsEmpty());
        for (int32_t i = 0; i < 1000; ++i)
        {
            ASSERT_TRUE(queue.Pop(id));
            ASSERT_EQ(i * 2, id);
        }
        EXPECT_TRUE(queue.IsEmpty());
    }
    queue.Push(7);
    queue.Clear();
    EXPECT_FALSE(queue.Pop(id));
}

TEST(PreloadIntegrationQueue, OneProducerAndOneConsumerSeeEveryIDOnceInOrder)
{
    IntegrationQueue queue;
    const int32_t count = 100000;
    std::thread producer([&] {
        for (int32_t i = 1; i <= count; ++i)
            queue.Push(i);
    });
    int32_t expected = 1;
    bool inOrder = true;
    while (expected <= count && inOrder)
    {
        int32_t id;
        if (queue.Pop(id))
        {
            inOrder = id == expected;
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder) << "at " << expected - 1;
    EXPECT_TRUE(queue.IsEmpty());
}
