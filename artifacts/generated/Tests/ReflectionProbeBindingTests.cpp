// Reflection probes as scripts set them up and render them, and the probes that light a renderer,
// through the reflection-probe and renderer bindings on the real runtime.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/RenderTextureTestCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunReflectionProbeTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ReflectionProbeTests::") + method).c_str());
}

struct ReflectionProbeBindingCase
{
    const char* method;
    const char* expected;
};

void ExpectReflectionProbeResults(const ReflectionProbeBindingCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(cases[i].expected, RunReflectionProbeTest(cases[i].method)) << cases[i].method;
}
} // namespace

TEST(ReflectionProbeBindings, ScriptsSetUpProbes)
{
    const ReflectionProbeBindingCase cases[] = {
        // A new probe's values, then every plain setting stored as given, with no request made.
        {"PlainSettings", "Cube Baked OnAwake AllFacesAtOnce 128 1 (10000 10000 10000) (0 0 0) 300 1000000 100000 -1 "
                          "Skybox (192 302 475 0) 1000 True False|"
                          "Card Baked OnAwake IndividualFaces 3 -3 (1000 2000 3000) (4000 5000 6000) 1 0 -2000 6 "
                          "SolidColor (250 500 750 1000) -1000 False True|0 0"},
        // Changes of a realtime probe's mode, refresh mode and textures ask for one full render;
        // the current value asks for nothing; the texture follows the mode; a destroyed texture
        // reads as null.
        {"ChangesReachTheProbeManager",
         "0 0|0 0|1 0|0 0|0 0|1 0 EveryFrame|1 0|0 0|1 0 True True|0 0 True True True True"},
        // Extents are half the absolute size: (-4, 2, 6) gives (2, 1, 3).
        {"Bounds", "(1500 2000 3000) (2000 1000 3000)"},
        {"RenderProbeOfADestroyedProbe", "System.NullReferenceException: "},
        // No target: nothing drawn, nothing raised.
        {"BlendWithoutATarget", "False False"},
    };
    ExpectReflectionProbeResults(cases, std::size(cases));
}

TEST(ReflectionProbeBindings, BlendsDrawIntoTheTargetWithTheWeightClamped)
{
    // The null device as the current one, able to render into cube maps.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    EnableRenderTextureTestCaps(caps);
    caps.hasRenderToCubemap = true;
    NullGfxDevice device;
    SetGfxDevice(&device);
    EXPECT_EQ("False True 1000 True 0 True 250", RunReflectionProbeTest("BlendIntoATarget"));
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = savedCaps;
}

TEST(ReflectionProbeBindings, TheTextureOfAnUnknownModeIsLoggedAndNull)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("5 True", RunReflectionProbeTest("TextureOfAnUnknownMode"));
    EXPECT_EQ(1, log.Count("Unknown probe mode: 5")) << log.Text();
}

TEST(ReflectionProbeBindings, RendersAreScheduledOnceUntilDone)
{
    // Run one after the other: the second method finds the first one's render a frame later.
    const ReflectionProbeBindingCase cases[] = {
        // The current frame's identifier, the same again while under way; an identifier before
        // any finished render counts as finished.
        {"RenderProbeQueuesItsSteps", "True True False True"},
        // Still under way a frame later: the same identifier, and still its six face steps and two
        // filtering steps only. Then all faces in one step; a realtime probe without time slicing
        // (the mode change asks for a full render first) one full render.
        {"RenderProbeInALaterFrame", "True True 0 8|True 0 3|1 0 True 1 0"},
    };
    ExpectReflectionProbeResults(cases, std::size(cases));
}

TEST(ReflectionProbeBindings, RenderersListTheProbesAroundThem)
{
    const ReflectionProbeBindingCase cases[] = {
        // Blended A and B (B inside A: A gets 1 - 4/8); the one-element array replaced by one of
        // three and the list's version moved. Simple usage: the first takes all; a larger array
        // is kept. The anchor moves the box onto C: C and A by their overlaps, 8 / (8 + 6). Usage
        // off: empty.
        {"ClosestProbes", "3 A:500 B:500 C:0 capacity 3 changed|3 A:1000 B:0 C:0 capacity 8|2 C:571 A:429|0"},
        {"ProbesComeAndGo", "0|1 Near:1000|0"},
        {"ClosestProbesOfADestroyedRenderer", "System.NullReferenceException: "},
    };
    ExpectReflectionProbeResults(cases, std::size(cases));
    EXPECT_EQ(0u, RunReflectionProbeTest("ClosestProbesIntoNull").find("System.ArgumentNullException: "));
}
