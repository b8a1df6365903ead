// The run-on-load manager against real managed code: the engine's list before the game's, entries
// whose stored indices are bad skipped with a warning, classes that are not loaded skipped
// silently, exceptions logged without stopping the lists, and the stored layout.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Fills a manager's index tables, runs its two lists against the managed test scripts, and
// compares the calls the scripts recorded and the warnings logged. A list entry is an index into
// m_ClassMethodInfos; that record leads to one in m_ClassInfos, which leads to an assembly name
// and a namespace name. The bad entries each break this chain at a different link.
// ScopedRunOnLoadManager::Run drives both lists and fetches the recorded calls, and the last test
// instead compares the written bytes with a stream built by hand.
typedef RuntimeInitializeOnLoadManager::ClassInfo RunOnLoadClassInfo;
typedef RuntimeInitializeOnLoadManager::ClassMethodInfo RunOnLoadMethodInfo;

// The methods of the test scripts the tables below name, by their index in m_ClassMethodInfos.
enum RunOnLoadTestMethod
{
    kFirstEngine,
    kFirstGame,
    kFirstThrows,
    kFirstOverloaded,
    kFirstNeedsValue,
    kSecondGame,
    kSecondInstance,
    kNestedGame,
    kGlobalGame,
    kMissingClassGame,
    kUnloadedAssemblyGame,
    // The three entries from here on are in range themselves but lead to an index that is not:
    // class 99, assembly 7 and namespace -2.
    kBadClassIndex,
    kBadAssemblyIndex,
    kBadNamespaceIndex,
    // Must stay last: it is the size of the method table, 14, and also the first index past its
    // end, which a test uses as a bad entry.
    kMethodCount
};

// A manager made for one test and destroyed with it, holding tables that name the test scripts.
class ScopedRunOnLoadManager
{
public:
    ScopedRunOnLoadManager()
        : m_Manager(
              static_cast<RuntimeInitializeOnLoadManager*>(Object::Produce(ClassID(RuntimeInitializeOnLoadManager))))
    {
        RuntimeInitializeOnLoadManager& m = *m_Manager;
        // NotLoaded.dll is a valid index with no loaded assembly behind it, which keeps the silent
        // skip apart from the warning for a bad index.
        m.m_AssemblyNames = {"KavriTestScripts.dll", "NotLoaded.dll"};
        // The empty name at index 1 is the namespace of the global class.
        m.m_NamespaceNames = {"KavriTests", ""};
        // Class index: 0 RunOnLoadFirst, 1 RunOnLoadSecond, 2 its nested class, 3 the global
        // class, 4 a class no assembly has, 5 a class of an assembly that is not loaded, then
        // classes with a bad assembly and a bad namespace index.
        m.m_ClassInfos = {
            Class(0, 0, "RunOnLoadFirst"),  Class(0, 0, "RunOnLoadSecond"), Class(0, 0, "RunOnLoadSecond/Nested"),
            Class(0, 1, "RunOnLoadGlobal"), Class(0, 0, "NoSuchClass"),     Class(1, 0, "RunOnLoadFirst"),
            Class(7, 0, "RunOnLoadFirst"),  Class(0, -2, "RunOnLoadFirst")};
        // Sized by the enum and then filled by its values, so a new enumerator needs its own
        // assignment below or its entry stays default.
        m.m_ClassMethodInfos.resize(kMethodCount);
        m.m_ClassMethodInfos[kFirstEngine] = MethodOf(0, "Engine");
        m.m_ClassMethodInfos[kFirstGame] = MethodOf(0, "Game");
        m.m_ClassMethodInfos[kFirstThrows] = MethodOf(0, "Throws");
        m.m_ClassMethodInfos[kFirstOverloaded] = MethodOf(0, "Overloaded");
        m.m_ClassMethodInfos[kFirstNeedsValue] = MethodOf(0, "NeedsValue");
        m.m_ClassMethodInfos[kSecondGame] = MethodOf(1, "Game");
        m.m_ClassMethodInfos[kSecondInstance] = MethodOf(1, "Instance");
        m.m_ClassMethodInfos[kNestedGame] = MethodOf(2, "Game");
        m.m_ClassMethodInfos[kGlobalGame] = MethodOf(3, "Game");
        m.m_ClassMethodInfos[kMissingClassGame] = MethodOf(4, "Game");
        m.m_ClassMethodInfos[kUnloadedAssemblyGame] = MethodOf(5, "Game");
        m.m_ClassMethodInfos[kBadClassIndex] = MethodOf(99, "Game");
        // Class 6 exists, but its assembly index 7 is outside the two names above; class 7 in the
        // next entry fails on namespace -2 in the same way.
        m.m_ClassMethodInfos[kBadAssemblyIndex] = MethodOf(6, "Game");
        m.m_ClassMethodInfos[kBadNamespaceIndex] = MethodOf(7, "Game");
    }
    ~ScopedRunOnLoadManager() { DestroySingleObject(m_Manager); }
    // A copy would destroy the same manager twice.
    ScopedRunOnLoadManager(const ScopedRunOnLoadManager&) = delete;
    ScopedRunOnLoadManager& operator=(const ScopedRunOnLoadManager&) = delete;
    RuntimeInitializeOnLoadManager* operator->() const { return m_Manager; }

