/*
 * Tests intrusive reference counting across threads and the holder that manages it. Create returns
 * an object with one reference, AddRef and Release adjust the count, and the release that brings
 * it to zero destroys the object. The test types count their destructions in one shared counter,
 * so each test resets it first and then checks when, and how often, destruction took place.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Runtime/Foundation/Containers/ThreadSharedObject.h"

namespace
{
// Atomic because the destructor runs on whichever thread releases last.
std::atomic<int> s_Destroyed{0};

struct Counted : public ThreadSharedObject
{
    explicit Counted(MemLabelId label, int v = 0) : ThreadSharedObject(label), value(v) {}
    ~Counted() override { s_Destroyed.fetch_add(1); }
    int value;
};

// The shared base is not the first base, so its address differs from the allocation's.
struct Payload
{
    virtual ~Payload() {}
    char bytes[24] = {};
};
// Payload comes first and has a virtual table and 24 bytes, which places the ThreadSharedObject
// part at a nonzero offset inside the allocation.
struct SecondBase : public Payload, public ThreadSharedObject
{
    explicit SecondBase(MemLabelId label) : ThreadSharedObject(label) {}
    ~SecondBase() override { s_Destroyed.fetch_add(1); }
};
}

TEST(ThreadSharedObject, TheLastReleaseDestroysTheObjectOnce)
{
    s_Destroyed = 0;
    Counted* object = ThreadSharedObject::Create<Counted>(kMemDefault, 5);
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_EQ(kMemDefault, object->GetMemoryLabel());
    object->AddRef();
    object->Release();
    EXPECT_EQ(0, s_Destroyed.load());
    object->Release();
    EXPECT_EQ(1, s_Destroyed.load());

    // Freed from the start of its allocation, not from the base's address.
    SecondBase* second = ThreadSharedObject::Create<SecondBase>(kMemDefault);
    // Confirms that the two addresses differ; if they were equal, the release below would prove
    // nothing about the address being freed.
    ASSERT_NE(static_cast<void*>(second), static_cast<void*>(static_cast<ThreadSharedObject*>(second)));
    second->Release();
    EXPECT_EQ(2, s_Destroyed.load());
}

TEST(ThreadSharedObject, TwoThreadsReleasingTheirReferencesDestroyItExactlyOnce)
{
    s_Destroyed = 0;
    const int kRounds = 200;
    for (int round = 0; round < kRounds; ++round)
    {
        Counted* object = ThreadSharedObject::Create<Counted>(kMemDefault, round);
        object->AddRef(); // one reference per thread
        // Starting gate: both threads spin on it, so their releases fall close together instead of
        // the first finishing before the second begins.
        std::atomic<bool> go{false};
        auto release = [&] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            // If the count let one thread destroy the object early, this read in the other would
            // touch freed memory.
            const int seen = object->value; // both threads read the object before letting go
            EXPECT_GE(seen, 0);
            object->Release();
        };
        std::thread first(release), second(release);
        go.store(true, std::memory_order_release);
        // Both joins are needed before the round ends, since the lambda refers to the locals go
        // and object.
        first.join();
        second.join();
    }
    EXPECT_EQ(kRounds, s_Destroyed.load());
}

TEST(ThreadSharedObject, HolderReleasesItsReferenceAndClearsItself)
{
    s_Destroyed = 0;
    {
        // The holder takes over the reference from Create without adding one, which is why a
        // single copy brings the count to 2.
        ThreadSharedObjectPtr<Counted> holder(ThreadSharedObject::Create<Counted>(kMemDefault, 1));
        ThreadSharedObjectPtr<Counted> copy(holder);
        EXPECT_EQ(2, holder->GetRefCount());
        copy.Release();
        EXPECT_FALSE(copy);
        EXPECT_EQ(0, s_Destroyed.load());

        ThreadSharedObjectPtr<Counted> moved(std::move(holder));
        EXPECT_FALSE(holder);
        EXPECT_EQ(1, moved->value);
        // Reset drops the last reference to the first object, so one destruction is counted before
        // the new object is detached.
        moved.Reset(ThreadSharedObject::Create<Counted>(kMemDefault, 2));
        EXPECT_EQ(1, s_Destroyed.load());

        // Detach hands the reference to the caller without releasing it, so the count is still 1
        // and the explicit Release below is required.
        Counted* detached = moved.Detach();
        EXPECT_FALSE(moved);
        EXPECT_EQ(1, detached->GetRefCount());
        detached->Release();
        EXPECT_EQ(2, s_Destroyed.load());
    }
    // No holder owned anything at the end of the scope, so their destructors must not add to the
    // count.
    EXPECT_EQ(2, s_Destroyed.load());
}
