// The render loops' pass set-up (SetPassWithShader) on the device client, with and without its
// render thread: with the material's own shader and values the set-ups go through the
// material's cache (the first records a display list, the later ones play it) and the real device
// receives what it receives when every set-up is applied directly; another shader or an
// element's own sheet records nothing; a change of the stencil switch records again.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using RenderingTests::RenderingFixture;
using RenderingTests::TestMaterials;

const char* const kCachedPassShader = R"(Shader "Test/RenderLoopPassCache" {
    Properties { _Tint ("Tint", Color) = (1, 0.5, 0.25, 1) }
    SubShader { Pass { Lighting Off Color [_Tint] } }
})";
const char* const kReplacementShader = R"(Shader "Test/RenderLoopPassCacheOther" {
    SubShader { Pass { Color (0, 1, 0, 1) } }
})";

// The recording device, writing down also the stencil states it is given (a set-up made while
// the stencil switch is off sets none).
class StencilNotingDevice : public RecordingGfxDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        RecordingGfxDevice::SetStencilState(state, stencilRef);
        calls.push_back("SetStencilState " + std::to_string(stencilRef));
    }
};

// The client, counting the recordings it is asked to start.
class RecordingCountingClient : public GfxDeviceClient
{
public:
    explicit RecordingCountingClient(bool renderThread) : GfxDeviceClient(renderThread, false, 256 * 1024) {}
    bool BeginRecording() override
    {
        ++recordings;
        return GfxDeviceClient::BeginRecording();
    }
    int recordings = 0;
};

struct SetUpCase
{
    const char* what;
    bool replacement;      // set up with another shader
    bool ownSheet;         // set up with an element's own sheet
    bool stencilSwitchOff; // the second and third set-ups with the switch off
    int recordings;        // of the three set-ups
};

const SetUpCase kSetUpCases[] = {
    {"the material's own shader: recorded once, played twice", false, false, false, 1},
    {"another shader: never recorded", true, false, false, 0},
    {"an element's own sheet: never recorded", false, true, false, 0},
    {"the stencil switch turned off: recorded again, then played", false, false, true, 2},
};

class RenderLoopPassCache : public RenderingFixture
{
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    }
    void TearDown() override
    {
        SetShaderStencilSwitch(true);
        Kavri::Material::ResetAllMaterialsCachedPasses();
        RenderingFixture::TearDown();
        SetGfxDevice(m_Previous);
    }

    // Three set-ups of the case on `device`; the real device's calls other than the state
    // objects it made (a recording makes them before its commands are performed).
    static std::vector<std::string> SetUpThreeTimes(const SetUpCase& c, GfxDevice& device, RecordingGfxDevice& real,
                                                    GfxDeviceClient* client)
    {
        SetGfxDevice(&device);
        TestMaterials materials;
        Kavri::Material* material = materials.Make("cached", kCachedPassShader);
        Kavri::Material* replacement = materials.Make("replacement", kReplacementShader);
        const RuntimeShader& shader = *(c.replacement ? replacement : material)->GetRuntimeShader();
        Tintral::PropertySheet elementSheet(*material->GetProperties());
        for (int i = 0; i < 3; ++i)
        {
            SetShaderStencilSwitch(!(c.stencilSwitchOff && i > 0));
            EXPECT_NE(SetPassWithShader(*material, 0, shader, GetDefaultPassContext(), 0,
                                        c.ownSheet ? &elementSheet : nullptr),
                      nullptr);
        }
        SetShaderStencilSwitch(true);
        EXPECT_EQ(device.GetFrameStats().setPassCalls, c.replacement || c.ownSheet ? 0 : 3)
            << "every set-up through the cache is counted";
        Kavri::Material::ResetAllMaterialsCachedPasses();
        if (client != nullptr)
            client->FinishRendering();
        std::vector<std::string> calls;
        for (const std::string& call : real.calls)
            if (call != "FinishRendering" && call.rfind("Create", 0) != 0)
                calls.push_back(call);
        return calls;
    }

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_F(RenderLoopPassCache, OwnShaderSetUpsRecordOnceAndPlayTheListWithTheSameDeviceCalls)
{
    for (const SetUpCase& c : kSetUpCases)
    {
        StencilNotingDevice direct;
        direct.SetThreadable(true);
        const std::vector<std::string> expected = SetUpThreeTimes(c, direct, direct, nullptr);
        ASSERT_FALSE(expected.empty()) << c.what;
        for (const bool renderThread : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (renderThread ? ", render thread" : ", no render thread"));
            StencilNotingDevice real;
            real.SetThreadable(true);
            RecordingCountingClient client(renderThread);
            client.AdoptRealDevice(real, renderThread);
            EXPECT_EQ(SetUpThreeTimes(c, client, real, &client), expected);
            EXPECT_EQ(client.recordings, c.recordings);
            SetGfxDevice(nullptr);
        }
    }
}
} // namespace
