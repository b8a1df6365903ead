// The game builder's run-on-load methods: found in real compiled scripts in declaration order
// (the engine's assembly first), marked methods that cannot run refused naming the file, class and
// method, and the tables stored in "mainData" as the player's manager reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tools/GameBuilder/AssemblyCompiler.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/DefaultScriptingInputs.h"
#include "Tools/GameBuilder/RunOnLoadMethods.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Compiles the source into "Game.dll" and scans it after the engine's assembly.
bool CompileAndScan(const TemporaryFolder& folder, const std::string& source, std::vector<RunOnLoadMethod>& found,
                    std::string& error)
{
    // The using directive is put first because C# wants it before any namespace or class; it lets
    // each test's source write the attribute by its short name.
    TemporaryFolder::WriteFile(folder / "Game.cs", "using KavriEngine;\n" + source);
    // A compile failure returns false just as a scan failure does, so a test that expects false
    // must also look at the error text to know which step refused the source.
    if (!CompileScriptAssembly(DefaultScriptingInputs(), {folder / "Game.cs"}, folder / "Game.dll", error))
        return false;
    return FindRunOnLoadMethods(DefaultScriptingInputs(), {KAVRI_GAME_BUILDER_ENGINE_ASSEMBLY, folder / "Game.dll"},
                                found, error);
}

// Flattens each method to "assembly:namespace:class.method" so that a whole result can be compared
// as one list. A class without a namespace leaves two colons together, as in
// "Game.dll::Early.First", and the suffix makes a wrongly set engine flag break the comparison.
std::vector<std::string> FoundMethodNames(const std::vector<RunOnLoadMethod>& found)
{
    std::vector<std::string> names;
    for (const RunOnLoadMethod& method : found)
        names.push_back(method.assembly + ":" + method.nameSpace + ":" + method.className + "." + method.methodName +
                        (method.isEngine ? " (engine)" : ""));
    return names;
}
} // namespace

// The method names run against the expected order, with First declared last, so a result sorted by
// name would fail. Comparing the full list also shows that Unmarked is left out, that private and
// public methods are both found, and that the engine's assembly, scanned first, adds no entry of
// its own.
TEST(RunOnLoadMethods, AreFoundInDeclarationOrderWithTheirNamespacesAndNestedClasses)
{
    TemporaryFolder folder;
    std::vector<RunOnLoadMethod> found;
    std::string error;
    ASSERT_TRUE(
        CompileAndScan(folder,
                       "namespace Game {\n"
                       "  public class Boot {\n"
                       "    [RuntimeInitializeOnLoadMethod] static void Second() {}\n"
                       "    public static void Unmarked() {}\n"
                       "    [RuntimeInitializeOnLoadMethod] public static void Third() {}\n"
                       "    public static class Inner { [RuntimeInitializeOnLoadMethod] static void Fourth() {} }\n"
                       "  }\n"
                       "}\n"
                       "static class Early { [RuntimeInitializeOnLoadMethod] static void First() {} }\n",
                       found, error))
        << error;
    // Classes in the order they are declared (the global class comes after the namespace here),
    // nested classes after their enclosing ones.
    EXPECT_EQ(std::vector<std::string>({"Game.dll:Game:Boot.Second", "Game.dll:Game:Boot.Third",
                                        "Game.dll:Game:Boot/Inner.Fourth", "Game.dll::Early.First"}),
              FoundMethodNames(found));
}

// Each source breaks one condition: an instance method, a parameter, a generic method, and a plain
// method inside a generic class. All are valid C#, so the fault comes from the scan and not from
// the compiler.
TEST(RunOnLoadMethods, AMarkedMethodThatCannotRunIsAFaultNamingFileClassAndMethod)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    // The names are those of the compiled metadata, where a generic class with one type parameter
    // is called D`1. A class outside any namespace is written without a leading dot.
    const Case cases[] = {
        {"namespace G { class A { [RuntimeInitializeOnLoadMethod] void Instance() {} } }",
         "Game.dll: G.A.Instance: a run-on-load method must be static, not generic, and take no arguments"},
        {"class B { [RuntimeInitializeOnLoadMethod] static void Take(int count) {} }",
         "Game.dll: B.Take: a run-on-load method must be static, not generic, and take no arguments"},
        {"class C { [RuntimeInitializeOnLoadMethod] static void Make<T>() {} }",
         "Game.dll: C.Make: a run-on-load method must be static, not generic, and take no arguments"},
        {"class D<T> { [RuntimeInitializeOnLoadMethod] static void Open() {} }",
         "Game.dll: D`1.Open: a run-on-load method must be static, not generic, and take no arguments"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case means that no Game.dll of the case before can be scanned by
        // mistake.
        TemporaryFolder folder;
        std::vector<RunOnLoadMethod> found;
        std::string error;
        EXPECT_FALSE(CompileAndScan(folder, c.source, found, error)) << c.source;
        EXPECT_EQ(c.error, error) << c.source;
    }
}

// Covers two failures: an assembly that is no assembly, and a scanner program that is not there.
TEST(RunOnLoadMethods, AnAssemblyThatCannotBeReadIsAFaultNamingIt)
{
    TemporaryFolder folder;
    TemporaryFolder::WriteFile(folder / "Broken.dll", "not an assembly");
    std::vector<RunOnLoadMethod> found;
    std::string error;
    EXPECT_FALSE(FindRunOnLoadMethods(DefaultScriptingInputs(),
                                      {KAVRI_GAME_BUILDER_ENGINE_ASSEMBLY, folder / "Broken.dll"}, found, error));
    // Position 0 means the message starts with the file's name; the reason that follows the colon
    // is left open.
    EXPECT_EQ(0u, error.find("Broken.dll: cannot be loaded: ")) << error;

    // Only the scanner's path differs from the working inputs, and the only assembly passed is the
    // engine's, so the failure can be put down to the missing scanner.
    ScriptingInputs noScanner = DefaultScriptingInputs();
    noScanner.runOnLoadScanner = folder / "missing.exe";
    EXPECT_FALSE(FindRunOnLoadMethods(noScanner, {KAVRI_GAME_BUILDER_ENGINE_ASSEMBLY}, found, error));
    // The string still held the Broken.dll message before this call, so finding the scanner's name
    // shows that the second failure wrote its own.
    EXPECT_NE(std::string::npos, error.find("missing.exe' does not exist")) << error;
}

