/*
 * Runs compute shaders and owns the GPU buffers they use. Loading picks the variant for the
 * current renderer and builds from it one state per kernel plus a single CPU block that holds all
 * constant buffers. The Set methods change only this CPU-side state; DispatchComputeShader hands
 * it to the device and starts the kernel. Kernel states and constant buffers run parallel to the
 * variant's lists by index, so both must come from the same variant. ComputeBuffer is separate: it
 * wraps one device buffer and enters itself in a shared list of live buffers.
 */
#include "Runtime/Shaders/ComputeShader.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// Property names are stored as their text and interned again when read.
template<class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, Tintral::FastPropertyName& name, const char* field)
{
    KavriStr text;
    // GetName is asked only of a valid name; an invalid one is written as the default text.
    if (transfer.IsWriting() && name.IsValid())
        text = name.GetName();
    transfer.Transfer(text, field);
    if (transfer.IsReading())
        name.Init(text.c_str());
}

// The first count entries that fit the fixed tables, with an error naming what was cut.
unsigned LimitBindings(size_t count, const char* what, const char* kernel, int instanceID)
{
    if (count <= ComputeShader::kMaxBindings)
        return unsigned(count);
    ErrorStringObject(Format("Compute kernel '%s' has %u %s; only the first %d are used", kernel, unsigned(count), what,
                             int(ComputeShader::kMaxBindings)),
                      instanceID);
    return ComputeShader::kMaxBindings;
}

// The local static is built on first use, so the list exists even for a buffer created while other
// statics are still being initialized.
std::vector<ComputeBuffer*>& LiveComputeBuffers()
{
    static std::vector<ComputeBuffer*> s_Buffers;
    return s_Buffers;
}
} // namespace

template<class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderParam)

template<class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderCB)

template<class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(bindPoint, "bindPoint");
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderResource)

template<class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderBuiltinSampler)

template<class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code");
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderKernel)

template<class TransferFunction> void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    // Reading and writing both run through this call, so they agree on the padding after a
    // variant.
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(ComputeShaderVariant)

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ComputeShader::~ComputeShader() { ReleaseGPUResources(); }

// The destructor releases again later, which is harmless because the first release leaves no
// kernels and a constant buffer count of zero.
void ComputeShader::MainThreadCleanup()
{
    ReleaseGPUResources();
    Super::MainThreadCleanup();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading can happen again on a live object, so programs and buffers made from the earlier
    // data are destroyed before new ones replace their handles.
    ReleaseGPUResources();
    CreateGPUResources();
}

// Returns the first variant for the renderer, adding an empty one if there is none, so a caller
// gets a valid reference either way. The level is not compared; it is only stored in an added
// variant. Adding can move the other variants, so a reference must not be kept across a call that
// may add one.
ComputeShaderVariant& ComputeShader::GetCompatibleVariant(int renderer, int level)
{
    if (renderer == kCurrentRenderer)
        renderer = IsGfxDevice() ? int(GetGfxDevice().GetRenderer()) : int(kGfxRendererNull);
    for (ComputeShaderVariant& variant : m_Variants)
        if (variant.targetRenderer == renderer)
            return variant;
    // Having no kernels, the added variant makes FindKernel return -1 and CreateGPUResources build
    // no programs.
    ComputeShaderVariant empty;
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    m_Variants.push_back(empty);
    return m_Variants.back();
}

