// An object's serialized state in memory: writing, reading back and copying it between objects.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using namespace TransferTest;
using ObjectModelTests::RegisteredObject;

namespace
{
// A component with a few values of its own after the component's owner link. Its layout may
// carry one more field, as script components' layouts differ per object.
class CopyTestComponent : public Kavri::Component
{
public:
    // The class ID is a parameter so that one C++ class can pose as different object classes. The
    // cached ID is calculated in the body, once m_ClassID is set; while the base constructor runs,
    // this class's override cannot be reached.
    explicit CopyTestComponent(int classID = ClassID(Component), bool perObjectLayout = false)
        : Component(kMemBaseObject, kCreationDefault), m_ClassID(classID), m_PerObjectLayout(perObjectLayout)
    {
        CalculateCachedClassID();
    }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        transfer.Transfer(speed, "speed");
        transfer.Transfer(label, "label");
        transfer.Transfer(values, "values");
        // The flag itself is not stored. Writer and reader must have it set alike beforehand, or
        // the reader would expect a different number of bytes.
        if (hasExtraField)
            transfer.Transfer(extra, "extra");
    }

    using Component::VirtualRedirectTransfer;
    // The using-declaration above keeps the base's other overloads visible, which these overrides
    // would otherwise hide.
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    // Describes the fields under a type tree root. The extra field passes through the same
    // Transfer, so an object that has it gets a different tree.
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override
    {
        TransferObjectUnderTypeTreeRoot(*this, "CopyTestComponent", transfer);
    }
    // Records the call instead of passing it on to Component, so tests can see whether, how often
    // and in which mode an object was awakened.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        awakeMode = mode;
        ++awakeCount;
    }
    bool GetNeedsPerObjectTypeTree() const override { return m_PerObjectLayout; }

    float speed = 0;
    KavriStr label;
    std::vector<int32_t> values;
    bool hasExtraField = false;
    int32_t extra = 0;
    int awakeMode = -1;
    int awakeCount = 0;

protected:
    int GetClassIDVirtualInternal() const override { return m_ClassID; }

private:
    int m_ClassID;
    bool m_PerObjectLayout;
};

struct CopyFixture
{
    // Owner links resolve only to objects of a registered class, so the classes come first.
    bool initialized = (ObjectModelTests::EnsureObjectModelInitialized(), true);
    RegisteredObject<Kavri::GameObject> sourceOwner{kMemBaseObject, kCreationDefault};
    RegisteredObject<Kavri::GameObject> destinationOwner{kMemBaseObject, kCreationDefault};
    RegisteredObject<CopyTestComponent> source;
    RegisteredObject<CopyTestComponent> destination;

    CopyFixture()
    {
        // Each component gets an owner of its own, so a test can tell a kept owner link from a
        // copied one.
        source->SetGameObjectInternal(sourceOwner.get());
        destination->SetGameObjectInternal(destinationOwner.get());
        source->speed = 2.5f;
        source->label = "copied";
        source->values = {1, 2, 3};
    }
    // Runs before the members are destroyed, so neither component still points to a game object
    // when the objects go.
    ~CopyFixture()
    {
        source->SetGameObjectInternal(nullptr);
        destination->SetGameObjectInternal(nullptr);
    }
};
}

TEST(CopySerializedState, CopiesTheValuesKeepsTheOwnerLinkAndAwakesTheDestination)
{
    CopyFixture f;
    CopySerializedState(f.source.get(), f.destination.get());
    EXPECT_EQ(2.5f, f.destination->speed);
    EXPECT_EQ("copied", f.destination->label);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), f.destination->values);
    // The owner link is part of the serialized state, yet a copy must not move the destination to
    // the source's game object.
    EXPECT_EQ(f.destinationOwner.get(), f.destination->GetGameObjectPtr());
    EXPECT_EQ(f.sourceOwner.get(), f.source->GetGameObjectPtr());
    EXPECT_EQ(int(kCreatedFromCodeAwakeFromLoad), f.destination->awakeMode);
    EXPECT_EQ(1, f.destination->awakeCount);
    EXPECT_EQ(0, f.source->awakeCount);
}

TEST(CopySerializedState, StateWrittenWithoutCopyValuesOnlyCarriesTheOwnerLink)
{
    CopyFixture f;
    dynamic_array<uint8_t> state(kMemTempAlloc);
    WriteObjectToArray(f.source.get(), state);
    // 12 bytes of owner link, the float, the string (4 + 6 + 2 padding), the list (4 + 12).
    EXPECT_EQ(12u + 4u + 12u + 16u, state.size());
    // Unlike CopySerializedState, a plain read takes over the owner link, here replacing
    // destinationOwner, and does not awaken the object.
    ReadObjectFromArray(f.destination.get(), state);
    EXPECT_EQ(f.sourceOwner.get(), f.destination->GetGameObjectPtr());
    EXPECT_EQ("copied", f.destination->label);
    EXPECT_EQ(0, f.destination->awakeCount);

    WriteObjectToArray(f.source.get(), state, kCopyValuesOnly);
    // The 12 bytes of the owner link are gone: 44 - 12 = 32. The same array is reused, so the
    // second write must replace the first state and not append to it.
    EXPECT_EQ(4u + 12u + 16u, state.size());
}

TEST(CopySerializedState, ObjectsOfDifferentClassesOrLayoutsAreRefused)
{
    struct Case
    {
        const char* what;
        int destinationClassID;
        bool perObjectLayout;
        bool destinationHasExtraField;
        bool copied;
    };
    // All cases use the same C++ class. The first differs in class ID alone, the second in the
    // destination's extra field, and the third shows that per-object layouts are compared and not
    // refused outright.
    const Case cases[] = {
        {"different classes", ClassID(Behaviour), false, false, false},
        {"per-object layouts that differ", ClassID(Component), true, true, false},
        {"per-object layouts that agree", ClassID(Component), true, false, true},
    };
    for (const Case& c : cases)
    {
        RegisteredObject<CopyTestComponent> source(ClassID(Component), c.perObjectLayout);
        RegisteredObject<CopyTestComponent> destination(c.destinationClassID, c.perObjectLayout);
        // The destination's speed starts at 0, so a 7 there can only come from the copy.
        source->speed = 7;
        destination->hasExtraField = c.destinationHasExtraField;
        LogCapture log;
        CopySerializedState(source.get(), destination.get());
        EXPECT_EQ(c.copied ? 7.0f : 0.0f, destination->speed) << c.what;
        EXPECT_EQ(c.copied ? 1 : 0, destination->awakeCount) << c.what;
        // A refusal logs exactly once, and the checks above make sure that it neither writes a
        // value nor awakens the destination.
        EXPECT_EQ(c.copied ? 0 : 1, log.Count("Source and Destination Types do not match")) << c.what;
    }
}
