/*
 * Turns the processor's identification registers into SIMD flags in two steps:
 * ReadProcessorIdentification collects raw registers, and DecodeProcessorFeatures, which touches
 * no hardware, maps their bits to flags. GetProcessorFeatures runs both once and keeps the result
 * for later callers. Each later leaf is read only after leaf 0 has shown that it exists, and the
 * decoder repeats that check.
 */
#include "Runtime/Foundation/Threads/ProcessorFeatures.h"
#include <cpuid.h>

namespace
{
enum
{
    // Leaf 1, EDX
    kEdxSSE = 1u << 25,
    kEdxSSE2 = 1u << 26,
    // Leaf 1, ECX
    kEcxSSE3 = 1u << 0,
    kEcxSSSE3 = 1u << 9,
    kEcxFMA = 1u << 12,
    kEcxSSE41 = 1u << 19,
    kEcxSSE42 = 1u << 20,
    kEcxOSXSAVE = 1u << 27,
    kEcxAVX = 1u << 28,
    kEcxF16C = 1u << 29,
    // Leaf 7, EBX
    kEbxAVX2 = 1u << 5,
    kEbxAVX512F = 1u << 16
};

// XCR0: the operating system saves the SSE (bit 1) and AVX (bit 2) register state.
const uint64_t kXcr0SSEAndAVXState = 0x6;

uint8_t Bit(uint32_t value, uint32_t mask) { return (value & mask) != 0 ? 1 : 0; }

uint64_t ReadXcr0()
{
    uint32_t low, high;
    // ECX = 0 selects XCR0, which comes back split: the high half in EDX, the low half in EAX.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}
}

ProcessorFeatures DecodeProcessorFeatures(const ProcessorIdentification& registers)
{
    ProcessorFeatures features = {};
    if (registers.maximumLeaf < 1)
        return features;

    features.hasSSE = Bit(registers.leaf1Edx, kEdxSSE);
    features.hasSSE2 = Bit(registers.leaf1Edx, kEdxSSE2);
    features.hasSSE3 = Bit(registers.leaf1Ecx, kEcxSSE3);
    features.hasSSSE3 = Bit(registers.leaf1Ecx, kEcxSSSE3);
    features.hasSSE41 = Bit(registers.leaf1Ecx, kEcxSSE41);
    features.hasSSE42 = Bit(registers.leaf1Ecx, kEcxSSE42);
    features.hasFMA = Bit(registers.leaf1Ecx, kEcxFMA);
    features.hasF16C = Bit(registers.leaf1Ecx, kEcxF16C);

    // AVX needs both halves of this test. An xcr0 of 0x7 masks to 0x6 and passes; 0x3 masks to
    // 0x2, so AVX stays off even if leaf 1 reports it.
    const bool avxReported = (registers.leaf1Ecx & (kEcxAVX | kEcxOSXSAVE)) == (kEcxAVX | kEcxOSXSAVE);
    const bool avxStateSaved = (registers.xcr0 & kXcr0SSEAndAVXState) == kXcr0SSEAndAVXState;
    features.hasAVX = avxReported && avxStateSaved ? 1 : 0;
    if (features.hasAVX && registers.maximumLeaf >= 7)
    {
        features.hasAVX2 = Bit(registers.leaf7Ebx, kEbxAVX2);
        features.hasAVX512F = Bit(registers.leaf7Ebx, kEbxAVX512F);
    }
    return features;
}

ProcessorIdentification ReadProcessorIdentification()
{
    ProcessorIdentification registers = {};
    uint32_t eax, ebx, ecx, edx;
    __cpuid(0, eax, ebx, ecx, edx);
    registers.maximumLeaf = eax;
    if (registers.maximumLeaf >= 1)
    {
        __cpuid(1, eax, ebx, ecx, edx);
        registers.leaf1Ecx = ecx;
        registers.leaf1Edx = edx;
        // XGETBV is an invalid instruction unless the operating system enabled it (OSXSAVE).
        if (ecx & kEcxOSXSAVE)
            registers.xcr0 = ReadXcr0();
    }
    if (registers.maximumLeaf >= 7)
    {
        // Leaf 7 has sub-leaves, so ECX must be set to 0 on input, which plain __cpuid does not
        // do.
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        registers.leaf7Ebx = ebx;
    }
    return registers;
}

ProcessorFeatures DetectCpuFeatures() { return DecodeProcessorFeatures(ReadProcessorIdentification()); }

const ProcessorFeatures& GetProcessorFeatures()
{
    // A function-local static is initialised on first use, so another file's static initialiser
    // can call this early and still get finished flags.
    static const ProcessorFeatures s_Features = DetectCpuFeatures();
    return s_Features;
}

// Probe during static initialisation, before the entry point, as the start-up check expects.
static const ProcessorFeatures& s_ProbeAtStartup = GetProcessorFeatures();
