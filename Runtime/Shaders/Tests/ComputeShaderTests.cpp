// Compute shaders and compute buffers on a recording device: the variant for the device, kernels
// by name, constant values and their dirty buffers, bindings, dispatch without compute support,
// the stored form, and buffer uploads clamped to whole elements.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using ShaderTestSupport::ShaderTestDevice;
using Tintral::FastPropertyName;

// Turns compute support on or off for a test and back off after it.
struct ComputeSupport
{
    explicit ComputeSupport(bool supported) { GetGraphicsCaps().hasComputeShader = supported; }
    ~ComputeSupport() { GetGraphicsCaps().hasComputeShader = false; }
};

ComputeShaderResource ComputeBinding(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// The size is given rather than worked out from the parameters, so a test can place a parameter
// close to the end of its buffer.
ComputeShaderCB ComputeConstants(const char* name, int byteSize, std::vector<std::pair<const char*, int>> params)
{
    ComputeShaderCB cb;
    cb.name.Init(name);
    cb.byteSize = byteSize;
    for (const auto& [param, offset] : params)
    {
        ComputeShaderParam value;
        value.name.Init(param);
        value.offset = offset;
        cb.params.push_back(value);
    }
    return cb;
}

// Two constant buffers that both declare "_Shared"; kernel "Blur" binds only the first, and
// reads a texture and a buffer and writes an output; kernel "Sum" binds both buffers.
ComputeShaderVariant TwoKernelVariant(int renderer)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    // Laid end to end the buffers take 48 bytes, with CB1 starting at 32. "_Shared" therefore lies
    // at byte 0 and again at 32 + 4 = 36.
    variant.constantBuffers = {ComputeConstants("CB0", 32, {{"_Shared", 0}, {"_Scale", 16}}),
                               ComputeConstants("CB1", 16, {{"_Shared", 4}, {"_Tail", 12}})};
    ComputeShaderKernel blur;
    blur.name.Init("Blur");
    blur.cbs = {ComputeBinding("CB0", 2)};
    blur.textures = {ComputeBinding("_Input", 0)};
    blur.inBuffers = {ComputeBinding("_Weights", 1)};
    blur.outBuffers = {ComputeBinding("_Output", 3)};
    blur.code = {1, 2, 3};
    ComputeShaderKernel sum;
    sum.name.Init("Sum");
    // Listed in another order than the variant's buffers, with one name that no buffer has, so
    // that matching by name and matching by position give different results.
    sum.cbs = {ComputeBinding("CB1", 0), ComputeBinding("CB0", 1), ComputeBinding("Missing", 5)};
    sum.code = {4, 5};
    variant.kernels = {blur, sum};
    return variant;
}