// Outside the anonymous namespace: the test classes derive from it.
class RunOnLoadFilesTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        // The scripting host's manager joins the core registration with the player's classes.
        RegisterPlayerCoreClasses();
        PersistentManagerTest::SetUp();
    }
    // Destroys the objects the test loaded from "mainData" while the manager can still list them,
    // then lets the base fixture clean up. A pointer returned by WriteAndLoad is dead after this.
    void TearDown() override
    {
        // The IDs are gathered in a separate set first, so destroying objects does not disturb the
        // loop.
        std::set<int32_t> loaded;
        Manager().GetLoadedInstanceIDsAtPath(KavriStr("mainData"), loaded);
        for (int32_t id : loaded)
            DestroySingleObject(Object::IDToPointer(id));
        PersistentManagerTest::TearDown();
    }

    // Writes a game with one empty scene and the given methods, then loads the manager back from
    // the written file. Returns null when the file holds no such object, so callers must check
    // before use. A failed write is only an expectation here, because a fatal assertion cannot be
    // used in a function that returns a value.
    RuntimeInitializeOnLoadManager* WriteAndLoad(const std::vector<RunOnLoadMethod>& methods)
    {
        GameDescription game;
        game.scenes.resize(1);
        game.scenes[0].name = "Main";
        std::string error;
        EXPECT_TRUE(WriteGameFiles(game, m_Folder.Path(), error, methods)) << error;
        // The two arrays run in parallel: entry i of each describes the same stored object.
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        for (size_t i = 0; i < pathIDs.size(); ++i)
        {
            // The class is compared before the object is fetched, so only the manager is asked
            // for; its ID in the file is first turned into an instance ID.
            if (classIDs[i] == ClassID(RuntimeInitializeOnLoadManager))
                return dynamic_pptr_cast<RuntimeInitializeOnLoadManager>(
                    PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("mainData"), pathIDs[i])));
        }
        return nullptr;
    }
};

TEST_F(RunOnLoadFilesTest, TheStoredTablesListEachNameOnceAndTheEnginesMethodsApart)
{
    // Found order: a game method, an engine method, then the first game class again.
    const std::vector<RunOnLoadMethod> methods = {{"Game.dll", "G", "A", "One", false},
                                                  {"KavriEngine.dll", "KavriEngine", "Boot", "Setup", true},
                                                  {"Game.dll", "", "B", "Two", false},
                                                  {"Game.dll", "G", "A", "Three", false}};
    RuntimeInitializeOnLoadManager* manager = WriteAndLoad(methods);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(std::vector<KavriStr>({"Game.dll", "KavriEngine.dll"}), manager->m_AssemblyNames);
    // The empty namespace is an entry like the others, here at index 2, which is what class B
    // refers to below.
    EXPECT_EQ(std::vector<KavriStr>({"G", "KavriEngine", ""}), manager->m_NamespaceNames);
    ASSERT_EQ(3u, manager->m_ClassInfos.size());
    const RuntimeInitializeOnLoadManager::ClassInfo& a = manager->m_ClassInfos[0];
    EXPECT_EQ("A", a.m_ClassName);
    EXPECT_EQ(0, a.m_AssemblyNameIndex);
    EXPECT_EQ(0, a.m_NamespaceIndex);
    // One and Three belong to the same class although two other methods were found between them,
    // so A has a single entry that counts both.
    EXPECT_EQ(2, a.m_NumOfMethods);
    EXPECT_EQ(0, a.m_MethodIndex);
    EXPECT_FALSE(a.m_IsKavriClass);
    const RuntimeInitializeOnLoadManager::ClassInfo& boot = manager->m_ClassInfos[1];
    EXPECT_EQ(1, boot.m_AssemblyNameIndex);
    // A's two methods fill places 0 and 1 of the method table, so the methods of Boot start at 2.
    EXPECT_EQ(2, boot.m_MethodIndex);
    EXPECT_TRUE(boot.m_IsKavriClass);
    EXPECT_EQ(2, manager->m_ClassInfos[2].m_NamespaceIndex);
    // A's methods are stored together; the orders keep the found order.
    std::vector<std::string> stored;
    for (const RuntimeInitializeOnLoadManager::ClassMethodInfo& method : manager->m_ClassMethodInfos)
        stored.push_back(std::to_string(method.m_ClassIndex) + method.m_MethodName.c_str() +
                         std::to_string(method.m_OrderNumber));
    // Each text is class index, method name and order number. Engine and game methods are numbered
    // apart: Setup is 0 among the engine's, while One, Two and Three are 0, 1 and 2 among the
    // game's.
    EXPECT_EQ(std::vector<std::string>({"0One0", "0Three2", "1Setup0", "2Two1"}), stored);
    EXPECT_EQ(std::vector<int32_t>({2}), manager->m_KavriMethodExecutionOrders);
    // The entries are places in the method table, listed in running order: One is at 0, Two at 3
    // and Three at 1. The engine's list above holds Setup's place, 2.
    EXPECT_EQ(std::vector<int32_t>({0, 3, 1}), manager->m_MethodExecutionOrders);
}