    // Runs both lists and answers the calls the scripts recorded, in order.
    std::string Run(std::vector<int32_t> engine, std::vector<int32_t> game)
    {
        // Both lists are replaced on each run, so one manager can serve many cases in turn.
        m_Manager->m_KavriMethodExecutionOrders = std::move(engine);
        m_Manager->m_MethodExecutionOrders = std::move(game);
        m_Manager->ExecuteInitializeOnLoad();
        // Take has to clear the scripts' log as it returns it: the empty-lists case expects an
        // empty string right after a case that recorded calls.
        ScriptingInvocation take =
            ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "RunOnLoadLog", "Take");
        // Take returns a managed string, which is what makes the cast valid. The text is copied
        // into the result before the temporary that holds it goes away.
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(take.InvokeChecked())).c_str();
    }

private:
    static RunOnLoadClassInfo Class(int32_t assembly, int32_t nameSpace, const char* name)
    {
        RunOnLoadClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        return info;
    }
    // Leaves m_OrderNumber alone, since the order the tests check comes from the lists given to
    // Run.
    static RunOnLoadMethodInfo MethodOf(int32_t classIndex, const char* name)
    {
        RunOnLoadMethodInfo info;
        info.m_ClassIndex = classIndex;
        info.m_MethodName = name;
        return info;
    }

    RuntimeInitializeOnLoadManager* m_Manager;
};
} // namespace

TEST(RuntimeInitializeOnLoadManager, RunsTheEnginesListThenTheGamesInStoredOrder)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> engine;
        std::vector<int32_t> game;
        const char* calls;
    };
    // In the first row the game's list holds index 5 before index 1 and runs in that order, so
    // entries are not sorted by index. The last row covers a class without a namespace and a
    // nested one.
    const Case cases[] = {
        {"both lists", {kFirstEngine}, {kSecondGame, kFirstGame}, "First.Engine Second.Game First.Game"},
        {"an index in both lists runs twice, the engine's first", {kFirstGame}, {kFirstGame}, "First.Game First.Game"},
        {"empty lists", {}, {}, ""},
        {"the game's list alone", {}, {kGlobalGame, kNestedGame}, "Global.Game Second.Nested.Game"},
    };
    ScopedRunOnLoadManager manager;
    for (const Case& c : cases)
        EXPECT_EQ(c.calls, manager.Run(c.engine, c.game)) << c.what;
}