void EnsureComputeClassRegistered()
{
    RunStaticInitializers();
    // One class stands for the whole registry: if GameObject is already known, another test in
    // this program has done the registration and it must not run twice.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// Owns one ComputeShader object from Produce to DestroySingleObject; copying is off so that it is
// destroyed once. Declare it after the test device, so that it goes first, while the device still
// exists.
class ScopedComputeShader
{
public:
    ScopedComputeShader()
    {
        EnsureComputeClassRegistered();
        m_Shader = static_cast<ComputeShader*>(Object::Produce(ClassID(ComputeShader)));
    }
    ~ScopedComputeShader() { DestroySingleObject(m_Shader); }
    ScopedComputeShader(const ScopedComputeShader&) = delete;
    ScopedComputeShader& operator=(const ScopedComputeShader&) = delete;
    ComputeShader* operator->() const { return m_Shader; }
    ComputeShader& operator*() const { return *m_Shader; }

private:
    ComputeShader* m_Shader;
};

// The variant for the other renderer comes first in the list, so simply taking the first one would
// fail here.
TEST(ComputeShader, KernelsAreFoundInTheVariantForTheDeviceOnly)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    ComputeShaderVariant other = TwoKernelVariant(kGfxRendererOpenGL);
    // This kernel name exists only in the OpenGL variant; finding it would mean that the wrong
    // variant was searched.
    other.kernels[0].name.Init("OnlyElsewhere");
    shader->GetVariants() = {other, TwoKernelVariant(kGfxRendererD3D11)};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("Sum")), 1);
    EXPECT_EQ(shader->FindKernel(FastPropertyName("OnlyElsewhere")), -1);
    // Both programs are created on loading, in kernel order, and none come from the OpenGL
    // variant, whose code bytes are the same and would show up as extra entries.
    EXPECT_EQ(device.computePrograms, (std::vector<std::vector<uint8_t>>{{1, 2, 3}, {4, 5}}));
    EXPECT_EQ(device.constantBufferSizes, (std::vector<uint32_t>{32, 16}));
    EXPECT_EQ(shader->GetConstantBufferOffset(1), 32u);
    const ComputeShader::KernelState& sum = shader->GetKernelState(1);
    // Indexed by the variant's buffers, not by the kernel's own list: CB0 is bound at 1 and CB1 at
    // 0. The variant has no third buffer, so that slot holds -1 and the 5 given for "Missing"
    // appears nowhere.
    EXPECT_EQ(sum.constantBufferBindPoints[0], 1);
    EXPECT_EQ(sum.constantBufferBindPoints[1], 0);
    EXPECT_EQ(sum.constantBufferBindPoints[2], -1);
}

// Loading adds an empty variant for the device's renderer to the list, so the shader has a current
// variant with no kernels and lookups answer -1.
TEST(ComputeShader, AShaderWithoutAVariantForTheDeviceHasNoKernels)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    shader->GetVariants() = {TwoKernelVariant(kGfxRendererOpenGL)};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(shader->GetKernelCount(), 0u);
    // An assertion rather than an expectation, because the next line reads the second element.
    ASSERT_EQ(shader->GetVariants().size(), 2u);
    EXPECT_EQ(shader->GetVariants()[1].targetRenderer, int(kGfxRendererD3D11));
    EXPECT_EQ(shader->FindKernel(FastPropertyName("Blur")), -1);
}

// Follows the dirty mask, one bit per constant buffer, through setting values, a dispatch and a
// value that does not fit.
TEST(ComputeShader, ValuesGoToEveryBufferThatDeclaresThemAndDispatchCleansOnlyBoundOnes)
{
    ComputeSupport support(true);
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    shader->GetVariants() = {TwoKernelVariant(kGfxRendererD3D11)};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    const float shared = 2.5f;
    shader->SetValueParam(FastPropertyName("_Shared"), 4, &shared);
    // Both buffers declare "_Shared", so bits 0 and 1 are set: 1 + 2 = 3.
    EXPECT_EQ(shader->GetDirtyMask(), 3u);
    float written = 0.0f;
    // The copy in CB1: the buffer starts at 32 and the parameter lies 4 bytes into it.
    std::memcpy(&written, shader->GetConstantData().data() + 32 + 4, 4);
    EXPECT_EQ(written, 2.5f);

    shader->DispatchComputeShader(0, 8, 4, 1); // "Blur" binds only the first buffer
    // The device is handed the mask as it was before the dispatch cleaned it, still 3.
    EXPECT_EQ(device.dispatchedDirtyMasks, (std::vector<uint32_t>{3u}));
    EXPECT_EQ(device.dispatches, (std::vector<std::string>{"1: 8 4 1"}));
    // Only bit 0 was cleared. CB1 is not bound by "Blur", so its new value has not been used yet
    // and must stay marked.
    EXPECT_EQ(shader->GetDirtyMask(), 2u);

    const float vector[4] = {1, 2, 3, 4};
    shader->SetValueParam(FastPropertyName("_Tail"), 16, vector); // 12 + 16 > 16: does not fit
    EXPECT_EQ(shader->GetDirtyMask(), 2u);
    // Ends exactly at the buffer's size, 16 + 16 = 32, so it still fits and marks CB0 again: 2 | 1
    // = 3.
    shader->SetValueParam(FastPropertyName("_Scale"), 16, vector);
    EXPECT_EQ(shader->GetDirtyMask(), 3u);
}

