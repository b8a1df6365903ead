// Destruction after a delay in game time, through the delayed calls.
#include <gtest/gtest.h>
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/DelayedCalls/Tests/DelayedCallTestSupport.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Tests/InstantiateTestSupport.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"

namespace
{
// Asks by ID, so the tests can check on an object without touching a reference that may already
// dangle.
bool IsStillAliveByID(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
} // namespace

TEST(DelayedDestruction, HappensWhenDueOrWhenTheManagerIsCleared)
{
    InstantiateTests::ScopedInstantiateEnvironment environment;
    ObjectModelTests::ScopedDelayedCalls managers;
    Kavri::GameObject& soon = InstantiateTests::MakeGameObject("Soon");
    Kavri::GameObject& later = InstantiateTests::MakeGameObject("Later");
    // The IDs are taken while both objects live, since the references may not be used after the
    // destruction.
    const int soonID = soon.GetInstanceID();
    const int laterID = later.GetInstanceID();
    DestroyObjectDelayed(&soon, 0.5F);
    DestroyObjectDelayed(&later, 100.0F);

    managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_TRUE(IsStillAliveByID(soonID));
    // Two frames of 0.3 bring the clock to 0.6, past the 0.5 of "Soon" and far short of the 100 of
    // "Later".
    managers.NextFrame(0.3);
    managers.NextFrame(0.3);
    managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_FALSE(IsStillAliveByID(soonID));
    EXPECT_TRUE(IsStillAliveByID(laterID));

    // "Later" is not due, but its call carries the on-clear bit, so clearing destroys it now.
    managers.Delayed().ClearAll();
    EXPECT_FALSE(IsStillAliveByID(laterID));
}

TEST(DelayedDestruction, IsRefusedWithAnErrorBeforeTheManagerExists)
{
    InstantiateTests::ScopedInstantiateEnvironment environment;
    Object* const saved = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
    // An empty slot stands for the time before the managers are loaded; the earlier occupant goes
    // back at the end.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    Kavri::GameObject& target = InstantiateTests::MakeGameObject("Target");
    ObjectModelTests::LogCapture log;
    DestroyObjectDelayed(&target, 1.0F);
    EXPECT_TRUE(log.Contains("Delayed destruction is not available before the delayed-call manager exists."));
    // The refused request scheduled nothing, so the object is still alive and the test destroys it
    // itself.
    DestroyObjectHighLevel(&target);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, saved);
}
