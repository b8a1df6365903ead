// Native plug-ins loaded from a data folder's "Plugins" folder: entry points present and
// absent, load order, device and render events (also through the graphics device's hook), and
// names that must be refused.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include "Platform/Windows/Services/NativePlugins.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
void CopyFile(const std::string& from, const std::string& to)
{
    TemporaryFolder::WriteFile(to, TemporaryFolder::ReadFile(from));
}

std::string CallLog(void* module)
{
    auto log = reinterpret_cast<const char* (*)()>(dlsym(module, "TestPluginCallLog"));
    return log != nullptr ? log() : "<no log>";
}

void ClearCallLog(void* module)
{
    auto clear = reinterpret_cast<void (*)()>(dlsym(module, "TestPluginClearLog"));
    if (clear != nullptr)
        clear();
}

// A Direct3D 11 device as the plug-ins see it: a native object, and the steps around a
// plug-in's own rendering counted (1 before, 100 after).
class PluginFacingDevice : public NullGfxDevice
{
public:
    PluginFacingDevice() { m_Renderer = kGfxRendererD3D11; }
    void* GetNativeGfxDevice() override { return &native; }
    void BeforePluginRender() override { ++steps; }
    void AfterPluginRender() override { steps += 100; }

    int native = 0;
    int steps = 0;
};

class NativePlugins : public ::testing::Test
{
protected:
    NativePlugins()
    {
        mkdir((m_Data / "Plugins").c_str(), 0700);
        SetNativePluginDataFolder(KavriStr(m_Data.Path().c_str()));
    }
    ~NativePlugins() override
    {
        SetGfxDevice(nullptr);
        SetNativePluginDataFolder(KavriStr());
    }
    TemporaryFolder m_Data;
};
}

TEST_F(NativePlugins, ResolvesNamesInsideThePluginsFolderOnly)
{
    CopyFile(KAVRI_TEST_PLUGIN_BARE, m_Data / "Plugins/Bare.so");
    const KavriStr data(m_Data.Path().c_str());
    EXPECT_EQ(FindNativePluginPath(data, "Bare"), KavriStr((m_Data / "Plugins/Bare.so").c_str()));
    // A name that already carries the extension, a missing file and refused names stay as given.
    const char* unchanged[] = {"Bare.so", "Missing", "../Plugins/Bare", "sub/Bare", "sub\\Bare", "..", ""};
    for (const char* name : unchanged)
        EXPECT_EQ(FindNativePluginPath(data, name), KavriStr(name)) << name;

    // The 64-bit sub-folder wins whenever it exists, even without the file.
    mkdir((m_Data / "Plugins/x86_64").c_str(), 0700);
    EXPECT_EQ(FindNativePluginPath(data, "Bare"), KavriStr("Bare"));
    CopyFile(KAVRI_TEST_PLUGIN_BARE, m_Data / "Plugins/x86_64/Bare.so");
    EXPECT_EQ(FindNativePluginPath(data, "Bare"), KavriStr((m_Data / "Plugins/x86_64/Bare.so").c_str()));
}

TEST_F(NativePlugins, LoadsInOrderRegistersOnceAndCallsOnlyTheEntryPointsPresent)
{
    CopyFile(KAVRI_TEST_PLUGIN_FULL, m_Data / "Plugins/Full.so");
    CopyFile(KAVRI_TEST_PLUGIN_BARE, m_Data / "Plugins/Bare.so");
    const int before = GetNativePluginCount();
    int renderEventsBefore = 0;
    if (GetGfxDeviceHooks().getPluginRenderEvents != nullptr)
        GetGfxDeviceHooks().getPluginRenderEvents(renderEventsBefore);

    LoadPreloadedPlugins({"Bare", "Full", "Bare", "Missing", "../Plugins/Full"});
    ASSERT_EQ(GetNativePluginCount(), before + 2);
    EXPECT_STREQ(FindAndLoadNativePlugin("Missing"), "Missing");
    EXPECT_STREQ(FindAndLoadNativePlugin("../Plugins/Full"), "../Plugins/Full");
    EXPECT_EQ(GetNativePluginCount(), before + 2);

    void* full = dlopen((m_Data / "Plugins/Full.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(full, nullptr);
    ClearCallLog(full);

    // The bare plug-in comes first in the table and has no audio effects.
    void* definitions = nullptr;
    int effect = 0;
    EXPECT_EQ(CallNativePluginAudioEffectDefinitions(before, &definitions), 0);
    EXPECT_EQ(CallNativePluginAudioEffectDefinitions(before + 1, &effect), 3);
    EXPECT_EQ(effect, 7);
    EXPECT_EQ(CallNativePluginAudioEffectDefinitions(GetNativePluginCount(), &effect), 0);
    EXPECT_EQ(CallNativePluginAudioEffectDefinitions(-1, &effect), 0);

    // The device's render events reach the plug-ins that have a render-event entry point.
    ASSERT_NE(GetGfxDeviceHooks().getPluginRenderEvents, nullptr);
    int renderEvents = 0;
    GetGfxDeviceHooks().getPluginRenderEvents(renderEvents);
    EXPECT_EQ(renderEvents, renderEventsBefore + 1);
    NullGfxDevice markerDevice;
    markerDevice.InsertCustomMarker(9);
    EXPECT_EQ(CallLog(full), "render(9);");
    ClearCallLog(full);

    // Without a device, or with one that has no native object (the null device), render events
    // reach nobody; with one, each is wrapped by the device.
    PluginsRenderEvent(5);
    NullGfxDevice nullDevice;
    SetGfxDevice(&nullDevice);
    PluginsRenderEvent(5);
    EXPECT_EQ(CallLog(full), "");
    PluginFacingDevice device;
    SetGfxDevice(&device);
    PluginsRenderEvent(5);
    PluginsSetGraphicsDevice(nullptr, 2, 1);
    EXPECT_EQ(CallLog(full), "render(5);device((nil),2,1);");
    // One wrap (a step before, a hundred after) around each plug-in with a render-event entry
    // point, those other tests of the process loaded included.
    EXPECT_EQ(device.steps, 101 * renderEvents);
    SetGfxDevice(nullptr);
    dlclose(full);
}

TEST_F(NativePlugins, APluginLoadedWhileADeviceExistsIsToldOfItAtOnce)
{
    PluginFacingDevice device;
    SetGfxDevice(&device);
    CopyFile(KAVRI_TEST_PLUGIN_FULL, m_Data / "Plugins/Late.so");
    const KavriStr expectedPath((m_Data / "Plugins/Late.so").c_str());
    EXPECT_EQ(KavriStr(FindAndLoadNativePlugin("Late")), expectedPath);

    void* late = dlopen(expectedPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(late, nullptr);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "device(%p,%d,0);", static_cast<void*>(&device.native),
                  int(kGfxRendererD3D11));
    EXPECT_EQ(CallLog(late), expected);
    // Only absolute paths are ever handed to the loader.
    EXPECT_EQ(LoadNativePluginLibrary("Late.so"), nullptr);
    EXPECT_EQ(LoadNativePluginLibrary(nullptr), nullptr);
    SetGfxDevice(nullptr);
    dlclose(late);
}