// Expects ReleaseGPUResources to have run, since the kernel states and buffer handles are
// overwritten here without being destroyed.
void ComputeShader::CreateGPUResources()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ComputeShaderVariant& variant = GetCompatibleVariant(kCurrentRenderer, 0);
    // Later loops run to m_CBCount and not to the variant's own size, which keeps them inside the
    // fixed arrays.
    m_CBCount = unsigned(std::min<size_t>(variant.constantBuffers.size(), kMaxConstantBuffers));
    if (variant.constantBuffers.size() > kMaxConstantBuffers)
        ErrorStringObject(Format("Compute shader '%s' has %u constant buffers; only the first %d are used", GetName(),
                                 unsigned(variant.constantBuffers.size()), int(kMaxConstantBuffers)),
                          GetInstanceID());
    m_Kernels.assign(variant.kernels.size(), KernelState());
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[k];
        KernelState& state = m_Kernels[k];
        const char* kernelName = kernel.name.IsValid() ? kernel.name.GetName() : "";
        state.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
        // -1 marks a constant buffer that this kernel does not use; DispatchComputeShader tests
        // for it when it clears dirty bits.
        std::fill(std::begin(state.constantBufferBindPoints), std::end(state.constantBufferBindPoints), -1);
        // A kernel refers to constant buffers by name. The bind point is stored under the buffer's
        // index in the variant, the same index that m_CBOffsets, m_CBSizes and the dirty mask use.
        // A name without a match is passed over.
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (unsigned i = 0; i < m_CBCount; ++i)
                if (variant.constantBuffers[i].name == cb.name)
                {
                    state.constantBufferBindPoints[i] = cb.bindPoint;
                    break;
                }
        state.textureCount = LimitBindings(kernel.textures.size(), "textures", kernelName, GetInstanceID());
        for (unsigned i = 0; i < state.textureCount; ++i)
        {
            state.textureBindPoints[i] = kernel.textures[i].bindPoint;
            state.textures[i] = 0;
        }
        state.samplerCount =
            LimitBindings(kernel.builtinSamplers.size(), "built-in samplers", kernelName, GetInstanceID());
        // Packs the sampler into the high 16 bits and the bind point into the low 16: sampler 2 at
        // bind point 3 becomes 0x00020003. The mask keeps a negative bind point from spilling into
        // the sampler half.
        for (unsigned i = 0; i < state.samplerCount; ++i)
            state.builtinSamplers[i] = (uint32_t(kernel.builtinSamplers[i].sampler) << 16) |
                                       (uint32_t(kernel.builtinSamplers[i].bindPoint) & 0xFFFFu);
        state.inBufferCount = LimitBindings(kernel.inBuffers.size(), "input buffers", kernelName, GetInstanceID());
        for (unsigned i = 0; i < state.inBufferCount; ++i)
        {
            state.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
            state.inBuffers[i] = 0;
        }
        state.outBufferCount = LimitBindings(kernel.outBuffers.size(), "outputs", kernelName, GetInstanceID());
        for (unsigned i = 0; i < state.outBufferCount; ++i)
        {
            state.outBindPoints[i] = uint32_t(kernel.outBuffers[i].bindPoint);
            state.outBuffers[i] = 0;
            state.outTextures[i] = 0;
        }
    }
    // Lays the constant buffers end to end in one block: sizes 64 and 32 give offsets 0 and 64 and
    // a block of 96 bytes.
    uint32_t total = 0;
    for (unsigned i = 0; i < m_CBCount; ++i)
    {
        m_CBOffsets[i] = total;
        // A negative stored size counts as 0, so SetValueParam finds no room in that buffer and
        // refuses its parameters.
        m_CBSizes[i] = uint32_t(std::max(variant.constantBuffers[i].byteSize, 0));
        total += m_CBSizes[i];
    }
    m_ConstantData.assign(total, 0);
    m_DirtyMask = 0;
    device.CreateComputeConstantBuffers(m_CBCount, m_CBSizes, m_CBHandles);
}

void ComputeShader::ReleaseGPUResources()
{
    // Without a device there is nothing to destroy through, but the CPU-side state below is
    // dropped all the same.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        for (KernelState& state : m_Kernels)
            if (state.program != nullptr)
                device.DestroyComputeProgram(state.program);
        if (m_CBCount != 0)
            device.DestroyComputeConstantBuffers(m_CBCount, m_CBHandles);
    }
    FreeKernelStates();
}

// Forgets handles without destroying them, so it must follow the device calls in
// ReleaseGPUResources.
void ComputeShader::FreeKernelStates()
{
    m_Kernels.clear();
    m_ConstantData.clear();
    m_DirtyMask = 0;
    m_CBCount = 0;
    std::fill(std::begin(m_CBHandles), std::end(m_CBHandles), nullptr);
}

