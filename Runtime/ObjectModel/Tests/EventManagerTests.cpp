/*
 * Checks an object's event subscriptions by letting callbacks append what they receive to one
 * shared list, which the tests compare whole with the expected sequence. A subscription is a
 * function paired with a user data pointer, so one function can be subscribed several times under
 * different addresses. Invocation runs from the newest subscription to the oldest, and the same
 * order holds when the object is destroyed.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/ObjectModel/Events/EventManager.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Tests/StandInClasses/StandInClasses.h"

// The texture stand-ins serve as plain asset classes here.
using TestStandIns::Texture2D;

using namespace ObjectModelTests;

namespace
{
struct Call
{
    void* userData;
    Object* sender;
    int code;
    bool operator==(const Call& o) const { return userData == o.userData && sender == o.sender && code == o.code; }
};

std::vector<Call>& Calls()
{
    // Callbacks are plain functions without state of their own, so they and the tests meet in this
    // one list, which SetUp empties before each test.
    static std::vector<Call> s_Calls;
    return s_Calls;
}

void Record(void* userData, Object* sender, int code) { Calls().push_back({userData, sender, code}); }

void RecordAndRemoveSelf(void* userData, Object* sender, int code)
{
    Calls().push_back({userData, sender, code});
    // Removal matches on function and user data together, so the pair must be passed exactly as it
    // was subscribed. This runs while the event is still being invoked.
    sender->RemoveEvent(&RecordAndRemoveSelf, userData);
}

class ObjectEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        Calls().clear();
    }

    int a = 0, b = 0, c = 0; // their addresses are the user data
};

TEST_F(ObjectEvents, TheSharedPoolHandsOutOneNodePerBlock)
{
    MemoryPool* pool = GetEventManagerPool();
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(sizeof(EventEntry), pool->GetBlockSize());
    EXPECT_EQ(4096u, pool->GetBubbleSize());
    EXPECT_EQ(kMemPoolAlloc, pool->GetMemoryLabel());
}

TEST_F(ObjectEvents, InvokingCallsTheMostRecentSubscriptionFirst)
{
    ScopedObject<Texture2D> object;
    EXPECT_FALSE(object->HasAnyEvent());
    object->AddEvent(&Record, &a);
    object->AddEvent(&Record, &b);
    EXPECT_TRUE(object->HasEvent(&Record, &a));
    EXPECT_FALSE(object->HasEvent(&Record, &c));
    EXPECT_FALSE(object->HasEvent(&RecordAndRemoveSelf, &a));

    object->InvokeEvent(kBecameVisibleEvent);
    // b was subscribed after a, so it is called first. The third field is the event's number, 0
    // for kBecameVisibleEvent.
    const std::vector<Call> expected = {{&b, object.Get(), 0}, {&a, object.Get(), 0}};
    EXPECT_EQ(expected, Calls());
    // An object destroyed with subscribers calls them once more, so the pairs are taken off first.
    object->RemoveEvent(&Record, &a);
    object->RemoveEvent(&Record, &b);
}

TEST_F(ObjectEvents, RemovingAPairAddedTwiceRemovesOnlyTheMostRecentNode)
{
    ScopedObject<Texture2D> object;
    object->AddEvent(&Record, &a);
    object->AddEvent(&Record, &b);
    object->AddEvent(&Record, &a);
    // From newest to oldest the list is a, b, a. Taking off the newest a leaves b, a; taking off
    // the oldest would leave a, b, which the expected order would expose.
    object->RemoveEvent(&Record, &a);
    object->RemoveEvent(&Record, &c); // no match: nothing happens

    object->InvokeEvent(kBecameInvisibleEvent);
    const std::vector<Call> expected = {{&b, object.Get(), 1}, {&a, object.Get(), 1}};
    EXPECT_EQ(expected, Calls());
    object->RemoveEvent(&Record, &a);
    object->RemoveEvent(&Record, &b);
    EXPECT_FALSE(object->HasAnyEvent());
}

TEST_F(ObjectEvents, ACallbackMayRemoveItselfDuringInvocation)
{
    ScopedObject<Texture2D> object;
    object->AddEvent(&Record, &a);
    object->AddEvent(&RecordAndRemoveSelf, &b);
    object->AddEvent(&Record, &c);

    object->InvokeEvent(kAnimatorBindingsClearedEvent);
    // The first round calls c, b, a, and b drops out during it without a being missed. The second
    // round calls c, a, which makes five calls.
    object->InvokeEvent(kAnimatorBindingsClearedEvent);
    const std::vector<Call> expected = {{&c, object.Get(), 3},
                                        {&b, object.Get(), 3},
                                        {&a, object.Get(), 3},
                                        {&c, object.Get(), 3},
                                        {&a, object.Get(), 3}};
    EXPECT_EQ(expected, Calls());
    object->RemoveEvent(&Record, &a);
    object->RemoveEvent(&Record, &c);
}

TEST_F(ObjectEvents, DestructionTellsEverySubscriberOnceAndFreesTheList)
{
    Object* object = Object::Produce(ClassID(Texture2D));
    object->AddEvent(&Record, &a);
    object->AddEvent(&RecordAndRemoveSelf, &b);
    DestroySingleObject(object);
    // The object is gone by now, so its pointer is only compared as a value and not followed.
    const std::vector<Call> expected = {{&b, object, kWillDestroyEvent}, {&a, object, kWillDestroyEvent}};
    EXPECT_EQ(expected, Calls());

    // An object without subscribers is destroyed without any call.
    Calls().clear();
    DestroySingleObject(Object::Produce(ClassID(Texture2D)));
    EXPECT_TRUE(Calls().empty());
}
} // namespace
