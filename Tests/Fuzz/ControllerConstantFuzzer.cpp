// One input is a stored controller constant: the first byte chooses the byte order, the rest is
// the streamed data. Whatever reads is checked the way a loading controller checks it; a graph
// that passes is written back and read again, and must pass again; it is then evaluated for a
// few frames with hostile times, parameters and weights, which must keep its times numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Tests/HostileEvaluation.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
template<bool kSwap>
void ReadConstant(const dynamic_array<uint8_t>& bytes, ControllerConstant& constant, AnimationMemoryList& memory)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.SetUserData(&memory);
    transfer.Transfer(constant, "Base");
    reader.EndReading();
}

dynamic_array<uint8_t> WriteConstant(ControllerConstant& constant, AnimationMemoryList& memory)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.SetUserData(&memory);
    transfer.Transfer(constant, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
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
    ControllerConstant constant;
    if (data[0] & 1)
        ReadConstant<true>(bytes, constant, memory);
    else
        ReadConstant<false>(bytes, constant, memory);
    if (!ControllerConstantIsValid(constant))
        return 0;
    const dynamic_array<uint8_t> written = WriteConstant(constant, memory);
    AnimationMemoryList again;
    ControllerConstant reread;
    ReadConstant<false>(written, reread, again);
    if (!ControllerConstantIsValid(reread))
        abort();
    const float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = {0.1f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -0.5f};
    if (!EvaluateWithHostileInputs(constant, hostile, 6, 12))
        abort();
    return 0;
}

KAVRI_FUZZ_TARGET(ControllerConstantFuzzer, InitializeTarget, TestOneInput);