TEST(RuntimeInitializeOnLoadManager, AnEntryWithABadStoredIndexIsSkippedWithAWarning)
{
    struct Case
    {
        int32_t entry;
        const char* warning;
    };
    // The first two rows sit just outside the valid range of 0 to 13 on either side. The other
    // three pass that check and fail further along: at the class, then at its assembly, then at
    // its namespace.
    const Case cases[] = {
        {-1, "Run-on-load entry -1 of the game list is outside the 14 stored methods; skipped"},
        {kMethodCount, "Run-on-load entry 14 of the game list is outside the 14 stored methods; skipped"},
        {kBadClassIndex, "Run-on-load method 'Game' names class 99, outside the 8 stored classes; skipped"},
        {kBadAssemblyIndex, "Run-on-load class 'RunOnLoadFirst' names assembly 7 and namespace 0, outside the 2 "
                            "assemblies and 2 namespaces stored; skipped"},
        {kBadNamespaceIndex, "Run-on-load class 'RunOnLoadFirst' names assembly 0 and namespace -2, outside the 2 "
                             "assemblies and 2 namespaces stored; skipped"},
    };
    ScopedRunOnLoadManager manager;
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so that a warning from an earlier one cannot satisfy the
        // check.
        KavriTestSupport::LogCapture log;
        // The bad entry stands between two good ones, and both must run: the skip neither stops
        // the list nor affects its neighbours.
        EXPECT_EQ("First.Game First.Game", manager.Run({}, {kFirstGame, c.entry, kFirstGame})) << c.entry;
        EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
    }
}

TEST(RuntimeInitializeOnLoadManager, OnlyAStaticMethodWithoutArgumentsIsCalled)
{
    ScopedRunOnLoadManager manager;
    KavriTestSupport::LogCapture log;
    // The parameterless overload runs although another is declared first; a method that needs an
    // argument or an object is never called.
    EXPECT_EQ("First.Overloaded() Second.Game",
              manager.Run({kFirstOverloaded, kFirstNeedsValue}, {kSecondInstance, kSecondGame}));
    // Unlike a class that is not loaded, a class that is found but has no suitable method is
    // reported, with both names in the message.
    EXPECT_TRUE(log.Contains("Run-on-load method 'NeedsValue' of class 'RunOnLoadFirst' is not a static method "
                             "without arguments; skipped"))
        << log.Text();
    EXPECT_TRUE(log.Contains("Run-on-load method 'Instance' of class 'RunOnLoadSecond' is not a static method "
                             "without arguments; skipped"))
        << log.Text();
}

TEST(RuntimeInitializeOnLoadManager, AClassThatIsNotLoadedIsSkippedSilently)
{
    ScopedRunOnLoadManager manager;
    KavriTestSupport::LogCapture log;
    // The first entry names a class that its loaded assembly does not have, the second a class of
    // an assembly that is not loaded. All their indices are in range, so neither counts as bad
    // data.
    EXPECT_EQ("First.Game", manager.Run({kMissingClassGame}, {kUnloadedAssemblyGame, kFirstGame}));
    // Compares the whole log, so any message at all would fail the test.
    EXPECT_EQ("", log.Text());
}

TEST(RuntimeInitializeOnLoadManager, AnExceptionIsLoggedAndTheNextEntryRuns)
{
    ScopedRunOnLoadManager manager;
    KavriTestSupport::LogCapture log;
    // The script records its call before it throws, so First.Throws appears in the result. A throw
    // in the engine's list stops neither the rest of that list nor the game's.
    EXPECT_EQ("First.Throws First.Game First.Throws Second.Game",
              manager.Run({kFirstThrows, kFirstGame}, {kFirstThrows, kSecondGame}));
    // One line for each throw, one from either list.
    EXPECT_EQ(2, log.Count("InvalidOperationException: run-on-load failure")) << log.Text();
}

namespace
{
// Little-endian stored values, strings padded to 4 bytes.
struct RunOnLoadStoredBytes
{
    std::vector<uint8_t> bytes;

