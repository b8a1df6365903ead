#pragma once
// Which SIMD instruction sets the processor offers, probed once (with CPUID and XGETBV) during
// static initialisation. The math library picks its SIMD paths from these; the player
// requires SSE2 at start-up; the hardware report lists them all.
#include <cstdint>

struct ProcessorFeatures
{
    uint8_t hasSSE;
    uint8_t hasSSE2;
    uint8_t hasSSE3;
    uint8_t hasSSSE3;
    uint8_t hasSSE41;
    uint8_t hasSSE42;
    uint8_t hasAVX;     // the processor has it and the operating system saves the wide registers
    uint8_t hasAVX2;    // only set when AVX is usable
    uint8_t hasAVX512F; // only set when AVX is usable
    uint8_t hasFMA;
    uint8_t hasF16C;
};

// The registers the probe reads. Leaf 7 and XCR0 are only read where the processor offers
// them; otherwise they are 0.
struct ProcessorIdentification
{
    uint32_t maximumLeaf; // EAX of leaf 0
    uint32_t leaf1Ecx;
    uint32_t leaf1Edx;
    uint32_t leaf7Ebx; // sub-leaf 0
    uint64_t xcr0;     // read with XGETBV when leaf 1 reports OSXSAVE
};

// The flags that a set of identification registers describes.
ProcessorFeatures DecodeProcessorFeatures(const ProcessorIdentification& registers);
// Reads the registers of the processor this runs on.
ProcessorIdentification ReadProcessorIdentification();
// Probes the processor (ReadProcessorIdentification, then DecodeProcessorFeatures).
ProcessorFeatures DetectCpuFeatures();

// The process-wide flags. Probed during static initialisation, or by the first caller should
// that come earlier (from another file's static initialiser).
const ProcessorFeatures& GetProcessorFeatures();

inline bool HasSSE() { return GetProcessorFeatures().hasSSE != 0; }
inline bool HasSSE2() { return GetProcessorFeatures().hasSSE2 != 0; }
