/*
 * Runs physics steps on the job queue with no workers and with two, then checks which kinds of kit
 * report get through to the log. The two tests share no state: the first creates and destroys its
 * own queue, the second calls the reporter directly without a fixture.
 */
#include <gtest/gtest.h>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace PhysicsTests;

// The step's tasks run as jobs of the engine's job queue; the main thread helps until the
// completion task has run, with workers or with none.
TEST(PhysicsStepThreads, StepsCompleteOnTheJobQueue)
{
    for (int workers : {0, 2})
    {
        CreateJobQueue(workers);
        {
            // The inner block destroys the fixture and its objects before DestroyJobQueue, so no
            // physics manager outlives the queue its steps run on.
            PhysicsFixture physics;
            physics.Make("Ground", Vector3f(0, 0, 0), {"BoxCollider"});
            Kavri::GameObject& box = physics.Make("Box", Vector3f(0, 3, 0), {"Rigidbody", "BoxCollider"});
            EXPECT_EQ(uint32_t(workers), GetPhysicsCpuDispatcher().getWorkerCount());
            physics.Step(100);
            EXPECT_NEAR(1.0f, PositionOf(box).y, 0.02f) << workers << " workers";
        }
        DestroyJobQueue();
    }
}

TEST(PhysicsStepThreads, KitReportsReachTheLogByKind)
{
    LogCapture log;
    PhysicsErrorReporter& reporter = GetPhysicsErrorReporter();
    // Neither warning kind may leave any text in the log.
    reporter.reportError(PhysicsKit::kErrorPerfWarning, "slow path", "Kit.cpp", 7);
    reporter.reportError(PhysicsKit::kErrorDebugWarning, "warned", "Kit.cpp", 8);
    EXPECT_TRUE(log.Text().empty());
    reporter.reportError(PhysicsKit::kErrorDebugInfo, "kit says hello", "Kit.cpp", 9);
    EXPECT_EQ(1, log.Count("kit says hello"));
    reporter.reportError(PhysicsKit::kErrorInvalidParameter, "bad parameter", "KitShape.cpp", 42);
    EXPECT_EQ(1, log.Count("bad parameter"));
}