    // Writes the lowest byte first: 258 becomes 02 01 00 00. The value is made unsigned before the
    // shift, so a negative one yields its two's complement bytes. Returning the object lets the
    // calls be chained in stored order.
    RunOnLoadStoredBytes& Int(int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(value) >> shift));
        return *this;
    }
    // Writes the length, then the characters, then padding. "Ns" takes 2, two characters and two
    // zeros; "Boot" needs no padding, and an empty string is only its zero length.
    RunOnLoadStoredBytes& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Pad();
    }
    // Adds no padding of its own, so the caller has to follow it with Pad before the next integer.
    RunOnLoadStoredBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Pads by the length of the whole stream, which aligns each value because the stream starts at
    // zero. Nothing is added when the length is already a multiple of four.
    RunOnLoadStoredBytes& Pad()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};
} // namespace

TEST(RuntimeInitializeOnLoadManager, TheStoredLayoutIsWrittenAndReadFieldByField)
{
    ScopedRunOnLoadManager written;
    written->m_AssemblyNames = {"Game.dll"};
    written->m_NamespaceNames = {"", "Ns"};
    written->m_ClassInfos.resize(1);
    // The numbers 0, 1, 2 and 3 all differ, so two integer fields written in the wrong order would
    // show up in the bytes.
    written->m_ClassInfos[0] = {0, 1, "Boot", 2, 3, true};
    written->m_ClassMethodInfos = {{0, "Init", 5}, {0, "Late", 6}};
    // The two lists differ in length and content, so swapping them would be noticed as well.
    written->m_KavriMethodExecutionOrders = {1};
    written->m_MethodExecutionOrders = {0, 1};

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    written->VirtualRedirectTransfer(write);
    write.GetCachedWriter().FinishWriting();

    RunOnLoadStoredBytes expected;
    // Each array starts with its count: one assembly name, then two namespaces, of which the first
    // is empty.
    expected.Int(1).String("Game.dll").Int(2).String("").String("Ns");
    // The flag takes a single byte, and three zeros bring the stream back to a multiple of four
    // before the methods begin.
    expected.Int(1).Int(0).Int(1).String("Boot").Int(2).Int(3).Byte(1).Pad();
    expected.Int(2).Int(0).String("Init").Int(5).Int(0).String("Late").Int(6);
    // The engine's list comes first as count 1 and value 1, then the game's as count 2 and values
    // 0 and 1.
    expected.Int(1).Int(1).Int(2).Int(0).Int(1);
    EXPECT_EQ(expected.bytes, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    // A second manager, whose tables the constructor has already filled with other values, so the
    // checks below pass only if the read replaces them.
    ScopedRunOnLoadManager read;
    ArrayCacheReader reader(bytes);
    StreamedBinaryRead<false> transfer;
    CachedReader& cached = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    cached.BeginReading(&reader, 0, bytes.size());
    read->VirtualRedirectTransfer(transfer);
    cached.EndReading();
    EXPECT_EQ(written->m_AssemblyNames, read->m_AssemblyNames);
    EXPECT_EQ(written->m_NamespaceNames, read->m_NamespaceNames);
    // Stops the test on a wrong size, since the first element is used next.
    ASSERT_EQ(1u, read->m_ClassInfos.size());
    const RunOnLoadClassInfo& info = read->m_ClassInfos[0];
    EXPECT_EQ(0, info.m_AssemblyNameIndex);
    EXPECT_EQ(1, info.m_NamespaceIndex);
    EXPECT_EQ("Boot", info.m_ClassName);
    EXPECT_EQ(2, info.m_NumOfMethods);
    EXPECT_EQ(3, info.m_MethodIndex);
    EXPECT_TRUE(info.m_IsKavriClass);
    ASSERT_EQ(2u, read->m_ClassMethodInfos.size());
    EXPECT_EQ("Late", read->m_ClassMethodInfos[1].m_MethodName);
    EXPECT_EQ(6, read->m_ClassMethodInfos[1].m_OrderNumber);
    EXPECT_EQ(written->m_KavriMethodExecutionOrders, read->m_KavriMethodExecutionOrders);
    EXPECT_EQ(written->m_MethodExecutionOrders, read->m_MethodExecutionOrders);
}