int ComputeShader::FindKernel(const Tintral::FastPropertyName& name)
{
    const ComputeShaderVariant& variant = GetCompatibleVariant(kCurrentRenderer, 0);
    for (size_t i = 0; i < variant.kernels.size(); ++i)
        if (variant.kernels[i].name == name)
            return int(i);
    // Passed on as an unsigned kernel index, -1 becomes the largest value and fails the range test
    // in the Set and Dispatch methods.
    return -1;
}

// Writes the value into each constant buffer that has a parameter of this name, not just the
// first. It reaches the device with the next dispatch.
void ComputeShader::SetValueParam(const Tintral::FastPropertyName& name, int byteCount, const void* data)
{
    const ComputeShaderVariant& variant = GetCompatibleVariant(kCurrentRenderer, 0);
    // Covers the case where no GPU resources were created: m_CBCount is then 0 and nothing is
    // written.
    const unsigned count = std::min<unsigned>(m_CBCount, unsigned(variant.constantBuffers.size()));
    for (unsigned i = 0; i < count; ++i)
        for (const ComputeShaderParam& param : variant.constantBuffers[i].params)
        {
            if (param.name != name)
                continue;
            const int64_t size = m_CBSizes[i];
            // Compared in 64 bits so that offset plus length cannot overflow. In a 64-byte buffer
            // at offset 48, 16 bytes end exactly at 64 and fit, while 20 would end at 68 and are
            // refused.
            if (param.offset < 0 || param.offset >= size || int64_t(param.offset) + byteCount > size || byteCount < 0)
                return; // does not fit: nothing more is written
            // One bit per constant buffer, so the index has to stay below 32.
            m_DirtyMask |= 1u << i;
            std::memcpy(m_ConstantData.data() + m_CBOffsets[i] + param.offset, data, size_t(byteCount));
        }
}

// A name can be both an input texture and an output of the kernel, so both lists are searched, and
// the first match in each is set.
void ComputeShader::SetTextureParam(unsigned kernel, const Tintral::FastPropertyName& name, TextureID texture)
{
    if (kernel >= m_Kernels.size())
        return;
    const ComputeShaderKernel& description = GetCompatibleVariant(kCurrentRenderer, 0).kernels[kernel];
    KernelState& state = m_Kernels[kernel];
    for (unsigned i = 0; i < state.textureCount; ++i)
        if (description.textures[i].name == name)
        {
            state.textures[i] = texture;
            break;
        }
    for (unsigned i = 0; i < state.outBufferCount; ++i)
        if (description.outBuffers[i].name == name)
        {
            state.outTextures[i] = texture;
            // The flag shares the word with the bind point and says which of outTextures and
            // outBuffers is meant, as the entry in the other array is not reset.
            state.outBindPoints[i] |= kOutputIsTexture;
            break;
        }
}

void ComputeShader::SetBufferParam(unsigned kernel, const Tintral::FastPropertyName& name, ComputeBufferID buffer)
{
    if (kernel >= m_Kernels.size())
        return;
    const ComputeShaderKernel& description = GetCompatibleVariant(kCurrentRenderer, 0).kernels[kernel];
    KernelState& state = m_Kernels[kernel];
    for (unsigned i = 0; i < state.inBufferCount; ++i)
        if (description.inBuffers[i].name == name)
        {
            state.inBuffers[i] = buffer;
            break;
        }
    for (unsigned i = 0; i < state.outBufferCount; ++i)
        if (description.outBuffers[i].name == name)
        {
            state.outBuffers[i] = buffer;
            // Clears only the flag, so the bind point survives and an output that held a texture
            // before now counts as a buffer.
            state.outBindPoints[i] &= ~kOutputIsTexture;
            break;
        }
}

