#pragma once
// ComputeShader (class 72): compiled compute kernels for one or more renderers with the layout
// of their constant buffers and resource bindings. Awakening creates the device programs and
// constant buffers of the variant for the current device; scripts then find kernels by name,
// set constant values, bind textures and compute buffers, and dispatch. ComputeBuffer is the
// native side of the scripting class: a device buffer of fixed count and stride.
//
// A variant uses at most 16 constant buffers and a kernel at most 16 bindings of each kind;
// larger descriptions are cut to that when the device resources are made, with an error naming
// the kernel.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Shaders/FastPropertyName.h"

typedef void* ComputeProgramHandle;
typedef void* ComputeConstantBufferHandle;

struct ComputeShaderParam
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderParam)
    Tintral::FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0; // bytes into its constant buffer
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
};

struct ComputeShaderCB
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderCB)
    Tintral::FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
};

struct ComputeShaderResource
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderResource)
    Tintral::FastPropertyName name;
    int32_t bindPoint = 0;
};

struct ComputeShaderBuiltinSampler
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderBuiltinSampler)
    int32_t sampler = 0;
    int32_t bindPoint = 0;
};

struct ComputeShaderKernel
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderKernel)
    Tintral::FastPropertyName name;
    std::vector<ComputeShaderResource> cbs; // which constant buffer (by name) goes to which bind point
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code; // the compiled program for the device
};

struct ComputeShaderVariant
{
    DECLARE_SERIALIZE_NO_PPTR(ComputeShaderVariant)
    int32_t targetRenderer = 0; // a GfxDeviceRenderer
    int32_t targetLevel = 0;
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
};

class ComputeShader : public NamedObject
{
    REGISTER_CLASS(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE(ComputeShader)

public:
    enum
    {
        kMaxConstantBuffers = 16,
        kMaxBindings = 16,
        kCurrentRenderer = 17 // GetCompatibleVariant: the current device's renderer
    };
    static constexpr uint32_t kOutputIsTexture = 0x80000000u;

    struct KernelState
    {
        ComputeProgramHandle program = nullptr;
        int32_t constantBufferBindPoints[kMaxConstantBuffers];
        int32_t textureBindPoints[kMaxBindings];
        TextureID textures[kMaxBindings];
        uint32_t builtinSamplers[kMaxBindings]; // sampler << 16 | bind point
        int32_t inBufferBindPoints[kMaxBindings];
        ComputeBufferID inBuffers[kMaxBindings];
        uint32_t outBindPoints[kMaxBindings]; // top bit set: the bound output is a texture
        ComputeBufferID outBuffers[kMaxBindings];
        TextureID outTextures[kMaxBindings];
        unsigned textureCount = 0, samplerCount = 0, inBufferCount = 0, outBufferCount = 0;
    };

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    // The first variant for the renderer (kCurrentRenderer: the current device's); an empty one
    // for it is appended when there is none.
    ComputeShaderVariant& GetCompatibleVariant(int renderer, int level);

    // The index of the variant's first kernel of that name, or -1.
    int FindKernel(const Tintral::FastPropertyName& name);
    // Writes the bytes into every constant buffer parameter of that name (stops at one they do
    // not fit into).
    void SetValueParam(const Tintral::FastPropertyName& name, int byteCount, const void* data);
    void SetTextureParam(unsigned kernel, const Tintral::FastPropertyName& name, TextureID texture);
    void SetBufferParam(unsigned kernel, const Tintral::FastPropertyName& name, ComputeBufferID buffer);
    // Logs "Platform does not support compute shaders" without the capability. Afterwards only
    // the constant buffers the kernel binds count as clean.
    void DispatchComputeShader(unsigned kernel, int groupsX, int groupsY, int groupsZ);

    void CreateGPUResources();
    void ReleaseGPUResources();

    unsigned GetKernelCount() const { return unsigned(m_Kernels.size()); }
    const KernelState& GetKernelState(unsigned kernel) const { return m_Kernels[kernel]; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    const std::vector<uint8_t>& GetConstantData() const { return m_ConstantData; }
    uint32_t GetConstantBufferOffset(unsigned index) const { return m_CBOffsets[index]; }

private:
    void FreeKernelStates();

    std::vector<ComputeShaderVariant> m_Variants;
    std::vector<KernelState> m_Kernels;
    std::vector<uint8_t> m_ConstantData;
    uint32_t m_DirtyMask = 0;
    uint32_t m_CBOffsets[kMaxConstantBuffers] = {};
    uint32_t m_CBSizes[kMaxConstantBuffers] = {};
    ComputeConstantBufferHandle m_CBHandles[kMaxConstantBuffers] = {};
    unsigned m_CBCount = 0;
};

// A device buffer of count elements of stride bytes. Creation and release go through the
// current device; the buffer's ID is 0 once released.
class ComputeBuffer
{
public:
    // Buffers of these types may have their count copied (CopyCount).
    enum
    {
        kTypeAppend = 2,
        kTypeCounter = 4
    };

    ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void Release();
    // Uploads (reads back) the largest whole number of elements that fits both the buffer and
    // the given bytes; nothing for null data, no bytes or a released buffer.
    void SetData(const void* data, size_t bytes);
    void GetData(void* data, size_t bytes);
    // Copies the source's hidden count into the destination at the byte offset; only append and
    // counter buffers have one.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t byteOffset);

    uint32_t GetCount() const { return m_Count; }
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetTypeFlags() const { return m_TypeFlags; }
    ComputeBufferID GetBufferID() const { return m_BufferID; }

    // The live buffers, oldest first.
    static const std::vector<ComputeBuffer*>& GetLiveBuffers();

private:
    size_t ClampedByteCount(size_t bytes) const;

    uint32_t m_Count;
    uint32_t m_Stride;
    uint32_t m_TypeFlags;
    ComputeBufferID m_BufferID = 0;
};
