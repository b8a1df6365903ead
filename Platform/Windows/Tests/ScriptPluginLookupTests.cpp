// The scripting runtime's plug-in lookup reaches the player's plug-in loader through the platform
// table: a library that a script imports by name is found in "Plugins", loaded and registered
// like a preloaded plug-in.
// (The plug-in has no entry points, so the other plug-in tests' event counts stay their own.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "Platform/Windows/Services/NativePlugins.h"
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Runtime/Mono/ScriptingPluginResolver.h"
#include "Tests/Support/TemporaryFolder.h"

TEST(ScriptPluginLookup, ScriptLibraryNamesGoThroughThePlayersPluginLoader)
{
    TemporaryFolder data;
    mkdir((data / "Plugins").c_str(), 0700);
    TemporaryFolder::WriteFile(data / "Plugins/Scripted.so", TemporaryFolder::ReadFile(KAVRI_TEST_PLUGIN_BARE));
    SetNativePluginDataFolder(KavriStr(data.Path().c_str()));
    WindowsPlatformServices platform;
    InstallPlatformServices(&platform);
    const int before = GetNativePluginCount();

    EXPECT_EQ(KavriStr(FindNativePluginForScripts("Scripted")), KavriStr((data / "Plugins/Scripted.so").c_str()));
    EXPECT_EQ(GetNativePluginCount(), before + 1);
    // Not shipped: left to the runtime's own search. With a folder: refused outright.
    EXPECT_STREQ(FindNativePluginForScripts("NotShipped"), "NotShipped");
    EXPECT_EQ(FindNativePluginForScripts("../Plugins/Scripted"), nullptr);
    EXPECT_EQ(GetNativePluginCount(), before + 1);
    InstallPlatformServices(nullptr);
    SetNativePluginDataFolder(KavriStr());
}