// Constants and resources are passed to the device before the program starts, so the kernel sees
// the values set up to this call.
void ComputeShader::DispatchComputeShader(unsigned kernel, int groupsX, int groupsY, int groupsZ)
{
    if (!GetGraphicsCaps().hasComputeShader || !IsGfxDevice())
    {
        ErrorStringObject("Platform does not support compute shaders", GetInstanceID());
        return;
    }
    if (kernel >= m_Kernels.size())
        return;
    GfxDevice& device = GetGfxDevice();
    const KernelState& state = m_Kernels[kernel];
    device.UpdateComputeConstantBuffers(m_CBCount, m_CBHandles, m_DirtyMask, uint32_t(m_ConstantData.size()),
                                        m_ConstantData.data(), m_CBSizes, m_CBOffsets, state.constantBufferBindPoints);
    device.UpdateComputeResources(state.textureCount, state.textures, state.textureBindPoints, state.samplerCount,
                                  state.builtinSamplers, state.inBufferCount, state.inBuffers, state.inBufferBindPoints,
                                  state.outBufferCount, state.outBuffers, state.outTextures, state.outBindPoints);
    device.DispatchComputeProgram(state.program, unsigned(groupsX), unsigned(groupsY), unsigned(groupsZ));
    // Bits are cleared only for buffers that this kernel binds. With buffers 0 and 1 dirty and
    // only 0 bound, bit 1 stays set for a later kernel that uses it.
    for (unsigned i = 0; i < m_CBCount; ++i)
        if (state.constantBufferBindPoints[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

template<class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The variants transfer names, numbers and code but no object references, so there is nothing
    // to remap.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Variants, "variants");
}

IMPLEMENT_REGISTER_CLASS(ComputeShader)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

// --- Compute buffers ---

ComputeBuffer::ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags)
    : m_Count(count), m_Stride(stride), m_TypeFlags(typeFlags)
{
    // Entered before the device test, so a buffer made without a device is listed too; Release
    // takes it out again.
    LiveComputeBuffers().push_back(this);
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    m_BufferID = device.CreateComputeBufferID();
    device.CreateComputeBuffer(m_BufferID, count, stride, typeFlags);
}

ComputeBuffer::~ComputeBuffer() { Release(); }

// Can be called more than once: an ID of 0 skips the device calls, and erasing a pointer that is
// no longer listed changes nothing.
void ComputeBuffer::Release()
{
    if (m_BufferID != 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The buffer is destroyed before its ID is given back, so the ID is not free while a
        // buffer still exists under it.
        device.DestroyComputeBuffer(m_BufferID);
        device.FreeComputeBufferID(m_BufferID);
    }
    m_BufferID = 0;
    std::vector<ComputeBuffer*>& live = LiveComputeBuffers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<ComputeBuffer*>& ComputeBuffer::GetLiveBuffers() { return LiveComputeBuffers(); }

// Limits a request to the buffer's size and rounds it down to whole elements. With 10 elements of
// 12 bytes, 50 bytes become 48 and 200 become 120.
size_t ComputeBuffer::ClampedByteCount(size_t bytes) const
{
    // A zero stride would make the modulo below divide by zero.
    if (m_Stride == 0)
        return 0;
    // The cast comes before the multiplication, so with a 64-bit size_t the product of two 32-bit
    // values cannot wrap.
    const size_t capacity = size_t(m_Count) * m_Stride;
    const size_t clamped = std::min(capacity, bytes);
    return clamped - clamped % m_Stride;
}

void ComputeBuffer::SetData(const void* data, size_t bytes)
{
    if (data == nullptr || bytes == 0 || m_BufferID == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferID, data, ClampedByteCount(bytes));
}

// May fill less than was asked for: bytes beyond ClampedByteCount are not requested from the
// device.
void ComputeBuffer::GetData(void* data, size_t bytes)
{
    if (data == nullptr || bytes == 0 || m_BufferID == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferID, data, ClampedByteCount(bytes));
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t byteOffset)
{
    if (source == nullptr || destination == nullptr || source->m_BufferID == 0 || destination->m_BufferID == 0)
        return;
    // The source must have been created with the append or counter flag; for other sources the
    // call does nothing.
    if ((source->m_TypeFlags & (kTypeAppend | kTypeCounter)) == 0 || !IsGfxDevice())
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferID, destination->m_BufferID, byteOffset);
}
