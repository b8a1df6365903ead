// One send period of 1,000 network views observing moving transforms in reliable delta mode, from
// the owner's packing to the receiving server's copies, against a plain loop moving the same
// transforms and writing and reading the same bits.
//
//  - NetworkSync/BM_ViewStates1000: per view, its owner's transform moves along x; the owner's
//    view packs the update (time stamp, message 127, its allocated view ID, the transform's ten
//    floats as delta against its last image: the moved one and nine change bits); the packet
//    goes to a server manager's dispatcher as the kit would hand it over, which reads the header,
//    finds the view among the 1,000 it holds, checks that the sender owns it and unpacks the
//    state into the server's copy. No socket carries the bytes: what is timed is the
//    serialization and the dispatch, the cost that 1,000 transforms at 15 sends a second
//    spend on the main thread of each peer.
//  - NetworkSync/BM_PlainLoop1000, the anchor: the same moves; per transform the same bytes
//    written with the kit's bit stream by hand (header, 16-bit view ID, change bits against a
//    kept array of the last floats), then read back by index into the copy's transform. The goal
//    is the views within 2x of the plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/NetKit/NetKitBitStream.h"
#include "External/NetKit/NetKitMessageIds.h"
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Player/PlayerCoreClasses.h"

namespace
{
const int kViews = 1000;
const int kBatchSize = 50;

Transform& TransformOf(Kavri::GameObject& object) { return *object.QueryComponent<Transform>(); }

// The owner's views (outside any manager) and the server's copies, one per allocated view ID of
// batches the server handed the sending player.
struct SyncScene
{
    NetworkManager* server = nullptr;
    NetKit::SystemAddress sender;
    std::vector<NetworkView*> owners;
    std::vector<std::vector<uint8_t>> images; // each owner's last sent image
    std::vector<NetworkView*> copies;
    NetKit::BitStream message;

    bool Build()
    {
        for (int i = 0; i < kViews; ++i)
        {
            Kavri::GameObject& object = CreateGameObject("Owner", "Transform", "NetworkView", nullptr);
            owners.push_back(object.QueryComponent<NetworkView>());
        }
        images.resize(kViews);
        server = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager)));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, server);
        if (server->InitializeServer(8, 0, false) != kConnectionOk)
            return false;
        sender.address = 0x7F000002; // 127.0.0.2, never contacted: only its packets are made here
        sender.port = 40000;
        const uint8_t join[] = {kMsgJoinRequest, 0, 0, 0, 1};
        Dispatch(join, sizeof(join));
        if (server->GetPlayers().size() != 1)
            return false;
        const int player = server->GetPlayers()[0].playerID;
        std::vector<uint32_t> numbers;
        for (int b = 0; b < kViews / kBatchSize; ++b)
        {
            const uint32_t batch = server->GetAllocator().AddBatchOwner(player);
            for (int n = 0; n < kBatchSize; ++n)
                numbers.push_back(batch * kBatchSize + uint32_t(n));
        }
        for (int i = 0; i < kViews; ++i)
        {
            owners[size_t(i)]->SetViewIDRaw(NetworkViewID::Allocated(numbers[size_t(i)]));
            Kavri::GameObject& object = CreateGameObject("Copy", "Transform", "NetworkView", nullptr);
            NetworkView& copy = *object.QueryComponent<NetworkView>();
            copy.SetObserved(object.QueryComponent<Transform>());
            copy.SetViewID(NetworkViewID::Allocated(numbers[size_t(i)]));
            copies.push_back(&copy);
            owners[size_t(i)]->SetObserved(owners[size_t(i)]->GetGameObject().QueryComponent<Transform>());
            Send(size_t(i), kMsgStateUpdateInitial);
        }
        return true;
    }

    void Dispatch(const uint8_t* bytes, size_t size)
    {
        NetKit::Packet packet;
        packet.data = const_cast<uint8_t*>(bytes);
        packet.length = uint32_t(size);
        packet.systemAddress = sender;
        server->DispatchPacket(packet);
    }

    // Packs owner i's state as its view sends it in reliable delta mode and dispatches it.
    void Send(size_t i, uint8_t messageID)
    {
        std::vector<uint8_t>& image = images[i];
        std::vector<uint8_t> next(image.size(), 0);
        const std::vector<uint8_t> none;
        if (owners[i]->PackState(message, &next, messageID == kMsgStateUpdateInitial ? none : image, messageID))
            Dispatch(message.GetData(), message.GetNumberOfBytesUsed());
        image.swap(next);
    }

    void TearDown()
    {
        for (NetworkView* view : owners)
            DestroyObjectHighLevel(view->GetGameObjectPtr());
        for (NetworkView* view : copies)
            DestroyObjectHighLevel(view->GetGameObjectPtr());
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(server);
    }
};

