// The scripting manager: its stored data (both versions), which assemblies it loads and how it
// fails, and the class and assembly look-ups over the assemblies the environment loaded.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoAssemblyLoading.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

namespace
{
// Puts throwaway managers beside the one the test environment keeps, feeds them serialized bytes
// or lists of assembly names, and checks the resulting names, assembly slots and console output.
// StoredMonoManager produces the bytes; ReadStreamed reads them by position alone, while
// ReadThroughTree also builds a type tree, which lets data of version 1 be converted. The look-up
// tests ask the environment's own manager instead. The scripting class table and the manager
// context are shared by the whole process, so tests that disturb them must put the environment's
// manager back before they end.
typedef std::vector<KavriStr> Names;

// The stored fields of a scripting manager as older data holds them.
struct StoredMonoManager
{
    // A vector rather than a set, so that the same script can be stored twice and the reader has
    // duplicates to drop.
    std::vector<PPtr<Object>> scripts;
    Names assemblyNames;
    std::set<KavriStr> customDlls;
    // Written as the data's version and also used to choose the fields: 1 adds m_CustomDlls, the
    // default 2 leaves it out.
    int version = 2;
    DECLARE_SERIALIZE_NO_PPTR(MonoManager)
};

// One template serves both the tree builder and the binary writer, so the tree and the bytes list
// the same fields in the same order. The quoted names go into the tree and have to match those the
// real manager asks for.
template<class TransferFunction> void StoredMonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(version);
    transfer.Transfer(scripts, "m_Scripts");
    transfer.Transfer(assemblyNames, "m_AssemblyNames");
    if (version == 1)
        transfer.Transfer(customDlls, "m_CustomDlls");
}

// Runs the stored fields through a binary writer into a memory buffer that the caller then owns.
dynamic_array<uint8_t> Write(StoredMonoManager& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    stored.Transfer(transfer);
    // Ends the cached write before the buffer is returned, so that it holds the whole object when
    // a reader gets it.
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// A manager made for one test and destroyed with it.
class ScopedMonoManager
{
public:
    // The downcast holds because the object is produced from MonoManager's own class ID. No
    // assembly is loaded here; a test triggers that itself.
    ScopedMonoManager() : m_Manager(static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)))) {}
    // Delegating first means the manager exists before its names are set, and that the destructor
    // still runs if setting them throws.
    explicit ScopedMonoManager(const Names& names) : ScopedMonoManager() { m_Manager->SetAssemblyNames(names); }
    // A manager that reloaded published its own vtable table; the environment's is published
    // again once it is gone.
    ~ScopedMonoManager()
    {
        DestroySingleObject(m_Manager);
        // Runs for every scoped manager, whether it reloaded or not, so a test need not know if
        // its manager published a table.
        GetTestMonoManager().RebuildClassIDToScriptingClass();
    }
    // A copy would hold the same pointer and destroy the manager a second time.
    ScopedMonoManager(const ScopedMonoManager&) = delete;
    ScopedMonoManager& operator=(const ScopedMonoManager&) = delete;
    MonoManager* operator->() const { return m_Manager; }
    MonoManager& operator*() const { return *m_Manager; }

private:
    MonoManager* m_Manager;
};

// Reads without a type tree: nothing in the bytes names the fields, so they must already be in the
// order the manager reads them.
void ReadStreamed(const dynamic_array<uint8_t>& bytes, MonoManager& manager)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    manager.VirtualRedirectTransfer(transfer);
    reader.EndReading();
}

// The stored object is transferred twice, first to fill the tree and then to write the bytes. Its
// version must not change in between, or the tree would describe fields that the bytes lack.
void ReadThroughTree(StoredMonoManager& stored, MonoManager& manager)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.Transfer(stored, "Base");
    const dynamic_array<uint8_t> bytes = Write(stored);
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    manager.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().EndReading();
}