// Sets an input texture, an input buffer and an output by name on "Blur", and checks both the
// kernel's state and what the device receives.
TEST(ComputeShader, BindingsReachTheDispatch)
{
    ComputeSupport support(true);
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    shader->GetVariants() = {TwoKernelVariant(kGfxRendererD3D11)};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    shader->SetTextureParam(0, FastPropertyName("_Input"), 41);
    shader->SetBufferParam(0, FastPropertyName("_Weights"), 7);
    shader->SetTextureParam(0, FastPropertyName("_Output"), 42);
    // An output slot takes a texture or a buffer. The flag is combined with bind point 3 to tell
    // which.
    EXPECT_EQ(shader->GetKernelState(0).outBindPoints[0], 3u | ComputeShader::kOutputIsTexture);
    // The later call wins: the buffer replaces the texture in the same slot and the flag goes
    // away.
    shader->SetBufferParam(0, FastPropertyName("_Output"), 9);
    EXPECT_EQ(shader->GetKernelState(0).outBindPoints[0], 3u);
    EXPECT_EQ(shader->GetKernelState(0).outBuffers[0], 9u);
    shader->SetTextureParam(2, FastPropertyName("_Input"), 99); // no such kernel: ignored
    shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_EQ(device.dispatchedTextures, (std::vector<TextureID>{41}));
    EXPECT_EQ(device.dispatchedInputs, (std::vector<ComputeBufferID>{7}));
}

// The two refusals differ: missing compute support is reported, while a kernel index out of range
// is passed over in silence.
TEST(ComputeShader, DispatchNeedsComputeSupportAndAKernel)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    shader->GetVariants() = {TwoKernelVariant(kGfxRendererD3D11)};
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        // Each block has its own support setting and log capture, so the message from the first
        // cannot count in the second.
        ComputeSupport support(false);
        KavriTestSupport::LogCapture log;
        shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(log.Contains("Platform does not support compute shaders")) << log.Text();
    }
    {
        ComputeSupport support(true);
        KavriTestSupport::LogCapture log;
        // The variant's two kernels have indices 0 and 1, so 2 is the first one out of range.
        shader->DispatchComputeShader(2, 1, 1, 1);
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_TRUE(device.dispatches.empty());
}

TEST(ComputeShader, TooManyBindingsAreCutWithAnError)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader shader;
    ComputeShaderVariant variant = TwoKernelVariant(kGfxRendererD3D11);
    // "Sum" has no textures of its own, so these make exactly 20, four more than are kept.
    for (int i = 0; i < 20; ++i)
        variant.kernels[1].textures.push_back(ComputeBinding("_T", i));
    shader->GetVariants() = {variant};
    shader->SetName("Crowded");
    // Capturing starts before loading, because that is when the bindings are counted and the error
    // is printed.
    KavriTestSupport::LogCapture log;
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(shader->GetKernelState(1).textureCount, 16u);
    EXPECT_TRUE(log.Contains("Compute kernel 'Sum' has 20 textures; only the first 16 are used")) << log.Text();
}

// Writes one shader and reads it into another. Neither is woken, so the comparison covers the
// stored data alone.
TEST(ComputeShader, RoundTripsThroughTheStreamedForm)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ScopedComputeShader written;
    written->GetVariants() = {TwoKernelVariant(kGfxRendererD3D11)};
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*written);
    ScopedComputeShader read;
    // The number of bytes read must equal the number written; a field stored but not read, or the
    // reverse, would show here.
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *read), bytes.size());
    ASSERT_EQ(read->GetVariants().size(), 1u);
    const ComputeShaderVariant& variant = read->GetVariants()[0];
    ASSERT_EQ(variant.kernels.size(), 2u);
    EXPECT_STREQ(variant.kernels[1].name.GetName(), "Sum");
    EXPECT_EQ(variant.kernels[0].code, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_STREQ(variant.constantBuffers[1].params[1].name.GetName(), "_Tail");
    EXPECT_EQ(variant.constantBuffers[1].params[1].offset, 12);
}

