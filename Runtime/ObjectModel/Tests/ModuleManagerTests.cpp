/*
 * Loads a ModuleManager with two small modules whose functions append to one shared log, so that
 * the order of calls can be compared as a list of strings. The entry functions take no arguments
 * and reach their manager through s_ModuleManager, so that pointer must name the right manager
 * before anything triggers a load. Two tests without the fixture fill the callback lists past
 * their capacity and compare the player's module list with the class registrations it leads to.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Modules/ClassRegistrationContext.h"
#include "Runtime/ObjectModel/Modules/ModuleEntryPoints.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"

namespace
{
// Two small modules that register into the manager under test and log every call.
ModuleManager* s_ModuleManager = nullptr;
// Compared by address in ModuleAClasses, which shows that the manager hands on the caller's own
// context and not another one.
ClassRegistrationContext* s_ExpectedContext = nullptr;
// Shared by all the callbacks; it has to be cleared whenever a new manager is put to the test, or
// the calls of the previous one would count.
std::vector<std::string> s_ModuleLog;
// Set once and not reset, since the initialiser is entered only once per process. The first load
// of module B is therefore the one that shows the order.
bool s_PendingInitializerRan = false;

void ModuleASetup() { s_ModuleLog.push_back("setup A"); }
void ModuleAClasses(ClassRegistrationContext& context)
{
    s_ModuleLog.push_back(&context == s_ExpectedContext ? "classes A" : "classes A: wrong context");
}
void ModuleAICalls() { s_ModuleLog.push_back("icalls A"); }
void ModuleACleanup() { s_ModuleLog.push_back("cleanup A"); }
void ModuleAInit(ModuleManager& manager)
{
    s_ModuleLog.push_back(&manager == s_ModuleManager ? "init A" : "init A: wrong manager");
}
void ModuleBSetup() { s_ModuleLog.push_back("setup B"); }
void ModuleBClasses(ClassRegistrationContext&) { s_ModuleLog.push_back("classes B"); }
void ModuleBICalls() { s_ModuleLog.push_back("icalls B"); }
void ModuleBCleanup() { s_ModuleLog.push_back("cleanup B"); }
void ModuleBInit(ModuleManager&)
{
    // A wrong order changes the text, so the comparison with kLoadLog fails and prints the reason.
    s_ModuleLog.push_back(s_PendingInitializerRan ? "init B" : "init B: before the pending initialisers");
}

void PendingInitializer() { s_PendingInitializerRan = true; }

void RegisterTestModuleA()
{
    s_ModuleLog.push_back("entry A");
    s_ModuleManager->AddSetupCallback(&ModuleASetup);
    s_ModuleManager->AddRegisterClassesCallback(&ModuleAClasses);
    s_ModuleManager->AddRegisterICallsCallback(&ModuleAICalls);
    s_ModuleManager->AddCleanupAllModulesCallback(&ModuleACleanup);
    s_ModuleManager->AddInitCallback(&ModuleAInit);
}

void RegisterTestModuleB()
{
    s_ModuleLog.push_back("entry B");
    // A module may enter an (initialise, clean-up) pair; Load runs it before the init callbacks.
    static bool s_Entered = false;
    // The entry runs again for each manager that loads this list, while the pair goes to a
    // registry outside the manager. The static flag keeps it from being entered once per manager.
    if (!s_Entered)
    {
        s_Entered = true;
        // The pair has no clean-up half, hence the null second function.
        RegisterInitCleanupCallbacks(&PendingInitializer, nullptr, 0);
    }
    s_ModuleManager->AddSetupCallback(&ModuleBSetup);
    s_ModuleManager->AddRegisterClassesCallback(&ModuleBClasses);
    s_ModuleManager->AddRegisterICallsCallback(&ModuleBICalls);
    s_ModuleManager->AddCleanupAllModulesCallback(&ModuleBCleanup);
    s_ModuleManager->AddInitCallback(&ModuleBInit);
}

// The order here is the order expected in every log: A before B.
const ModuleEntryFunction kTestModules[] = {&RegisterTestModuleA, &RegisterTestModuleB};

class ModuleManagerTest : public ::testing::Test
{
protected:
    // The manager is constructed before the body sets s_ModuleManager, so this relies on the
    // constructor not calling the entries; they run on the first load.
    ModuleManagerTest() : m_Manager(kTestModules, 2)
    {
        s_ModuleManager = &m_Manager;
        s_ExpectedContext = &m_Context;
        s_ModuleLog.clear();
    }
    // Runs before the members are destroyed. It also drops the address of a test's local manager,
    // which is already gone by this point.
    ~ModuleManagerTest() override { s_ModuleManager = nullptr; }

    ModuleManager m_Manager;
    ClassRegistrationContext m_Context;
};

// Both entries come before both init callbacks: loading is two passes over the modules, not entry
// and init module by module.
const std::vector<std::string> kLoadLog = {"entry A", "entry B", "init A", "init B"};
} // namespace

TEST_F(ModuleManagerTest, LoadRunsEveryModuleOnceInListOrderThenTheInitCallbacks)
{
    EXPECT_FALSE(m_Manager.IsLoaded());
    m_Manager.Load();
    EXPECT_TRUE(m_Manager.IsLoaded());
    EXPECT_EQ(kLoadLog, s_ModuleLog);

    // The second call must leave the log at its four lines; running the entries again would append
    // "entry A" and "entry B".
    m_Manager.Load();
    EXPECT_EQ(kLoadLog, s_ModuleLog);
    EXPECT_EQ(2, m_Manager.GetSetupCallbacks().GetRegisteredCount());
}

// Runs each invocation on a manager that nobody loaded, so the log shows the implied load first
// and then only the callbacks of the list in question.
TEST_F(ModuleManagerTest, EveryInvokeLoadsFirstAndCallsItsOwnListInModuleOrder)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing and so convert to this plain function pointer; they get the
        // manager and the context as arguments.
        void (*invoke)(ModuleManager&, ClassRegistrationContext&);
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"setup", [](ModuleManager& m, ClassRegistrationContext&) { m.InvokeSetup(); }, {"setup A", "setup B"}},
        {"classes",
         [](ModuleManager& m, ClassRegistrationContext& c) { m.InvokeRegisterClasses(c); },
         {"classes A", "classes B"}},
        {"icalls",
         [](ModuleManager& m, ClassRegistrationContext&) { m.InvokeRegisterICalls(); },
         {"icalls A", "icalls B"}},
        {"cleanup",
         [](ModuleManager& m, ClassRegistrationContext&) { m.InvokeCleanupAllModules(); },
         {"cleanup A", "cleanup B"}},
    };
    for (const Case& test : cases)
    {
        // A fresh manager for each case, because one already loaded would hide whether the
        // invocation loads by itself.
        ModuleManager manager(kTestModules, 2);
        // Must come before the invocation: the pointer still names the fixture's manager or the
        // previous case's, and the entries would register there, leaving this manager's lists
        // empty.
        s_ModuleManager = &manager;
        s_ModuleLog.clear();
        test.invoke(manager, m_Context);
        test.invoke(manager, m_Context);
        // Loaded once, the list called on every invocation.
        std::vector<std::string> expected = kLoadLog;
        // Appended twice for the two invocations. For "setup" the whole log is entry A, entry B,
        // init A, init B, setup A, setup B, setup A, setup B.
        expected.insert(expected.end(), test.calls.begin(), test.calls.end());
        expected.insert(expected.end(), test.calls.begin(), test.calls.end());
        EXPECT_EQ(expected, s_ModuleLog) << test.name;
    }
}

namespace
{
// Each N gives a separate function, so IsRegistered can tell by address which registration was
// dropped.
template<int N> void SetupN() {}
template<int N> void ClassesN(ClassRegistrationContext&) {}
template<int N> void InitN(ModuleManager&) {}

// The comma folds run from left to right, so N = 0 is registered first and N = 20 last in each
// list.
template<int... N> void AddTwentyOneSetups(ModuleManager& manager, std::integer_sequence<int, N...>)
{
    (manager.AddSetupCallback(&SetupN<N>), ...);
    (manager.AddRegisterICallsCallback(&SetupN<N>), ...);
    (manager.AddCleanupAllModulesCallback(&SetupN<N>), ...);
    (manager.AddRegisterClassesCallback(&ClassesN<N>), ...);
    (manager.AddInitCallback(&InitN<N>), ...);
}
} // namespace

// The manager has no modules and is never loaded; the lists are filled directly. With N from 0 to
// 20 the first twenty fit, and the twenty-first, N = 20, is the one that must be absent.
TEST(ModuleManager, EveryListHoldsTwentyCallbacksAndDropsTheRest)
{
    ModuleManager manager(nullptr, 0);
    AddTwentyOneSetups(manager, std::make_integer_sequence<int, 21>());

    EXPECT_EQ(20, manager.GetSetupCallbacks().GetRegisteredCount());
    EXPECT_FALSE(manager.GetSetupCallbacks().IsRegistered(&SetupN<20>));
    EXPECT_EQ(20, manager.GetRegisterICallsCallbacks().GetRegisteredCount());
    EXPECT_FALSE(manager.GetRegisterICallsCallbacks().IsRegistered(&SetupN<20>));
    EXPECT_EQ(20, manager.GetCleanupAllModulesCallbacks().GetRegisteredCount());
    EXPECT_FALSE(manager.GetCleanupAllModulesCallbacks().IsRegistered(&SetupN<20>));
    EXPECT_EQ(20, manager.GetRegisterClassesCallbacks().GetRegisteredCount());
    EXPECT_FALSE(manager.GetRegisterClassesCallbacks().IsRegistered(&ClassesN<20>));
    EXPECT_EQ(20, manager.GetInitCallbacks().GetRegisteredCount());
    EXPECT_FALSE(manager.GetInitCallbacks().IsRegistered(&InitN<20>));
}

TEST(ModuleManager, PlayerLoadsTheThirteenModulesWhoseClassRegistrationsFollowThatOrder)
{
    // Filled in by the call below through a reference.
    int count = 0;
    const ModuleEntryFunction* entries = GetPlayerModuleEntryFunctions(count);
    const ModuleEntryFunction expectedEntries[] = {&RegisterModule_UI,
                                                   &RegisterModule_NScreen,
                                                   &RegisterModule_Animation,
                                                   &RegisterModule_ParticleSystem,
                                                   &RegisterModule_ParticlesLegacy,
                                                   &RegisterModule_Terrain,
                                                   &RegisterModule_AI,
                                                   &RegisterModule_TerrainPhysics,
                                                   &RegisterModule_Physics,
                                                   &RegisterModule_Physics2D,
                                                   &RegisterModule_Audio,
                                                   &RegisterModule_TextRendering,
                                                   &RegisterModule_Umbra};
    // Stops the test on a different count, since the loop would otherwise index past the thirteen
    // expected entries.
    ASSERT_EQ(13, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(expectedEntries[i], entries[i]) << "entry " << i;

    // This is the process-wide manager, which another test may have loaded already; that does no
    // harm, as a repeated Load changes nothing.
    ModuleManager& player = ModuleManager::Get();
    player.Load();
    // Each entry adds one class registration while it runs, so slot i of the callback list belongs
    // to entry i of the module list. Moving a module in one list without the other fails here.
    void (*const expectedClassRegistrations[])(ClassRegistrationContext&) = {&RegisterModuleClasses_UI,
                                                                             &RegisterModuleClasses_NScreen,
                                                                             &RegisterModuleClasses_Animation,
                                                                             &RegisterModuleClasses_ParticleSystem,
                                                                             &RegisterModuleClasses_ParticlesLegacy,
                                                                             &RegisterModuleClasses_Terrain,
                                                                             &RegisterModuleClasses_AI,
                                                                             &RegisterModuleClasses_TerrainPhysics,
                                                                             &RegisterModuleClasses_Physics,
                                                                             &RegisterModuleClasses_Physics2D,
                                                                             &RegisterModuleClasses_Audio,
                                                                             &RegisterModuleClasses_TextRendering,
                                                                             &RegisterModuleClasses_Umbra};
    // Thirteen fits within the twenty slots a list holds, so no player module is dropped.
    EXPECT_EQ(13, player.GetRegisterClassesCallbacks().GetRegisteredCount());
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(expectedClassRegistrations[i], player.GetRegisterClassesCallbacks().GetCallback(i)) << "slot " << i;
}
