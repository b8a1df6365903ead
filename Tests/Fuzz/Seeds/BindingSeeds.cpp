/*
 * Builds one input for each pairing of a target's type with a bit pattern, 41 types by 5 patterns
 * giving 205, and hands each to the emitter as soon as it is built. An input is sixteen calls of
 * 51 bytes, 816 in all, and its calls differ only in the member index.
 */
#include "Tests/Fuzz/Seeds/BindingSeeds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Each call: the type, the member (two bytes), then the argument bytes.
const int kCallsPerSeed = 16;
const int kArgumentBytes = 48;

// Each target with as many types as its driver (Tests/Fuzz/Scripts) lists.
struct DrivenTarget
{
    const char* name;
    int types;
};
const DrivenTarget kTargets[] = {
    {"RenderingBindingFuzzer", 27}, {"ParticleSystemBindingFuzzer", 2}, {"LegacyParticleBindingFuzzer", 6},
    {"CanvasBindingFuzzer", 4},     {"EdgeColliderBindingFuzzer", 2},
};
} // namespace

void WriteBindingSeeds(BindingSeedEmitter emit)
{
    struct Pattern
    {
        const char* name;
        uint32_t word;
    };
    // Read as floats, huge is 2147483648, one past the largest signed 32-bit integer, and negative
    // is -1.
    const Pattern patterns[] = {
        {"nan", 0x7FC00000u}, {"infinity", 0x7F800000u}, {"huge", 0x4F000000u}, {"negative", 0xBF800000u}, {"zero", 0}};
    for (const DrivenTarget& target : kTargets)
        for (int type = 0; type < target.types; ++type)
            for (const Pattern& pattern : patterns)
            {
                std::vector<uint8_t> bytes;
                for (int member = 0; member < kCallsPerSeed; ++member)
                {
                    bytes.push_back(uint8_t(type));
                    bytes.push_back(uint8_t(member));
                    bytes.push_back(0);
                    // The word is laid out low byte first, so negative becomes 00 00 80 BF,
                    // repeated twelve times.
                    for (int i = 0; i < kArgumentBytes; ++i)
                        bytes.push_back(uint8_t(pattern.word >> (8 * (i % 4))));
                }
                emit(target.name, "type" + std::to_string(type) + "-" + pattern.name, bytes.data(), bytes.size());
            }
}
