/*
 * Checks how object pointers that store an instance ID turn into live objects, and when that makes
 * the persistent manager load something. The fixture installs hooks that forward to a fake
 * manager, which logs the IDs it is asked for, so a test can assert both the resulting object and
 * the requests made on the way. The hooks reach the fake through a file-level pointer, so it must
 * be set while they are installed.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Tests/StandInClasses/StandInClasses.h"

// The texture stand-ins serve as plain asset classes here.
using TestStandIns::Texture2D;

using namespace ObjectModelTests;

namespace
{
// A stand-in persistent manager: objects of "files" are IDs 500000 and up; it produces the
// object on a read and records every call.
struct FakePersistentManager
{
    std::vector<int> reads;
    std::vector<int> activationLookups;
    std::vector<int> threadSafeFinds;
    Object* completed = nullptr; // what the activation map holds
};
// The hook lambdas capture nothing, so they find the running test's manager here.
FakePersistentManager* s_FakeManager = nullptr;

class PPtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        s_FakeManager = &m_Manager;
        PersistentObjectHooks hooks = {};
        hooks.readObject = [](int instanceID) -> Object* {
            s_FakeManager->reads.push_back(instanceID);
            // The object is produced under the requested ID, so a later lookup of that ID finds it
            // without a second read.
            return instanceID >= 500000 ? Object::Produce(ClassID(Texture2D), instanceID) : nullptr;
        };
        hooks.findCompletedInActivationMap = [](int instanceID) -> Object* {
            s_FakeManager->activationLookups.push_back(instanceID);
            // The ID has to match too: with 500006 held, a request for 500008 still gives null.
            return s_FakeManager->completed != nullptr && s_FakeManager->completed->GetInstanceID() == instanceID
                       ? s_FakeManager->completed
                       : nullptr;
        };
        hooks.findObjectThreadSafe = [](int instanceID) -> Object* {
            s_FakeManager->threadSafeFinds.push_back(instanceID);
            return Object::IDToPointerThreadSafe(instanceID);
        };
        SetPersistentObjectHooks(&hooks);
    }
    void TearDown() override
    {
        // The hooks go before the pointer is cleared, because each of them dereferences it.
        SetPersistentObjectHooks(nullptr);
        s_FakeManager = nullptr;
    }

    FakePersistentManager m_Manager;
};

TEST_F(PPtrTest, ANullPointerDereferencesToNullWithoutAskingThePersistentManager)
{
    PPtr<Texture2D> null;
    EXPECT_EQ(0, null.GetInstanceID());
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(null));
    EXPECT_EQ(nullptr, PPtr<Texture2D>(static_cast<Texture2D*>(nullptr)).operator->());
    EXPECT_TRUE(m_Manager.reads.empty());
}

TEST_F(PPtrTest, APointerToARunTimeObjectFollowsItUntilItIsDestroyed)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    const PPtr<Texture2D> pointer(texture);
    const PPtr<Object> asObject = pointer; // a pointer to a derived class converts to its base
    EXPECT_EQ(texture->GetInstanceID(), pointer.GetInstanceID());
    EXPECT_EQ(texture, static_cast<Texture2D*>(pointer));
    EXPECT_EQ(texture, &*pointer);
    EXPECT_EQ(texture, static_cast<Object*>(asObject));
    EXPECT_TRUE(asObject == PPtr<Object>(texture->GetInstanceID()));

    // The pointers keep the ID, not the address, so after this they look it up, find nothing and
    // give null, while the raw texture pointer dangles.
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(pointer));
    EXPECT_EQ(nullptr, static_cast<Object*>(asObject));
    // Negative IDs are never loaded.
    EXPECT_TRUE(m_Manager.reads.empty());
}

TEST_F(PPtrTest, AnObjectOfAFileIsLoadedOnTheFirstDereferenceOnly)
{
    PPtr<Texture2D> pointer(500002);
    // GetIfLoaded looks in memory alone: the single read logged below comes from the conversion
    // that follows.
    EXPECT_EQ(nullptr, pointer.GetIfLoaded());
    Texture2D* loaded = pointer;
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(500002, loaded->GetInstanceID());
    EXPECT_EQ(loaded, static_cast<Texture2D*>(pointer));
    EXPECT_EQ(std::vector<int>{500002}, m_Manager.reads);

    // An ID the file does not hold stays null.
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(PPtr<Texture2D>(4)));
    // The ID 4 is below 500000, so the read is attempted, logged and answered with null.
    EXPECT_EQ((std::vector<int>{500002, 4}), m_Manager.reads);
    DestroySingleObject(loaded);
}

TEST_F(PPtrTest, WithoutAPersistentManagerObjectsNotInMemoryAreNull)
{
    SetPersistentObjectHooks(nullptr);
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(500004));
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>(500004)));
    EXPECT_TRUE(m_Manager.reads.empty());
}

TEST_F(PPtrTest, LoadingThreadLookupsNeverStartALoad)
{
    ScopedObject<TestStandIns::Mesh> live;
    // Produced as if on the loading thread, so the object is reachable through the activation map
    // but not yet through the ordinary ID lookup.
    Object* readNotIntegrated = Object::Produce(ClassID(Mesh), 500006, kMemBaseObject, kCreationFromLoadingThread);
    m_Manager.completed = readNotIntegrated;

    EXPECT_EQ(live.Get(), InstanceIDToObjectPartiallyLoadedThreadSafe(live.GetInstanceID(), true));
    EXPECT_EQ(readNotIntegrated, InstanceIDToObjectPartiallyLoadedThreadSafe(500006, true));
    EXPECT_EQ(nullptr, InstanceIDToObjectPartiallyLoadedThreadSafe(500008, true));
    EXPECT_EQ(nullptr, InstanceIDToObjectPartiallyLoadedThreadSafe(0, true));
    EXPECT_TRUE(m_Manager.reads.empty());
    // The live object was found before the activation map was asked, and ID 0 was turned away
    // early, so two of the four lookups appear here.
    EXPECT_EQ((std::vector<int>{500006, 500008}), m_Manager.activationLookups);

    // Threaded resolution goes through the persistent manager's thread-safe find; without the
    // flag it is an ordinary dereference.
    EXPECT_EQ(live.Get(), ResolveInstanceID(live.GetInstanceID(), true));
    EXPECT_EQ(std::vector<int>{live.GetInstanceID()}, m_Manager.threadSafeFinds);
    EXPECT_EQ(live.Get(), ResolveInstanceID(live.GetInstanceID(), false));
    EXPECT_EQ(nullptr, ResolveInstanceID(0, true));
    // Still one entry: neither the unflagged call nor ID 0 reached the thread-safe find.
    EXPECT_EQ(1u, m_Manager.threadSafeFinds.size());

    DetachObjectBeforeDelete(readNotIntegrated);
    DeleteDetachedObject(readNotIntegrated);
}

TEST_F(PPtrTest, AnImmediatePointerHoldsTheObjectItself)
{
    ScopedObject<Texture2D> texture;
    ImmediatePtr<Texture2D> pointer;
    EXPECT_EQ(0, pointer.GetInstanceID());
    EXPECT_EQ(nullptr, pointer.GetTarget());

    pointer.SetInstanceID(texture.GetInstanceID());
    EXPECT_EQ(texture.Get(), pointer.GetTarget());
    EXPECT_EQ(texture.GetInstanceID(), pointer.GetInstanceID());
    pointer.SetInstanceID(0);
    EXPECT_EQ(nullptr, static_cast<Texture2D*>(pointer));
    // Both pointer kinds report the same PPtr type name, so the name does not tell them apart.
    EXPECT_STREQ("PPtr<Texture2D>", ImmediatePtr<Texture2D>::GetTypeString());
    EXPECT_STREQ("PPtr<Mesh>", PPtr<TestStandIns::Mesh>::GetTypeString());
}
} // namespace
