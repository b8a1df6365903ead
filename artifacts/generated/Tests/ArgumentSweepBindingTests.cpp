// Every rendering binding that takes numbers, called by a script with NaN, infinities, negative
// and huge values on the real runtime with a recording device: each call raises or clamps, and
// none reaches undefined behaviour (the sanitizer build ends the process on the first that does).
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
class RenderingArgumentSweep : public testing::TestWithParam<const char*>
{
protected:
    RenderingArgumentSweep() { SetGfxDevice(&m_Device); }
    ~RenderingArgumentSweep() override { SetGfxDevice(nullptr); }

    RecordingGfxDevice m_Device;
};

const char* const kSweptTypes[] = {
    "GL",
    "Graphics",
    "QualitySettings",
    "RenderSettings",
    "Screen",
    "Shader",
    "Texture",
    "GeometryUtility",
    "Camera",
    "Light",
    "LineRenderer",
    "TrailRenderer",
    "Texture2D",
    "RenderTexture",
    "Cubemap",
    "Texture3D",
    "Mesh",
    "Material",
    "MaterialPropertyBlock",
    "CommandBuffer",
    "Projector",
    "LensFlare",
    "LODGroup",
    "ReflectionProbe",
};
} // namespace

TEST_P(RenderingArgumentSweep, HostileNumbersAreRefusedOrClamped)
{
    KavriTestSupport::LogCapture log; // the refusals are logged; only the process's survival counts
    const std::string calls =
        RunManaged((std::string("KavriBindingTests.ArgumentSweepTests::Sweep") + GetParam()).c_str());
    EXPECT_GT(std::atoi(calls.c_str()), 0) << calls;
}

INSTANTIATE_TEST_SUITE_P(RenderingBindings, RenderingArgumentSweep, testing::ValuesIn(kSweptTypes));