// Copies the names into standard strings, so that they compare directly with the expected lists
// and print readably when a check fails.
std::vector<std::string> Strings(const Names& names)
{
    std::vector<std::string> result;
    for (const KavriStr& name : names)
        result.emplace_back(name.c_str());
    return result;
}
} // namespace

TEST(MonoManagerData, StreamedDataKeepsNamesAndEachScriptOnce)
{
    StoredMonoManager stored;
    stored.scripts = {PPtr<Object>(12), PPtr<Object>(12), PPtr<Object>(30)};
    // The empty name must survive the read. An assembly's index is its position in this list, so
    // dropping slot 1 would move Game.dll from index 2 to 1.
    stored.assemblyNames = {"KavriEngine.dll", "", "Game.dll"};
    ScopedMonoManager manager;
    ReadStreamed(Write(stored), *manager);
    EXPECT_EQ((std::vector<std::string>{"KavriEngine.dll", "", "Game.dll"}), Strings(manager->GetAssemblyNames()));
    // The three stored references, 12, 12 and 30, leave two scripts.
    EXPECT_EQ(2u, manager->GetScripts().size());
}

TEST(MonoManagerData, OldDataRenamesTheSystemSlotsAndAppendsCustomAssemblies)
{
    struct Case
    {
        Names stored;
        std::set<KavriStr> custom;
        std::vector<std::string> expected;
    };
    // In the first row slots 0 and 1 become KavriEngine.dll and an empty name, Third.dll is
    // already listed and is not repeated, and Other.dll goes to the end. In the second row the
    // list has a single name, which is kept as it is, and Extra.dll is appended.
    const Case cases[] = {
        {{"Old0.dll", "Old1.dll", "Third.dll"},
         {"Third.dll", "Other.dll"},
         {"KavriEngine.dll", "", "Third.dll", "Other.dll"}},
        {{"Only.dll"}, {"Extra.dll"}, {"Only.dll", "Extra.dll"}},
        // The comparison is exact: a name differing in case is another assembly.
        {{"a", "b", "Game.dll"}, {"game.dll"}, {"KavriEngine.dll", "", "Game.dll", "game.dll"}},
    };
    for (const Case& item : cases)
    {
        StoredMonoManager stored;
        // Set before the read, because both the tree and the bytes take m_CustomDlls only at
        // version 1.
        stored.version = 1;
        stored.assemblyNames = item.stored;
        stored.customDlls = item.custom;
        ScopedMonoManager manager;
        ReadThroughTree(stored, *manager);
        EXPECT_EQ(item.expected, Strings(manager->GetAssemblyNames()));
    }
}

TEST(MonoManagerAssemblies, OnlyExistingAssembliesInsideManagedAreAvailable)
{
    ScopedMonoManager manager(Names{"KavriEngine.dll", "KavriTestScripts.dll", "Missing.dll", "KavriTestScripts.dll",
                                    "../Managed/KavriTestScripts.dll", "/etc/passwd", "Sub\\Name.dll"});
    const dynamic_bitset mask = manager->GetAvailableDllAssemblyMask();
    ASSERT_EQ(7u, mask.size());
    // One bit for each name. KavriTestScripts.dll is listed at 1 and 3 and only the later slot
    // counts; slot 2 has no file. Slot 4 would lead back to an existing file, but a name that
    // climbs out of the folder is refused, as are the absolute path and the one with a backslash.
    const bool expected[] = {true, false, false, true, false, false, false};
    for (size_t i = 0; i < mask.size(); ++i)
        EXPECT_EQ(expected[i], mask.test(i)) << i;
    EXPECT_TRUE(manager->IsThisFileAnAssemblyThatCouldChange("Managed/KavriTestScripts.dll"));
    // The engine's assembly is listed and present, yet it does not count as one that could change.
    EXPECT_FALSE(manager->IsThisFileAnAssemblyThatCouldChange("Managed/KavriEngine.dll"));
}

