/*
 * Checks how raw processor identification registers become feature flags, then that the
 * process-wide flags agree with a fresh probe. The table feeds made-up registers to
 * DecodeProcessorFeatures, so its results do not depend on the machine running it. Describe turns
 * the flags into a string of eleven digits, which lets one comparison cover flags that must be
 * clear as well as those that must be set.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Foundation/Threads/ProcessorFeatures.h"

namespace
{
// Leaf 1 ECX/EDX and leaf 7 EBX bits, XCR0 state bits.
const uint32_t kSSE = 1u << 25, kSSE2 = 1u << 26;
const uint32_t kSSE3 = 1u << 0, kSSSE3 = 1u << 9, kFMA = 1u << 12, kSSE41 = 1u << 19, kSSE42 = 1u << 20;
const uint32_t kOSXSAVE = 1u << 27, kAVX = 1u << 28, kF16C = 1u << 29;
const uint32_t kAVX2 = 1u << 5, kAVX512F = 1u << 16;
// AVX needs both the SSE and the AVX state bit; the last table row has no x87 bit and still
// reports AVX.
const uint64_t kSSEState = 0x2, kAVXState = 0x4, kX87State = 0x1;

// The flags in declaration order: SSE SSE2 SSE3 SSSE3 SSE4.1 SSE4.2 AVX AVX2 AVX512F FMA F16C.
std::string Describe(const ProcessorFeatures& f)
{
    // The order here fixes the digit positions in the expected strings: digit 7 is AVX and digit 8
    // is AVX2.
    const uint8_t flags[] = {f.hasSSE, f.hasSSE2, f.hasSSE3,    f.hasSSSE3, f.hasSSE41, f.hasSSE42,
                             f.hasAVX, f.hasAVX2, f.hasAVX512F, f.hasFMA,   f.hasF16C};
    std::string text;
    for (uint8_t flag : flags)
        text += flag ? '1' : '0';
    return text;
}
}

struct ProcessorDecodeCase
{
    const char* what;
    // Filled in the order highest leaf, leaf 1 ECX, leaf 1 EDX, leaf 7 EBX, XCR0.
    ProcessorIdentification registers;
    const char* expected; // as Describe
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ProcessorDecodeCase& testCase, std::ostream* out) { *out << testCase.what; }

class ProcessorDecode : public testing::TestWithParam<ProcessorDecodeCase>
{
};

TEST_P(ProcessorDecode, SetsExactlyTheFlagsTheRegistersReport)
{
    const ProcessorDecodeCase& testCase = GetParam();
    EXPECT_EQ(testCase.expected, Describe(DecodeProcessorFeatures(testCase.registers))) << testCase.what;
}

// A highest leaf of 6 makes the leaf 7 word meaningless, so the last row loses AVX2 though its bit
// is set. In the first row a highest leaf of 0 discards registers that are all ones.
INSTANTIATE_TEST_SUITE_P(
    ProcessorFeatures, ProcessorDecode,
    testing::Values(ProcessorDecodeCase{"no feature leaf", {0, ~0u, ~0u, ~0u, ~0ull}, "00000000000"},
                    ProcessorDecodeCase{"SSE and SSE2", {1, 0, kSSE | kSSE2, 0, 0}, "11000000000"},
                    ProcessorDecodeCase{"leaf 1 ECX sets",
                                        {1, kSSE3 | kSSSE3 | kSSE41 | kSSE42 | kFMA | kF16C, 0, 0, 0},
                                        "00111100011"},
                    ProcessorDecodeCase{"AVX without OSXSAVE", {7, kAVX, 0, kAVX2 | kAVX512F, 0}, "00000000000"},
                    ProcessorDecodeCase{"AVX, system saves SSE state only",
                                        {7, kAVX | kOSXSAVE, 0, kAVX2, kX87State | kSSEState},
                                        "00000000000"},
                    ProcessorDecodeCase{
                        "AVX, system saves AVX state only", {7, kAVX | kOSXSAVE, 0, kAVX2, kAVXState}, "00000000000"},
                    ProcessorDecodeCase{"AVX usable with leaf 7",
                                        {7, kAVX | kOSXSAVE, 0, kAVX2 | kAVX512F, kX87State | kSSEState | kAVXState},
                                        "00000011100"},
                    ProcessorDecodeCase{"AVX usable without leaf 7",
                                        {6, kAVX | kOSXSAVE, 0, kAVX2 | kAVX512F, kSSEState | kAVXState},
                                        "00000010000"}));

TEST(ProcessorFeatures, TheProcessWideFlagsMatchAProbeOfThisProcessor)
{
    const ProcessorFeatures probed = DetectCpuFeatures();
    const ProcessorFeatures& global = GetProcessorFeatures();
    EXPECT_EQ(Describe(probed), Describe(global));
    // Every x86-64 processor has SSE and SSE2; wider sets imply the narrower ones here.
    EXPECT_TRUE(HasSSE());
    EXPECT_TRUE(HasSSE2());
    // One direction only: a processor may have AVX without either of the wider sets.
    if (global.hasAVX2 || global.hasAVX512F)
    {
        EXPECT_TRUE(global.hasAVX);
    }
}
