// Compute buffers as scripts make, fill and bind them.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using BindingTests::RunManaged;

namespace
{
std::string RunComputeTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ComputeTests::") + method).c_str());
}

// Compute buffers live on the device.
class ScopedComputeDevice
{
public:
    // The global pointer refers to this object's own member. That is why copying is forbidden and
    // why the destructor body resets the pointer, which happens before the member itself is
    // destroyed.
    ScopedComputeDevice() { SetGfxDevice(&m_Device); }
    ~ScopedComputeDevice() { SetGfxDevice(nullptr); }
    ScopedComputeDevice(const ScopedComputeDevice&) = delete;
    ScopedComputeDevice& operator=(const ScopedComputeDevice&) = delete;

private:
    NullGfxDevice m_Device;
};
} // namespace

TEST(ComputeBindings, BuffersAreMadeFilledAndReleasedOnce)
{
    ScopedComputeDevice device;
    // Null buffers in CopyCount and a second Release do nothing.
    EXPECT_EQ("4 16", RunComputeTest("Buffers"));
    EXPECT_EQ("System.NullReferenceException: GetRef", RunComputeTest("CountOfAReleasedBuffer"));
}

TEST(ComputeBindings, BuffersBindGloballyAndToMaterialsByTheirDeviceIdentifiers)
{
    ScopedComputeDevice device;
    EXPECT_EQ("True", RunComputeTest("Bind"));
    // Looks at the native property sheet directly, because the script's "True" alone would not
    // show which identifier was bound.
    const Tintral::PropertySheet* global = GetDefaultPassContext().properties;
    ASSERT_NE(global, nullptr);
    const auto& buffers = global->GetComputeBuffers();
    const auto bound = buffers.find(Tintral::FastPropertyName("_BindingGlobalBuffer").index);
    // Stops the test here if the name is missing, as the iterator is dereferenced next.
    ASSERT_NE(bound, buffers.end());
    EXPECT_NE(0u, bound->second);
    const auto none = buffers.find(Tintral::FastPropertyName("_BindingNoBuffer").index);
    ASSERT_NE(none, buffers.end());
    // A name bound to no buffer keeps an entry with identifier 0; it is not absent from the map.
    EXPECT_EQ(0u, none->second);
    // The empty text shows that no exception was raised.
    EXPECT_EQ("", RunComputeTest("Unbind"));
}