struct BufferDataCase
{
    size_t bytes;
    const char* expected; // the device call, or null for none
};

TEST(ComputeBuffer, UploadsAndReadBacksAreClampedToWholeElements)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    // Four elements of 12 bytes, 48 bytes in all.
    ComputeBuffer buffer(4, 12, 0);
    // Kept as text now, because the ID is 0 after Release and the last check still needs it.
    const std::string id = std::to_string(buffer.GetBufferID());
    ASSERT_NE(buffer.GetBufferID(), 0u);
    EXPECT_EQ(device.computeBufferCalls, (std::vector<std::string>{"create " + id + " 4x12 flags 0"}));
    // 100 is cut to the buffer's 48, and 30 to two whole elements, 24. With 11 not even one
    // element fits, yet the device is still called with 0; only a size of 0 makes no call.
    const BufferDataCase cases[] = {{48, "48"}, {100, "48"}, {30, "24"}, {11, "0"}, {0, nullptr}};
    // As large as the biggest case, so that the sizes passed never exceed the memory behind them.
    uint8_t data[100] = {};
    for (const BufferDataCase& test : cases)
    {
        device.computeBufferCalls.clear();
        buffer.SetData(data, test.bytes);
        buffer.GetData(data, test.bytes);
        const std::vector<std::string> expected =
            test.expected != nullptr
                ? std::vector<std::string>{"set " + id + " " + test.expected, "get " + id + " " + test.expected}
                : std::vector<std::string>{};
        EXPECT_EQ(device.computeBufferCalls, expected) << test.bytes << " bytes";
    }
    device.computeBufferCalls.clear();
    // Neither the null data here nor the upload after Release reaches the device, which leaves the
    // destroy call alone in the list.
    buffer.SetData(nullptr, 48);
    buffer.Release();
    EXPECT_EQ(buffer.GetBufferID(), 0u);
    buffer.SetData(data, 48);
    EXPECT_EQ(device.computeBufferCalls, (std::vector<std::string>{"destroy " + id}));
}

TEST(ComputeBuffer, OnlyAppendAndCounterBuffersHaveTheirCountCopied)
{
    ShaderTestDevice device(kGfxRendererD3D11);
    ComputeBuffer plain(4, 4, 0), append(4, 4, ComputeBuffer::kTypeAppend), counter(4, 4, ComputeBuffer::kTypeCounter),
        destination(4, 4, 0);
    // Counts every live buffer in the process, so it also relies on earlier tests having released
    // theirs.
    EXPECT_EQ(ComputeBuffer::GetLiveBuffers().size(), 4u);
    // Forgets the four creation calls, leaving only the copies to compare.
    device.computeBufferCalls.clear();
    // The first three calls are dropped: a source without a count, a null source and a null
    // destination.
    ComputeBuffer::CopyCount(&plain, &destination, 0);
    ComputeBuffer::CopyCount(nullptr, &destination, 0);
    ComputeBuffer::CopyCount(&append, nullptr, 0);
    ComputeBuffer::CopyCount(&append, &destination, 8);
    ComputeBuffer::CopyCount(&counter, &destination, 4);
    const std::string to = " " + std::to_string(destination.GetBufferID());
    EXPECT_EQ(device.computeBufferCalls,
              (std::vector<std::string>{"copy count " + std::to_string(append.GetBufferID()) + to + " 8",
                                        "copy count " + std::to_string(counter.GetBufferID()) + to + " 4"}));
}
} // namespace
