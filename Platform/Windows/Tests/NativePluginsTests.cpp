// Native plug-ins loaded from a data folder's "Plugins" folder: entry points present and
// absent, load order, device and render events (also through the graphics device's hook), and
// names that must be refused.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include "Platform/Windows/NativePlugins.h"
#include "Runtime/Foundation/Tests/TemporaryFolder.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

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

int g_FakeDevice;
int g_DeviceSteps;
void* FakeDevice() { return &g_FakeDevice; }
int FakeRendererType() { return 17; }
void BeforePluginRender() { ++g_DeviceSteps; }
void AfterPluginRender() { g_DeviceSteps += 100; }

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
        SetNativePluginDeviceHooks(NativePluginDeviceHooks());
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
    NullGfxDevice device;
    device.InsertCustomMarker(9);
    EXPECT_EQ(CallLog(full), "render(9);");
    ClearCallLog(full);

    // Without a device render events reach nobody; with one, each is wrapped by the device.
    PluginsRenderEvent(5);
    EXPECT_EQ(CallLog(full), "");
    NativePluginDeviceHooks hooks;
    hooks.getNativeDevice = FakeDevice;
    hooks.getRendererType = FakeRendererType;
    hooks.beforePluginRender = BeforePluginRender;
    hooks.afterPluginRender = AfterPluginRender;
    SetNativePluginDeviceHooks(hooks);
    g_DeviceSteps = 0;
    PluginsRenderEvent(5);
    PluginsSetGraphicsDevice(nullptr, 2, 1);
    EXPECT_EQ(CallLog(full), "render(5);device((nil),2,1);");
    EXPECT_EQ(g_DeviceSteps, 101);
    dlclose(full);
}

TEST_F(NativePlugins, APluginLoadedWhileADeviceExistsIsToldOfItAtOnce)
{
    NativePluginDeviceHooks hooks;
    hooks.getNativeDevice = FakeDevice;
    hooks.getRendererType = FakeRendererType;
    SetNativePluginDeviceHooks(hooks);
    CopyFile(KAVRI_TEST_PLUGIN_FULL, m_Data / "Plugins/Late.so");
    const KavriStr expectedPath((m_Data / "Plugins/Late.so").c_str());
    EXPECT_EQ(KavriStr(FindAndLoadNativePlugin("Late")), expectedPath);

    void* late = dlopen(expectedPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(late, nullptr);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "device(%p,17,0);", static_cast<void*>(&g_FakeDevice));
    EXPECT_EQ(CallLog(late), expected);
    // Only absolute paths are ever handed to the loader.
    EXPECT_EQ(LoadNativePluginLibrary("Late.so"), nullptr);
    EXPECT_EQ(LoadNativePluginLibrary(nullptr), nullptr);
    dlclose(late);
}