TEST(MonoManagerAssemblies, ACorruptOrRefusedAssemblyFailsAloneWithAClearError)
{
    const char garbage[] = "MZ this is not an assembly";
    // The file goes into the shared test data folder, hence the deletion at the end of the test.
    ASSERT_TRUE(WriteBytesToFile(garbage, sizeof(garbage), "Managed/Corrupt.dll"));
    ScopedMonoManager manager(Names{"KavriEngine.dll", "", "Corrupt.dll", "KavriTestScripts.dll", "../Outside.dll"});
    ConsoleCapture log;
    dynamic_bitset mask(5, true);
    // Slot 1 has an empty name, so there is nothing to load for it.
    mask.reset(1);
    // The result is still true although slots 2 and 4 fail, since the engine assembly in slot 0
    // loads.
    EXPECT_TRUE(manager->LoadAssemblies(mask));
    EXPECT_TRUE(log.Contains("Failed loading assembly Managed/Corrupt.dll")) << log.Text();
    EXPECT_TRUE(log.Contains("Loading script assembly \"Managed/Corrupt.dll\" failed!"));
    EXPECT_TRUE(log.Contains("Loading script assembly \"Managed/../Outside.dll\" failed!"));
    EXPECT_EQ(nullptr, manager->GetAssembly(2));
    // Slot 3 comes after the corrupt one and still loads; a failed slot holds null and keeps its
    // index.
    EXPECT_NE(nullptr, manager->GetAssembly(3));
    EXPECT_EQ(nullptr, manager->GetAssembly(4));
    // The checks above are EXPECT and not ASSERT, so this is reached even when one of them fails.
    DeleteFileOrDirectory("Managed/Corrupt.dll");
}

TEST(MonoManagerAssemblies, AMissingEngineAssemblyStopsTheReloadAndClearsTheTables)
{
    {
        ScopedMonoManager manager(Names{"NotTheEngine.dll", "", "KavriTestScripts.dll"});
        ConsoleCapture log;
        EXPECT_EQ(MonoManager::kEngineAssemblyLoadFailed, manager->ReloadAssembly());
        EXPECT_TRUE(log.Contains("Loading script assembly \"Managed/NotTheEngine.dll\" failed!"));
        // The script assembly in slot 2 exists, but the reload gives up at slot 0 and does not get
        // as far as mentioning it.
        EXPECT_FALSE(log.Contains("KavriTestScripts.dll"));
        EXPECT_EQ(nullptr, manager->GetAssembly(2));
        // The class table and the common classes are emptied as well, so a failed reload leaves no
        // pointers from an earlier load to be used by mistake.
        EXPECT_EQ(nullptr, manager->ClassIDToScriptingClass(ClassID(MonoBehaviour)));
        EXPECT_FALSE(manager->GetCommonClasses().extractStringFromExceptionInternal.IsValid());
    }
}

TEST(MonoManagerAssemblies, AReloadLoadsWhatExistsAndARepeatedOneIsReported)
{
    {
        ScopedMonoManager manager(Names{"KavriEngine.dll", "", "Missing.dll", "KavriTestScripts.dll"});
        ConsoleCapture first;
        EXPECT_EQ(MonoManager::kAssemblyLoadSucceeded, manager->ReloadAssembly());
        // One line for each assembly loaded: KavriEngine.dll and KavriTestScripts.dll. The empty
        // slot and Missing.dll add none.
        EXPECT_EQ(2, first.Count(" into Kavri Child Domain\n")) << first.Text();
        // Outside slot 0, a listed file that does not exist is passed over without any message.
        EXPECT_FALSE(first.Contains("Missing.dll"));
        // Compares positions in the log, so the last assembly must be loaded before the reload is
        // reported complete.
        EXPECT_LT(first.Text().find("KavriTestScripts.dll into Kavri Child Domain"),
                  first.Text().find("- Completed reload, in "));
        EXPECT_EQ(nullptr, manager->GetAssembly(2));
        EXPECT_NE(nullptr, manager->GetAssembly(3));

        ConsoleCapture second;
        // A second reload still answers success and keeps the assemblies already loaded; only the
        // message tells it apart.
        EXPECT_EQ(MonoManager::kAssemblyLoadSucceeded, manager->ReloadAssembly());
        EXPECT_TRUE(second.Contains("Reload Assembly may not be called multiple times in the player"));
        EXPECT_NE(nullptr, manager->GetAssembly(3));
    }
}

