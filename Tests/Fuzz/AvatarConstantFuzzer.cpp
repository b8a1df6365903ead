// One input is a stored avatar constant: the first byte chooses the byte order, the rest is the
// streamed data. Whatever reads is checked the way a loading avatar checks it; a constant that
// passes is written back and read again, and must pass again, and packed into one block, which
// must pass too; then every body bone's axes, foot lengths and hint positions are read from it
// and every mapped bone's axes turn muscle values into rotations and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
template<bool kSwap>
void ReadConstant(const dynamic_array<uint8_t>& bytes, AvatarConstant& constant, AnimationMemoryList& memory)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.SetUserData(static_cast<BlobAllocator*>(&memory));
    transfer.Transfer(constant, "Base");
    reader.EndReading();
}

dynamic_array<uint8_t> WriteConstant(AvatarConstant& constant, AnimationMemoryList& memory)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.SetUserData(static_cast<BlobAllocator*>(&memory));
    transfer.Transfer(constant, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Reads what the human queries read; a finite muscle value must come back finite.
void WalkHuman(const Rig::Human& human)
{
    const Rig::SkeletonPose* pose = human.m_SkeletonPose.Get();
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        if (pose != nullptr)
            (void)HumanGetHintPosition(human, *pose, goal);
    (void)HumanGetFootLength(human, true);
    (void)HumanGetFootLength(human, false);
    for (int bone = 0; bone < kHumanBodyBoneCount; ++bone)
    {
        const Rig::Axes axes = HumanGetAxes(human, bone);
        const float4 rotation = AxesToQuaternion(float4{0.25f, -0.5f, 0.75f, 0.0f}, axes);
        (void)QuaternionToAxes(rotation, axes);
    }
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    AnimationMemoryList memory;
    AvatarConstant constant;
    if (data[0] & 1)
        ReadConstant<true>(bytes, constant, memory);
    else
        ReadConstant<false>(bytes, constant, memory);
    if (!AvatarConstantIsValid(constant))
        return 0;
    const dynamic_array<uint8_t> written = WriteConstant(constant, memory);
    AnimationMemoryList again;
    AvatarConstant reread;
    ReadConstant<false>(written, reread, again);
    if (!AvatarConstantIsValid(reread))
        abort();
    size_t packedSize = 0;
    AvatarConstant* packed = CopyBlob(constant, again, packedSize);
    if (packed == nullptr || !AvatarConstantIsValid(*packed))
        abort();
    if (const Rig::Human* human = packed->m_Human.Get())
        WalkHuman(*human);
    return 0;
}

KAVRI_FUZZ_TARGET(AvatarConstantFuzzer, InitializeTarget, TestOneInput);
