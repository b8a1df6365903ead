// The animator tests' compiled controller (two layers, two states, a transition each way, an
// entry selector, a float and a trigger) and avatar (a humanoid rig), each streamed in both byte
// orders behind the targets' mode byte (bit 0: swapped), written with the memory list as the
// targets read them.
#include "Tests/Fuzz/Seeds/AnimatorConstantSeeds.h"
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"

namespace
{
template<bool kSwap, class Constant> std::vector<uint8_t> ConstantSeed(Constant& constant, void* userData)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.SetUserData(userData);
    transfer.Transfer(constant, "Base");
    transfer.GetCachedWriter().FinishWriting();
    std::vector<uint8_t> input(1, kSwap ? 1 : 0);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

template<class Constant>
void EmitBothOrders(AnimatorConstantSeedEmitter emit, const char* target, Constant& constant, void* userData)
{
    const std::vector<uint8_t> little = ConstantSeed<false>(constant, userData);
    const std::vector<uint8_t> big = ConstantSeed<true>(constant, userData);
    emit(target, "test-little", little.data(), little.size());
    emit(target, "test-big", big.data(), big.size());
}
} // namespace

void WriteAnimatorConstantSeeds(AnimatorConstantSeedEmitter emit)
{
    AnimationMemoryList controllerMemory;
    ControllerConstant* controller = MakeTestController(controllerMemory);
    EmitBothOrders(emit, "ControllerConstantFuzzer", *controller, &controllerMemory);
    AnimationMemoryList avatarMemory;
    AvatarConstant* avatar = MakeTestAvatar(avatarMemory);
    EmitBothOrders(emit, "AvatarConstantFuzzer", *avatar, static_cast<BlobAllocator*>(&avatarMemory));
}