void BM_ViewStates1000(benchmark::State& state)
{
    SyncScene scene;
    if (!scene.Build())
    {
        state.SkipWithError("the server did not start or the player did not join");
        scene.TearDown();
        return;
    }
    float x = 0;
    for (auto _ : state)
    {
        x += 0.01f;
        for (size_t i = 0; i < size_t(kViews); ++i)
        {
            TransformOf(scene.owners[i]->GetGameObject()).SetLocalPosition(Vector3f(x, 0, 0));
            scene.Send(i, kMsgStateUpdate);
        }
    }
    if (std::fabs(TransformOf(scene.copies.back()->GetGameObject()).GetLocalPosition().x - x) > 1e-5f)
        state.SkipWithError("the server's copies did not follow");
    state.SetItemsProcessed(int64_t(state.iterations()) * kViews);
    scene.TearDown();
}
BENCHMARK(BM_ViewStates1000)->Unit(benchmark::kMicrosecond);

// A transform's ten floats in the order the view packs them.
void Floats(Transform& transform, float out[10])
{
    const Vector3f position = transform.GetLocalPosition();
    const Quaternionf rotation = transform.GetLocalRotation();
    const Vector3f scale = transform.GetLocalScale();
    const float values[10] = {position.x, position.y, position.z, rotation.x, rotation.y,
                              rotation.z, rotation.w, scale.x,    scale.y,    scale.z};
    std::memcpy(out, values, sizeof(values));
}

void BM_PlainLoop1000(benchmark::State& state)
{
    std::vector<Kavri::GameObject*> owners, copies;
    for (int i = 0; i < kViews; ++i)
    {
        owners.push_back(&CreateGameObject("Owner", "Transform", nullptr));
        copies.push_back(&CreateGameObject("Copy", "Transform", nullptr));
    }
    std::vector<float> sent(size_t(kViews) * 10, 0.0f), received(size_t(kViews) * 10, 0.0f);
    NetKit::BitStream message;
    const uint32_t firstNumber = 150;
    float x = 0;
    for (auto _ : state)
    {
        x += 0.01f;
        for (size_t i = 0; i < size_t(kViews); ++i)
        {
            Transform& owner = TransformOf(*owners[i]);
            owner.SetLocalPosition(Vector3f(x, 0, 0));
            float values[10];
            Floats(owner, values);
            message.Reset();
            message.WriteUInt8(NetKit::kIdTimestamp);
            message.WriteInt64(NetKit::GetTime());
            message.WriteUInt8(kMsgStateUpdate);
            const uint16_t id = uint16_t(0x4000u | (firstNumber + uint32_t(i))); // 0, 1, 14-bit number
            message.WriteUInt16(id);
            float* last = &sent[i * 10];
            for (int v = 0; v < 10; ++v)
            {
                const bool changed = std::fabs(values[v] - last[v]) > 1e-5f;
                message.WriteBit(changed);
                if (changed)
                {
                    message.WriteFloat(values[v]);
                    last[v] = values[v];
                }
            }

            NetKit::BitStream in(message.GetData(), message.GetNumberOfBytesUsed());
            uint8_t header = 0, messageID = 0;
            int64_t time = 0;
            uint16_t readID = 0;
            in.ReadUInt8(header);
            in.ReadInt64(time);
            in.ReadUInt8(messageID);
            in.ReadUInt16(readID);
            const size_t index = size_t((readID & 0x3FFFu) - firstNumber);
            float* copy = &received[index * 10];
            for (int v = 0; v < 10; ++v)
            {
                bool changed = false;
                in.ReadBit(changed);
                if (changed)
                    in.ReadFloat(copy[v]);
            }
            TransformOf(*copies[index])
                .SetLocalTRS(Vector3f(copy[0], copy[1], copy[2]), Quaternionf(copy[3], copy[4], copy[5], copy[6]),
                             Vector3f(copy[7], copy[8], copy[9]));
        }
    }
    benchmark::DoNotOptimize(received.data());
    state.SetItemsProcessed(int64_t(state.iterations()) * kViews);
    for (Kavri::GameObject* object : owners)
        DestroyObjectHighLevel(object);
    for (Kavri::GameObject* object : copies)
        DestroyObjectHighLevel(object);
}
BENCHMARK(BM_PlainLoop1000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterPlayerCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeClass();
    Behaviour::InitializeClass();

    const int result = RunSelectedBenchmarks(argc, argv);

    Behaviour::CleanupClass();
    Kavri::GameObject::CleanupClass();
    RunStaticCleanups();
    return result;
}
