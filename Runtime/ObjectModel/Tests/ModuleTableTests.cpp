#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// The object model's test program has no library that fills a module's row: every test here
// fills rows of its own and empties them again.
std::vector<std::string> s_ModuleRowLog;
void SetupUI() { s_ModuleRowLog.push_back("setup UI"); }
void CleanupUI() { s_ModuleRowLog.push_back("cleanup UI"); }
void SetupPhysics2D() { s_ModuleRowLog.push_back("setup Physics2D"); }
void CleanupPhysics2D() { s_ModuleRowLog.push_back("cleanup Physics2D"); }

void EmptyRows(std::initializer_list<PlayerModule> modules)
{
    for (PlayerModule module : modules)
        SetModuleLifetime({module, nullptr, nullptr});
}
} // namespace

TEST(ModuleTable, RefillingARowIsReportedOnlyWhenOtherFunctionsClaimIt)
{
    LogCapture log;
    SetModuleLifetime({PlayerModule::UI, &SetupUI, &CleanupUI});
    SetModuleLifetime({PlayerModule::UI, &SetupUI, &CleanupUI}); // a library's registration run again
    EXPECT_EQ("", log.GetText());

    SetModuleLifetime({PlayerModule::UI, &SetupPhysics2D, &CleanupUI});
    EXPECT_EQ(1, log.Count("Module: UI is filled by two different libraries"));
    EXPECT_EQ(&SetupPhysics2D, GetModuleLifetime(PlayerModule::UI).setup) << "the later filling wins";

    EmptyRows({PlayerModule::UI});
    EXPECT_EQ(1, log.Count("two different libraries")) << "emptying a row is no claim";
    EXPECT_EQ(nullptr, GetModuleLifetime(PlayerModule::UI).setup);
    EXPECT_EQ(nullptr, GetModuleLifetime(PlayerModule::UI).cleanup);
    SetModuleLifetime({PlayerModule::UI, &SetupUI, &CleanupUI});
    EXPECT_EQ(1, log.Count("two different libraries")) << "filling an empty row is no claim";
    EmptyRows({PlayerModule::UI});
}

// A module whose work no library did yet takes its row like any other: the player's module
// manager reaches it through the module's entry, in the module list's order, and an empty row
// does nothing.
TEST(ModuleTable, ThePlayersModuleManagerRunsEveryFilledRowInModuleOrder)
{
    s_ModuleRowLog.clear();
    SetupModule(PlayerModule::Physics2D);
    CleanupModule(PlayerModule::Physics2D);
    EXPECT_TRUE(s_ModuleRowLog.empty()) << "an empty row";

    SetModuleLifetime({PlayerModule::Physics2D, &SetupPhysics2D, &CleanupPhysics2D});
    SetModuleLifetime({PlayerModule::UI, &SetupUI, &CleanupUI});
    ModuleManager& player = ModuleManager::Get();
    player.InvokeSetup();
    player.InvokeCleanupAllModules();
    EmptyRows({PlayerModule::UI, PlayerModule::Physics2D});
    player.InvokeSetup();
    EXPECT_EQ((std::vector<std::string>{"setup UI", "setup Physics2D", "cleanup UI", "cleanup Physics2D"}),
              s_ModuleRowLog);
}

// The bindings layer registers a module's internal calls under the module's name
// (artifacts/generated/common/modules/<name>.order); the module's entry looks them up by it.
TEST(ModuleTable, TheModulesWithBindingsAreNamedAsTheBindingsRegisterThem)
{
    EXPECT_EQ(13, kPlayerModuleCount);
    const std::pair<PlayerModule, const char*> named[] = {{PlayerModule::Animation, "Animation"},
                                                          {PlayerModule::Physics, "Physics"},
                                                          {PlayerModule::Audio, "Audio"},
                                                          {PlayerModule::TextRendering, "TextRendering"}};
    for (const auto& [module, name] : named)
        EXPECT_STREQ(name, GetModuleName(module));
}
