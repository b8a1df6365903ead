/*
 * Stands in for a real graphics device in shader tests, so that they can steer compilation through
 * the program text and then read back which calls arrived. Constructing the device makes it
 * current, and code under test reaches it through the global device. Each override writes to a
 * public record, which the test compares directly or clears between steps. Compute handles are
 * plain numbers made from counts, with no object behind them.
 */
#pragma once
// A null device that reports itself as OpenGL, so that program variants can be rejected, and
// whose programs follow their text: a text containing "fail" cannot be created, one containing
// "unsupported" is created but not usable, any other is usable. It counts what it created and
// stays the current device while it lives. Its compute entries record what they were given.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"

namespace ShaderTestSupport
{
// Status 0 marks a usable program and -1 one that exists but cannot be used.
class TestGpuProgram : public GpuProgram
{
public:
    explicit TestGpuProgram(bool usable) { m_Status = usable ? 0 : -1; }
};

class ShaderTestDevice : public NullGfxDevice
{
public:
    explicit ShaderTestDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGL)
    {
        // The shader layer is set up and the renderer chosen before the device becomes current, so
        // whoever asks the current device sees the final renderer.
        InitializeShaderLayer();
        m_Renderer = renderer;
        // Null when no device was current; the destructor then hands that null back, so the state
        // from before the test returns.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(this);
    }
    // Restoring a remembered pointer works for nested devices if they are destroyed in the reverse
    // order of their creation, as locals are.
    ~ShaderTestDevice() override { SetGfxDevice(m_Previous); }
    // A copy would restore the previous device a second time when destroyed.
    ShaderTestDevice(const ShaderTestDevice&) = delete;
    ShaderTestDevice& operator=(const ShaderTestDevice&) = delete;

    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override
    {
        const std::string text = source != nullptr ? source : "";
        // Recorded before the outcome is decided, so a text that fails counts as a compile too.
        compiled.push_back(text);
        if (text.find("fail") != std::string::npos)
            return nullptr;
        output.channels.Bind(kShaderChannelVertex, 0);
        // "reads _Name" at the end of a text gives the program a float4 value bound to _Name, as a
        // device finds a program's uniforms.
        const size_t reads = text.find("reads ");
        // "reads " is 6 characters long and the name runs to the end of the text. For "!!GLSL
        // reads _Tint" the position is 7, and the text from 13 on is "_Tint".
        if (reads != std::string::npos)
            output.parameters.AddValueParam(text.substr(reads + 6).c_str(), 0, 1, 1, 4, false, -1, output.ownerNames);
        return KAVRI_NEW(TestGpuProgram, kMemShader)(text.find("unsupported") == std::string::npos);
    }

    // The device programs given back, as the device's own deletion of them counts them.
    void DestroyGpuProgram(GpuProgram* program) override
    {
        // A null program is passed on but not counted.
        destroyedPrograms += program != nullptr ? 1 : 0;
        NullGfxDevice::DestroyGpuProgram(program);
    }

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t bytes) override
    {
        computePrograms.emplace_back(code, code + bytes);
        // The size after adding gives 1 for the first program, so a valid handle is never null.
        // Records stay in the list after a destroy, so numbers are not used again.
        return reinterpret_cast<ComputeProgramHandle>(computePrograms.size());
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        ++destroyedComputePrograms;
        program = nullptr;
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ComputeConstantBufferHandle* outBuffers) override
    {
        // Replaced by each call, unlike the lists that grow. Handles start again at 1 each time,
        // so buffers of two calls can share a handle.
        constantBufferSizes.assign(sizes, sizes + count);
        for (unsigned i = 0; i < count; ++i)
            outBuffers[i] = reinterpret_cast<ComputeConstantBufferHandle>(uintptr_t(i + 1));
    }
    void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle*) override
    {
        destroyedConstantBuffers += count;
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        // Id 3 with 16 elements of 4 bytes and flags 0 reads "create 3 16x4 flags 0". All buffer
        // calls go to one list, so their order across kinds can be checked.
        computeBufferCalls.push_back("create " + std::to_string(id) + " " + std::to_string(count) + "x" +
                                     std::to_string(stride) + " flags " + std::to_string(flags));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override
    {
        computeBufferCalls.push_back("destroy " + std::to_string(id));
    }
    void SetComputeBufferData(ComputeBufferID id, const void*, size_t bytes) override
    {
        computeBufferCalls.push_back("set " + std::to_string(id) + " " + std::to_string(bytes));
    }
    // The destination is left unwritten, so a caller must not expect data in it.
    void GetComputeBufferData(ComputeBufferID id, void*, size_t bytes) override
    {
        computeBufferCalls.push_back("get " + std::to_string(id) + " " + std::to_string(bytes));
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        computeBufferCalls.push_back("copy count " + std::to_string(source) + " " + std::to_string(destination) + " " +
                                     std::to_string(offset));
    }
    void UpdateComputeConstantBuffers(unsigned count, const ComputeConstantBufferHandle*, uint32_t dirtyMask, uint32_t,
                                      const uint8_t*, const uint32_t*, const uint32_t*, const int* bindPoints) override
    {
        // The masks pile up, one per update, while the bind points are those of the latest update.
        dispatchedDirtyMasks.push_back(dirtyMask);
        dispatchedBindPoints.assign(bindPoints, bindPoints + count);
    }
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int*, unsigned, const uint32_t*,
                                unsigned inputCount, const ComputeBufferID* inputBuffers, const int*, unsigned,
                                const ComputeBufferID*, const TextureID*, const uint32_t*) override
    {
        // Textures and input buffers of the latest call are kept; the remaining arguments are not
        // recorded.
        dispatchedTextures.assign(textures, textures + textureCount);
        dispatchedInputs.assign(inputBuffers, inputBuffers + inputCount);
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override
    {
        // The first program dispatched with 8, 8 and 1 groups reads "1: 8 8 1".
        dispatches.push_back(std::to_string(reinterpret_cast<uintptr_t>(program)) + ": " + std::to_string(x) + " " +
                             std::to_string(y) + " " + std::to_string(z));
    }

    std::vector<std::string> compiled; // the texts asked for, in order
    int destroyedPrograms = 0;
    std::vector<std::vector<uint8_t>> computePrograms;
    int destroyedComputePrograms = 0;
    std::vector<uint32_t> constantBufferSizes;
    unsigned destroyedConstantBuffers = 0;
    std::vector<std::string> computeBufferCalls;
    std::vector<uint32_t> dispatchedDirtyMasks;
    std::vector<int> dispatchedBindPoints;
    std::vector<TextureID> dispatchedTextures;
    std::vector<ComputeBufferID> dispatchedInputs;
    std::vector<std::string> dispatches;

private:
    // Borrowed: it is put back as current and not deleted here.
    GfxDevice* m_Previous;
};
} // namespace ShaderTestSupport
