// Material property blocks filled and read by scripts.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunPropertyBlockTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.PropertyBlockTests::") + method).c_str());
}
} // namespace

TEST(PropertyBlockBindings, SetReplacesAddAppendsAndMissingNamesReadNeutral)
{
    // Textures reach blocks by their device handles: they need the device they upload to.
    NullGfxDevice device;
    SetGfxDevice(&device);
    KavriTestSupport::LogCapture log;
    // Add keeps the first record of a name for reading; Clear empties the block.
    EXPECT_EQ("2 3 4 5 0.5 9 9|0 (0.0, 0.0, 0.0, 0.0) True True|True True True|0 True",
              RunPropertyBlockTest("SetAddGetAndClear"));
    EXPECT_EQ(1, log.Count("Invalid argument for SetTexture()")) << log.Text();
    EXPECT_EQ(1, log.Count("Invalid argument for AddTexture()")) << log.Text();
    SetGfxDevice(nullptr);
}

TEST(PropertyBlockBindings, ABlockWithoutItsNativeSideRaisesGetRefAfterTheTextureTest)
{
    EXPECT_EQ("System.NullReferenceException: GetRef", RunPropertyBlockTest("FloatOfAnUnmadeBlock"));
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("logged", RunPropertyBlockTest("NullTextureOnAnUnmadeBlock"));
    EXPECT_TRUE(log.Contains("Invalid argument for SetTexture()")) << log.Text();
}
