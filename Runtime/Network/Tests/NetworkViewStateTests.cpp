// A view's state messages between an owner's view and a receiver's, each on a game object of its
// own observing its transform: initial states, delta updates, updates that change nothing, updates
// before any initial state, and an observed component no serializer handles.
#include "External/NetKit/NetKitBitStream.h"
#include "External/NetKit/NetKitMessageIds.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class NetworkViewState : public ::testing::Test
{
protected:
    void SetUp() override { NetworkTests::EnsureNetworkClassesRegistered(); }
    void TearDown() override
    {
        for (Kavri::GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
    }

    NetworkView& MakeView(int mode)
    {
        Kavri::GameObject& object = CreateGameObject("viewed", "Transform", "NetworkView", nullptr);
        m_Objects.push_back(&object);
        NetworkView& view = *object.QueryComponent<NetworkView>();
        view.SetObserved(object.QueryComponent<Transform>());
        view.SetStateSynchronization(mode);
        view.SetViewIDRaw(NetworkViewID::Scene(3, 0));
        return view;
    }

    // Packs the owner's state against the image kept here; false when nothing was to be sent.
    bool Pack(NetworkView& owner, uint8_t messageID)
    {
        std::vector<uint8_t> next(m_Image.size(), 0);
        bool delta = owner.GetStateSynchronization() == NetworkView::kReliableDeltaCompressed;
        bool written =
            owner.PackState(m_Message, delta ? &next : nullptr,
                            messageID == kMsgStateUpdateInitial ? std::vector<uint8_t>() : m_Image, messageID);
        if (delta)
            m_Image = next;
        return written;
    }

    // Hands the last packed message to the receiver as the state receiver does.
    void Deliver(NetworkView& receiver)
    {
        NetKit::BitStream in(m_Message.GetData(), m_Message.GetNumberOfBytesUsed());
        uint8_t id = 0;
        int64_t time = 0;
        NetworkViewID viewID;
        ASSERT_TRUE(in.ReadUInt8(id) && id == NetKit::kIdTimestamp && in.ReadInt64(time) && in.ReadUInt8(id));
        ASSERT_TRUE(viewID.Unpack(in));
        EXPECT_EQ(viewID, NetworkViewID::Scene(3, 0));
        NetworkMessageInfo info;
        receiver.UnpackState(in, info, id);
    }

    static Transform& TransformOf(NetworkView& view) { return *view.GetGameObject().QueryComponent<Transform>(); }

    std::vector<Kavri::GameObject*> m_Objects;
    NetKit::BitStream m_Message;
    std::vector<uint8_t> m_Image;
};
} // namespace

TEST_F(NetworkViewState, DeltaUpdatesCarryOnlyWhatChangedAndNothingWhenNothingDid)
{
    NetworkView& owner = MakeView(NetworkView::kReliableDeltaCompressed);
    NetworkView& receiver = MakeView(NetworkView::kReliableDeltaCompressed);
    TransformOf(owner).SetLocalPosition(Vector3f(1, 2, 3));

    ASSERT_TRUE(Pack(owner, kMsgStateUpdateInitial));
    Deliver(receiver);
    EXPECT_EQ(TransformOf(receiver).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(TransformOf(receiver).GetLocalScale(), Vector3f(1, 1, 1));

    EXPECT_FALSE(Pack(owner, kMsgStateUpdate)) << "an update with no change is not sent";
    TransformOf(owner).SetLocalPosition(Vector3f(4, 2, 3));
    ASSERT_TRUE(Pack(owner, kMsgStateUpdate));
    const uint32_t deltaBits = m_Message.GetNumberOfBitsUsed();
    Deliver(receiver);
    EXPECT_EQ(TransformOf(receiver).GetLocalPosition(), Vector3f(4, 2, 3));
    // Header (80 bits), view ID (16), x with its change bit (33) and nine more change bits.
    EXPECT_EQ(deltaBits, 80u + 16u + 33u + 9u);
}

TEST_F(NetworkViewState, AnUpdateBeforeAnyInitialStateIsIgnoredOnlyInDeltaMode)
{
    for (int mode : {NetworkView::kReliableDeltaCompressed, NetworkView::kUnreliable})
    {
        NetworkView& owner = MakeView(NetworkView::kUnreliable);
        NetworkView& receiver = MakeView(mode);
        TransformOf(owner).SetLocalPosition(Vector3f(7, 0, 0));
        KavriTestSupport::LogCapture log;
        ASSERT_TRUE(Pack(owner, kMsgStateUpdate));
        if (mode == NetworkView::kReliableDeltaCompressed)
        {
            // The receiver expects deltas; the owner's whole state must not be read as one.
            Deliver(receiver);
            EXPECT_EQ(TransformOf(receiver).GetLocalPosition(), Vector3f(0, 0, 0));
            EXPECT_TRUE(log.Contains("but no initial state has ever been sent. Ignoring message.")) << log.Text();
        }
        else
        {
            Deliver(receiver);
            EXPECT_EQ(TransformOf(receiver).GetLocalPosition(), Vector3f(7, 0, 0));
        }
    }
}

TEST_F(NetworkViewState, AnObservedComponentNoSerializerHandlesIsReported)
{
    NetworkView& owner = MakeView(NetworkView::kUnreliable);
    owner.SetObserved(&owner); // a network view has no state of its own to send
    KavriTestSupport::LogCapture log;
    EXPECT_FALSE(Pack(owner, kMsgStateUpdate));
    EXPECT_TRUE(log.Contains("is not supported. Pack the state manually from a script.")) << log.Text();

    NetworkView& receiver = MakeView(NetworkView::kUnreliable);
    receiver.SetObserved(nullptr);
    owner.SetObserved(owner.GetGameObject().QueryComponent<Transform>());
    ASSERT_TRUE(Pack(owner, kMsgStateUpdate));
    Deliver(receiver);
    EXPECT_TRUE(log.Contains("the observed object no longer exists")) << log.Text();
}

TEST_F(NetworkViewState, GroupsOutsideTheRangeAreRefused)
{
    NetworkView& view = MakeView(NetworkView::kUnreliable);
    view.SetGroup(5);
    KavriTestSupport::LogCapture log;
    for (unsigned group : {32u, 0xFFFFFFFFu})
        view.SetGroup(group);
    EXPECT_EQ(view.GetGroup(), 5);
    EXPECT_EQ(log.Count("Groups must be between 0 and 31."), 2);
}