TEST(MonoManagerAssemblies, OnlyTheManagerTheContextIsAboutToTakeLoadsTheAssemblies)
{
    // The environment's manager is in the context: another one read from data (a scene file
    // that carries one) wakes without loading anything; with the context empty, one does.
    for (const bool contextEmpty : {false, true})
    {
        SCOPED_TRACE(contextEmpty ? "context empty" : "a manager in the context");
        if (contextEmpty)
            SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
        {
            // Its destructor can reach the environment's manager even while the context is empty,
            // because GetTestMonoManager returns a pointer of its own and does not ask the
            // context.
            ScopedMonoManager other(Names{"KavriEngine.dll", "", "KavriTestScripts.dll"});
            ConsoleCapture console;
            other->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(contextEmpty, console.Contains("Begin MonoManager ReloadAssembly")) << console.Text();
            EXPECT_EQ(contextEmpty, other->GetAssembly(2) != nullptr);
        }
        // Done after the inner block, when the other manager is gone, and in both passes, so that
        // later tests find the context as the environment set it.
        SetManagerPtrInContext(ManagerContext::kMonoManager, &GetTestMonoManager());
        GetTestMonoManager().RebuildClassIDToScriptingClass();
        EXPECT_NE(nullptr, GetTestClass("Early"));
    }
}

