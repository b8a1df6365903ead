// Native plug-ins called from a script through [DllImport]: the library names of an assembly go
// through the player's plug-in finder when it loads, a name with a folder or an absolute path is
// refused whatever file it names, and a plug-in found nowhere fails the call with a logged
// DllNotFoundException.
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Mono/MonoAssemblyLoading.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingPluginResolver.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

// Named, not anonymous: the test program may be built as one unit with its neighbours.
namespace ScriptingPluginTests
{
const char* const kPluginName = "KavriScriptTestPlugin";

// The platform's plug-in finder as far as these scripts need it: the one plug-in the data
// folder ships.
std::mutex s_AskedLock;
std::set<std::string> s_Asked;

class TestPluginPlatform : public PlatformServices
{
public:
    const char* FindNativePlugin(const char* name) override
    {
        static const KavriStr s_PluginPath = AppendPathName(KAVRI_MONO_TEST_DATA, "Plugins/KavriScriptTestPlugin.so");
        std::lock_guard<std::mutex> lock(s_AskedLock);
        s_Asked.insert(name);
        return std::string(name) == kPluginName ? s_PluginPath.c_str() : nullptr;
    }
};
TestPluginPlatform s_TestPluginPlatform;

class ScriptingPlugins : public testing::Test
{
protected:
    // The scripts load once, with the finder in place, as the player's would.
    static void SetUpTestSuite()
    {
        InstallPlatformServices(&s_TestPluginPlatform);
        ConsoleCapture console;
        s_Loaded = LoadAssemblyFromPath("Managed/KavriPluginScripts.dll") != nullptr;
        s_LoadConsole = new std::string(console.Text());
    }
    static void TearDownTestSuite()
    {
        InstallPlatformServices(nullptr);
        delete s_LoadConsole;
        s_LoadConsole = nullptr;
    }

    static ScriptingInvocation Call(const char* method)
    {
        ScriptingInvocation call =
            ScriptingInvocation::CreateForNamedMethod("KavriPluginScripts.dll", "KavriTests", "PluginCalls", method);
        call.arguments.AddInt(2);
        call.arguments.AddInt(3);
        return call;
    }

    static bool s_Loaded;
    static std::string* s_LoadConsole;
};

bool ScriptingPlugins::s_Loaded = false;
std::string* ScriptingPlugins::s_LoadConsole = nullptr;
} // namespace ScriptingPluginTests

using ScriptingPluginTests::ScriptingPlugins;

TEST_F(ScriptingPlugins, AScriptCallsThePluginTheFinderNamed)
{
    ASSERT_TRUE(s_Loaded);
    ScriptingInvocation add = Call("Add");
    MonoObject* result = add.InvokeChecked();
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(1005, *static_cast<int*>(MonoApi::mono_object_unbox(result)));
    std::lock_guard<std::mutex> lock(ScriptingPluginTests::s_AskedLock);
    EXPECT_EQ(1U, ScriptingPluginTests::s_Asked.count(ScriptingPluginTests::kPluginName));
}

TEST_F(ScriptingPlugins, NamesWithAFolderAreRefusedBeforeTheFinderSeesThem)
{
    ASSERT_TRUE(s_Loaded);
    // Both name the plug-in's file, so only the refusal keeps the calls from reaching it.
    for (const char* method : {"ThroughParentFolder", "ByAbsolutePath"})
    {
        KavriTestSupport::LogCapture log;
        ScriptingInvocation call = Call(method);
        EXPECT_EQ(nullptr, call.InvokeChecked()) << method;
        EXPECT_NE(nullptr, call.exception) << method;
        EXPECT_TRUE(log.Contains("DllNotFoundException")) << method << ": " << log.GetText();
    }
    EXPECT_NE(std::string::npos,
              s_LoadConsole->find("Native library \"../Plugins/KavriScriptTestPlugin.so\" is not loaded: "
                                  "plug-ins are named without a folder"))
        << *s_LoadConsole;
    std::lock_guard<std::mutex> lock(ScriptingPluginTests::s_AskedLock);
    for (const std::string& asked : ScriptingPluginTests::s_Asked)
        EXPECT_EQ(std::string::npos, asked.find('/')) << asked;
}

TEST_F(ScriptingPlugins, APluginFoundNowhereFailsTheCallWithAMessage)
{
    ASSERT_TRUE(s_Loaded);
    KavriTestSupport::LogCapture log;
    ConsoleCapture console;
    ScriptingInvocation call = Call("Missing");
    EXPECT_EQ(nullptr, call.InvokeChecked());
    EXPECT_NE(nullptr, call.exception);
    EXPECT_TRUE(log.Contains("DllNotFoundException: KavriMissingPlugin")) << log.GetText();
    // The runtime's search ends in the native-library folder, which says what it tried.
    EXPECT_TRUE(console.Contains("Fallback handler could not load library " +
                                 std::string(AppendPathName(GetNativeLibraryFolder(), "KavriMissingPlugin").c_str())))
        << console.Text();
}
