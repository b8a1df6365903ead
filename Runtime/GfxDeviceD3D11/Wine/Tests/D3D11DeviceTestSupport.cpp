/*
 * Keeps one Direct3D 11 device in a static pointer and hands it to the tests, so the cost of
 * creation is paid again only when the command-line options change. Both ways to get a device end
 * in the same reset of swap chain, target, viewport and scissor, so a test does not start from
 * what the previous one left there. Options have to be in place before creation, and the old
 * device has to be gone before a new one is made. The remaining helpers read pixels back for
 * comparison and turn HLSL source into the program text the device accepts.
 */
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11DeviceTestSupport.h"
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11SwapChain.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"

namespace D3D11TestSupport
{
namespace
{
GfxDeviceD3D11* s_Device = nullptr;
bool s_HasOptions = false;

// Clearing the pointer makes a second call harmless: the environment's tear-down may run after a
// recreation that already destroyed the device and then failed to make another.
void DestroyDevice()
{
    if (s_Device != nullptr)
        KAVRI_DELETE(s_Device, kMemGfxDevice);
    s_Device = nullptr;
}

class DeviceEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once after the last test and owns the environment object, which is
    // therefore not deleted here.
    void TearDown() override { DestroyDevice(); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

void UseOptions(std::vector<const char*> options)
{
    // The first argument is the program name, not an option. With no options the list has one
    // entry and s_HasOptions is false; with one option it has two and the flag is true.
    options.insert(options.begin(), "player");
    SetupArgv(int(options.size()), options.data());
    s_HasOptions = options.size() > 1;
}
}

GfxDeviceD3D11* GetTestDevice()
{
    // A device left by RecreateTestDevice still carries its forced options, so it is dropped and
    // the argument list emptied before the default device is made below.
    if (s_HasOptions)
    {
        DestroyDevice();
        UseOptions({});
    }
    if (s_Device == nullptr)
        s_Device = static_cast<GfxDeviceD3D11*>(CreateGfxDeviceD3D11());
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns a pointer. Callers have to check for null themselves.
    EXPECT_NE(nullptr, s_Device) << "Wine's Direct3D 11 gave no device";
    if (s_Device != nullptr)
        ResetTestDevice(*s_Device);
    return s_Device;
}

GfxDeviceD3D11* RecreateTestDevice(std::vector<const char*> options)
{
    DestroyDevice();
    UseOptions(options);
    s_Device = static_cast<GfxDeviceD3D11*>(CreateGfxDeviceD3D11());
    if (s_Device != nullptr)
        ResetTestDevice(*s_Device);
    return s_Device;
}

void ResetTestDevice(GfxDeviceD3D11& device)
{
    int colorBytes, displayBytes, depthBytes, samples;
    EXPECT_TRUE(SetupSwapChainD3D11(device, nullptr, 320, 240, 320, 240, 0, false, false, 0, 1, colorBytes,
                                    displayBytes, depthBytes, samples));
    device.SetMaxBufferedFrames(1);
    device.SetSRGBWrite(false);
    device.DisableScissor();
    device.SetBackBufferAsRenderTarget();
    device.SetViewport(RectInt(0, 0, 320, 240));
}

Pixel ReadPixel(GfxDeviceD3D11& device, int x, int y)
{
    // Zeroed first, so a refused capture gives a transparent black pixel besides the recorded
    // failure.
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(x, y, 1, 1, rgba)) << x << "," << y;
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

void ExpectPixel(GfxDeviceD3D11& device, int x, int y, Pixel expected, int tolerance)
{
    const Pixel got = ReadPixel(device, x, y);
    EXPECT_NEAR(expected.r, got.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(expected.g, got.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(expected.b, got.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(expected.a, got.a, tolerance) << "alpha at " << x << "," << y;
}

std::vector<uint8_t> CompileHLSL(const char* source, const char* profile)
{
    // A function-local static, so the library is loaded on the first call and stays loaded for
    // later ones.
    static HMODULE s_Compiler = LoadLibraryA("d3dcompiler_47.dll");
    EXPECT_NE(nullptr, s_Compiler) << "no d3dcompiler_47.dll";
    if (s_Compiler == nullptr)
        return {};
    auto compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(s_Compiler, "D3DCompile")));
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr = compile(source, strlen(source), "test", nullptr, nullptr, "main", profile, 0, 0, &code, &errors);
    std::vector<uint8_t> bytes;
    if (SUCCEEDED(hr) && code != nullptr)
    {
        const uint8_t* data = static_cast<const uint8_t*>(code->GetBufferPointer());
        bytes.assign(data, data + code->GetBufferSize());
    }
    else
        ADD_FAILURE() << "HLSL did not compile: "
                      << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    // Both blobs are released only after the bytes and the error text have been copied out of
    // them. The compiler can also fill the error blob with warnings on success, so each is tested
    // separately.
    if (code != nullptr)
        code->Release();
    if (errors != nullptr)
        errors->Release();
    return bytes;
}

std::string ProgramText(const char* profile, const std::vector<uint8_t>& bytecode)
{
    std::string text = std::string(profile) + "\n";
    // High four bits first: the byte 0x4F gives 4 and 15, hence the letters "ep".
    for (uint8_t byte : bytecode)
    {
        text += char('a' + (byte >> 4));
        text += char('a' + (byte & 0xF));
    }
    return text;
}
}