TEST(MonoManagerLookups, ClassesByAssemblyNameFollowTheLookupOrder)
{
    MonoManager& manager = GetTestMonoManager();
    struct Case
    {
        const char* assembly;
        const char* nameSpace;
        const char* name;
        bool found;
    };
    // The first row shows that a class library assembly is found although the manager's list does
    // not name it. System.Core.dll is neither listed nor loaded, so its class is not found.
    const Case cases[] = {
        {"mscorlib.dll", "System", "String", true},
        {"KavriTestScripts.dll", "KavriTests", "Calls", true},
        {"KavriEngine.dll", "KavriEngine", "MonoBehaviour", true},
        // Not a listed name: parsed without ".dll" and found among the loaded assemblies.
        {"KavriEngine", "KavriEngine", "Object", true},
        {"System.Core.dll", "System.Linq", "Enumerable", false},
        // Only the exact extension is dropped; "KavriTestScripts.DLL" names no loaded assembly.
        {"KavriTestScripts.DLL", "KavriTests", "Calls", false},
        {"KavriTestScripts.dll", "KavriTests", "NoSuchClass", false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(item.found, manager.GetMonoClassWithAssemblyName(item.name, item.nameSpace, item.assembly) != nullptr)
            << item.assembly << " " << item.name;

    // The index is 2 and not 1, because the empty name keeps slot 1 occupied.
    EXPECT_EQ(2, manager.GetAssemblyIndexFromAssemblyName("KavriTestScripts.dll"));
    // Assembly names are compared with their case, unlike the class look-ups at the end of this
    // test.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("kavritestscripts.dll"));
    // Goes from index to assembly to image and back again, so both reverse look-ups must agree
    // with the list.
    MonoImage* scripts = MonoApi::mono_assembly_get_image(manager.GetAssembly(2));
    EXPECT_EQ(2, manager.GetAssemblyIndexFromImage(scripts));
    EXPECT_EQ("KavriTestScripts.dll", std::string(manager.GetAssemblyIdentifierFromImage(scripts).c_str()));
    EXPECT_EQ(nullptr, manager.GetAssembly(1));
    // An index past the end of the list gives null, just as the empty slot does.
    EXPECT_EQ(nullptr, manager.GetAssembly(99));
    EXPECT_NE(nullptr, manager.GetMonoClassCaseInsensitive("calls", "kavritests"));
    EXPECT_EQ(1u, manager.GetMonoClassesCaseInsensitive("counter").size());
}

TEST(MonoManagerLookups, MissingEngineClassesAreLoggedUnlessOptional)
{
    ConsoleCapture log;
    // The optional call comes first, while the log is still empty, so that its silence can be
    // checked before the second call logs its error.
    EXPECT_EQ(nullptr, GetTestMonoManager().GetBuiltinMonoClass("NoSuchClass", true));
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(nullptr, GetTestMonoManager().GetBuiltinMonoClass("NoSuchClass"));
    EXPECT_TRUE(log.Contains("Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!"));
}

TEST(MonoManagerLookups, EngineClassesMapToTheirClassIDs)
{
    MonoManager& manager = GetTestMonoManager();
    MonoClass* monoBehaviour = manager.ClassIDToScriptingClass(ClassID(MonoBehaviour));
    // Stops the test here, since the calls below need a real class.
    ASSERT_NE(nullptr, monoBehaviour);
    EXPECT_STREQ("MonoBehaviour", scripting_class_get_name(monoBehaviour));
    // MonoBehaviour is sealed on the native side.
    EXPECT_EQ(459u, scripting_class_get_class_id_word(monoBehaviour));
    MonoObject* created = MonoManager::NewScriptingObjectForClassID(ClassID(MonoBehaviour));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(monoBehaviour, scripting_object_get_class(created));
    EXPECT_EQ(nullptr, MonoManager::NewScriptingObjectForClassID(7)); // no class has ID 7
    EXPECT_EQ(nullptr, MonoManager::NewScriptingObjectForClassID(100000));
}

TEST(MonoAssemblyLoading, PlatformAssembliesAreThoseInASearchPath)
{
    ConsoleCapture log;
    // Made absolute, because the check compares the file's folder with the search paths; a bare
    // name has no folder to compare and is refused.
    const KavriStr managed = PathToAbsolute("Managed/KavriEngine.dll");
    EXPECT_TRUE(IsPlatformAssembly(managed.c_str()));
    EXPECT_FALSE(IsPlatformAssembly("/tmp/Elsewhere.dll"));
    EXPECT_FALSE(IsPlatformAssembly("NoFolder.dll"));
    EXPECT_EQ(1, log.Count("Non platform assembly: /tmp/Elsewhere.dll (this message is harmless)"));
    EXPECT_EQ(1, log.Count((std::string("Platform assembly: ") + managed.c_str()).c_str()));
}

TEST(MonoAssemblyLoading, NativeLibraryNamesStayInsideTheNativeLibraryFolder)
{
    ConsoleCapture log;
    char* error = nullptr;
    // This name climbs out of the folder and leaves no trace in the log, while missing.so gets as
    // far as a load attempt that is reported.
    EXPECT_EQ(nullptr, LoadNativeLibraryFallback("../../escape.so", 0, &error, nullptr));
    EXPECT_EQ(nullptr, LoadNativeLibraryFallback("missing.so", 0, &error, nullptr));
    EXPECT_TRUE(log.Contains("Fallback handler could not load library "));
    EXPECT_FALSE(log.Contains("escape.so"));
    // The shim sits in the native-library folder of the test data: found there by name.
    void* shim = LoadNativeLibraryFallback("libkavrimono.so", 0, &error, nullptr);
    ASSERT_NE(nullptr, shim);
    EXPECT_NE(nullptr, GetNativeSymbolFallback(shim, "mono_kavri_class_is_abstract", &error, nullptr));
    EXPECT_EQ(nullptr, GetNativeSymbolFallback(shim, "no_such_symbol", &error, nullptr));
    EXPECT_TRUE(log.Contains("Fallback handler could not load symbol no_such_symbol"));
    // Null is no failure here: the handle is valid, and closing it is expected to answer null. It
    // comes last because the symbol look-ups need the handle.
    EXPECT_EQ(nullptr, CloseNativeLibraryFallback(shim, nullptr));
}
