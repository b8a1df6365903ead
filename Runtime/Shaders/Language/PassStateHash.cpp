/*
 * Hashes what a pass would hand to its programs, by packing the pass's address, the keyword set
 * and the variants' parameter values into one buffer. It works in two rounds over the stages: the
 * first picks the variants and adds up their sizes, the second writes the values into a buffer of
 * exactly that size.
 */
#include "Runtime/Shaders/Language/PassStateHash.h"
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/SubProgramList.h"

uint32_t ComputePassStateHash(const RuntimePass& pass, const ShaderKeywordSet& requested,
                              const Tintral::PropertySheet* sheet, const Tintral::ShaderPassContext& context)
{
    // A stage without a usable variant stays null here and adds no bytes to the hash.
    const GpuProgramParameters* found[kProgramStageCount] = {};
    size_t valuesSize = 0;
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        const RuntimeProgram* program = pass.programs[stage].get();
        if (program == nullptr || program->variantList == nullptr)
            continue;
        ShaderKeywordSet chosen;
        Tintral::SubProgramStatus status;
        const Tintral::SubProgram* variant = program->variantList->GetVariant(requested, chosen, status);
        if (variant == nullptr || variant->GetParameters() == nullptr)
            continue;
        found[stage] = variant->GetParameters();
        // Readies the parameters before their size is asked for, as the buffer is sized from that
        // answer.
        const_cast<GpuProgramParameters*>(found[stage])->EnsureReady();
        valuesSize += found[stage]->GetValuesSize();
    }
    // The identity (4 bytes), the keyword set (16), then the values.
    std::vector<uint8_t> buffer(20 + valuesSize, 0);
    // Only the low 32 bits of the address are kept, so a hash means nothing outside the running
    // process.
    const uint32_t identity = uint32_t(reinterpret_cast<uintptr_t>(&pass));
    memcpy(buffer.data(), &identity, 4);
    static_assert(sizeof(requested.words) == 16, "four words of keywords");
    memcpy(buffer.data() + 4, requested.words, 16);
    uint8_t* out = buffer.data() + 20;
    for (const GpuProgramParameters* parameters : found)
        if (parameters != nullptr)
            out = parameters->PrepareValues(sheet, context, out, buffer.data(), nullptr, nullptr);
    return MurmurHash2A(buffer.data(), buffer.size(), 0x9747B28Cu);
}

// Looks only for variant lists and selects or compiles nothing, so it is cheap. It may answer true
// for a pass whose variants turn out to read no property.
bool PassStateHashReadsProperties(const RuntimePass& pass)
{
    for (const auto& program : pass.programs)
        if (program != nullptr && program->variantList != nullptr)
            return true;
    return false;
}
