// Type trees of script data, reading data whose layout changed, field selection and the depth
// limit, nested classes, references and the serialization callbacks.
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include "Runtime/Mono/MonoScriptingHost.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/SerializationCommand.h"
#include "Runtime/Mono/Serialization/Tests/ScriptDataTestSupport.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptDataTest;
using KavriTestSupport::LogCapture;

namespace
{
// "name (type)" of every node, indented by depth.
std::string Outline(const TypeTree& tree)
{
    std::string text;
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        // Two spaces per level, so the root starts at the margin and its fields are indented by
        // two. The expected strings in the tests depend on this format.
        text += std::string(size_t(tree.m_Nodes[i].m_Depth) * 2, ' ') + it.Name() + " (" + it.Type() + ")\n";
    }
    return text;
}

// The count goes down only on a name match, because the comparison is evaluated first: occurrence
// 1 gives the second node of that name in tree order. The pointer refers into the tree, so the
// tree must outlive it; with too few matches the answer is null.
const TypeNode* FindNode(const TypeTree& tree, const char* name, int occurrence = 0)
{
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
    {
        if (strcmp(TypeTreeIterator(&tree, i).Name(), name) == 0 && occurrence-- == 0)
            return &tree.m_Nodes[i];
    }
    return nullptr;
}

int CountNodes(const TypeTree& tree, const char* name)
{
    int count = 0;
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
        count += strcmp(TypeTreeIterator(&tree, i).Name(), name) == 0 ? 1 : 0;
    return count;
}

// The expectations count on Take emptying the log as well as returning it, since each call is
// compared with just the callbacks made since the one before.
std::string TakeCallbackLog()
{
    MonoClass* log = TestClass("CallbackLog");
    ScriptingInvocationNoArgs take(scripting_method_find_by_name(log, "Take", 0, kScriptingMethodStaticOnly));
    MonoObject* text = take.Invoke();
    return std::string(scripting_cpp_string_for(reinterpret_cast<MonoString*>(text)).c_str());
}
} // namespace

TEST(ScriptDataTypeTree, FieldKindsAreDescribedWithTheirTypesAndFlags)
{
    const TypeTree boolThenInt = Describe(NewScript("BoolThenInt"));
    // The managed bool is described as a one-byte UInt8; the meta flags checked next are what tell
    // it apart from a number.
    EXPECT_EQ("Base (BoolThenInt)\n  flag (UInt8)\n  number (int)\n", Outline(boolThenInt));
    const TypeNode* flag = FindNode(boolThenInt, "flag");
    EXPECT_EQ(1, flag->m_ByteSize);
    // Masking both sides checks that the three flags are set and ignores whatever other bits the
    // node may carry.
    EXPECT_EQ(uint32_t(kMetaBooleanByte | kMetaAlignAfter | 0x800),
              flag->m_MetaFlag & (kMetaBooleanByte | kMetaAlignAfter | 0x800));

    const TypeTree math = Describe(NewScript("MathFields"));
    // Versions are part of the description that stored data is matched against, so they are
    // checked per type: 2 for rect and color32, 1 for v4.
    EXPECT_EQ(2, FindNode(math, "rect")->m_Version);
    EXPECT_EQ(1, FindNode(math, "v4")->m_Version);
    EXPECT_NE(nullptr, FindNode(math, "width"));
    EXPECT_NE(nullptr, FindNode(math, "e01"));
    EXPECT_EQ(2, FindNode(math, "color32")->m_Version);
    EXPECT_NE(nullptr, FindNode(math, "rgba"));
    EXPECT_NE(nullptr, FindNode(math, "m_Bits"));
    EXPECT_NE(std::string::npos, Outline(math).find("mask (BitField)"));
    EXPECT_NE(std::string::npos, Outline(math).find("bounds (AABB)\n    m_Center (Vector3f)"));

    const TypeTree arrays = Describe(NewScript("ArrayFields"));
    EXPECT_NE(std::string::npos,
              Outline(arrays).find("flags (vector)\n    Array (Array)\n      size (int)\n      data (UInt8)\n"));
    // Occurrence 1 is the second node named data, so this line depends on the order of the fields
    // in ArrayFields.
    EXPECT_TRUE((FindNode(arrays, "data", 1)->m_MetaFlag & kMetaBooleanByte) != 0); // the whole bool subtree
    EXPECT_TRUE((FindNode(arrays, "shorts")->m_MetaFlag & kMetaAlignAfter) != 0);
    // An array of a serializable class is named after the element class, where arrays of plain
    // values are called vector. The element's own fields follow below its data node.
    EXPECT_NE(std::string::npos,
              Outline(arrays).find("pairs (SerializablePair)\n    Array (Array)\n      size (int)\n      data "
                                   "(SerializablePair)\n        a (int)\n        b (SInt16)\n"));
    EXPECT_NE(std::string::npos,
              Outline(arrays).find("names (vector)\n    Array (Array)\n      size (int)\n      data (string)\n"));

    const TypeTree references = Describe(NewScript("ReferenceScript"));
    // A reference is described as a pointer type named after the field's script class, with a
    // 32-bit file ID and a 64-bit path ID below it.
    EXPECT_NE(std::string::npos,
              Outline(references).find("target (PPtr<$BaseScript>)\n    m_FileID (int)\n    m_PathID (SInt64)\n"));
    EXPECT_NE(std::string::npos,
              Outline(references)
                  .find("targets (vector)\n    Array (Array)\n      size (int)\n      data (PPtr<$BaseScript>)\n"));
}

// Compares the complete outline, so a field that is wrongly included fails the test just as a
// missing one does.
TEST(ScriptDataSelection, OnlySerializableFieldsAreTransferred)
{
    // Has to exist before Describe, because the enum error is logged while the class is being
    // compiled.
    LogCapture log;
    const std::string outline = Outline(Describe(NewScript("Selection")));
    // The field self survives although Selection declares it with its own type, because it is an
    // engine object reference. SelfHolder is walked as a nested class and keeps just its value.
    EXPECT_EQ("Base (Selection)\n"
              "  publicField (int)\n"
              "  serializedPrivate (int)\n"
              "  self (PPtr<$Selection>)\n"
              "    m_FileID (int)\n"
              "    m_PathID (SInt64)\n"
              "  byteEnum (UInt8)\n"
              "  intEnum (int)\n"
              "  holder (SelfHolder)\n"
              "    value (int)\n",
              outline);
    // The unsupported enum is reported and also has no node in the outline above.
    EXPECT_TRUE(log.Contains("Unsupported enum type 'ShortEnum' used for field 'shortEnum' in class 'Selection'"));

    EXPECT_EQ("Base (PrivateScript)\n  first (int)\n  second (string)\n    Array (Array)\n      size (int)\n      data "
              "(char)\n",
              Outline(Describe(NewScript("PrivateScript"))));
    // The inherited field comes first, as the builder walks the base class before the derived one.
    EXPECT_EQ("Base (DerivedScript)\n  baseValue (int)\n  derivedValue (int)\n",
              Outline(Describe(NewScript("DerivedScript"))));
}

TEST(ScriptDataLayout, ChangedLayoutReadsByNameThroughTheStoredTree)
{
    // The converter table is shared by the whole process, so it is filled only if no earlier test
    // has done so.
    if (GetConverterCount() == 0)
        RegisterStandardConverters();
    MonoObject* old = NewScript("LayoutOld");
    const float position[3] = {1, 2, 3};
    // The field offset counts the object header, so it is added to the address of the object
    // itself.
    memcpy(reinterpret_cast<char*>(old) + MonoApi::mono_field_get_offset(FieldOf(old, "position")), position,
           sizeof(position));
    // The tree and the bytes come from the same old object; together they are all the reader knows
    // about the former layout.
    const TypeTree stored = Describe(old);
    const dynamic_array<uint8_t> bytes = Write(old);

    MonoObject* current = NewScript("LayoutNew");
    const ReadResult result = ReadThrough(stored, bytes, current);
    EXPECT_FALSE(result.outOfBounds);
    // The stored field has another name, so this passes only if the former name was collected when
    // LayoutNew was compiled for the type-tree reader.
    EXPECT_EQ(17, GetField<int32_t>(current, "renamed")); // the former name
    EXPECT_EQ(8.0f, GetField<float>(current, "number"));  // stored as int, converted
    EXPECT_EQ(42, GetField<int32_t>(current, "added"));   // not stored: keeps its default
    // The struct field is matched by name as well, so its three floats arrive although the fields
    // around it have changed.
    EXPECT_EQ(0, memcmp(reinterpret_cast<char*>(current) + MonoApi::mono_field_get_offset(FieldOf(current, "position")),
                        position, sizeof(position)));
}

TEST(ScriptDataLayout, NestedClassesAndStructsAreTransferredInPlace)
{
    MonoObject* script = NewScript("NestedScript");
    // Shows that the nested object is missing beforehand, so that the object found after Write
    // must have been created by it.
    ASSERT_EQ(nullptr, GetField<MonoObject*>(script, "inner"));
    const dynamic_array<uint8_t> bytes = Write(script);
    // A null nested class is replaced by a new constructed one, which is written.
    MonoObject* inner = GetField<MonoObject*>(script, "inner");
    ASSERT_NE(nullptr, inner);
    // Nothing in the test sets this value; it shows that the new object was constructed and not
    // merely allocated.
    EXPECT_EQ(5, GetField<int32_t>(inner, "value"));
    std::vector<uint8_t> expected;
    AppendWord(expected, 1); // before
    AppendWord(expected, 5); // inner.value
    AppendWord(expected, 5); // inner.name
    // The string is its length, 5, then five characters and three zero bytes, which brings the
    // data back to a multiple of four.
    for (uint8_t c : std::initializer_list<uint8_t>{'i', 'n', 'n', 'e', 'r', 0, 0, 0})
        expected.push_back(c);
    // The inner struct adds no bytes of its own: its x and y simply stand between the fields of
    // the outer struct.
    for (uint32_t word : {11u, 12u, 13u, 14u}) // outer: first, point.x, point.y, last
        AppendWord(expected, word);
    // An array or list without elements takes one word, its count of zero. With these the expected
    // data comes to 48 bytes: 12 up to the string length, 8 of text, 16 for the outer struct and
    // 12 at the end.
    AppendWord(expected, 0); // points
    AppendWord(expected, 0); // items
    AppendWord(expected, 2); // after
    // The struct inside the struct is read and written in place.
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.assign(expected.begin(), expected.end());
    MonoObject* readBack = NewScript("NestedScript");
    // Ending exactly at the size of the data shows that every field consumed as many bytes as were
    // written for it.
    EXPECT_EQ(stored.size(), Read<false>(stored, readBack).endPosition);
    // Must match the managed struct's field order and sizes, because the runtime call below copies
    // the raw struct data into it.
    struct OuterValue
    {
        int32_t first, x, y, last;
    } outer{};
    ScriptRuntimeCalls::FieldGetValue(readBack, FieldOf(readBack, "outer"), &outer);
    EXPECT_EQ(11, outer.first);
    EXPECT_EQ(13, outer.y);
    EXPECT_EQ(14, outer.last);
    EXPECT_EQ(2, GetField<int32_t>(readBack, "after"));
    EXPECT_EQ(stored.size(), ToVector(Write(readBack)).size());
    // Completes the round trip: writing the object that was read must give the same bytes again.
    EXPECT_EQ(expected, ToVector(Write(readBack)));

    const std::string outline = Outline(Describe(NewScript("NestedScript")));
    EXPECT_NE(std::string::npos, outline.find("  outer (Outer)\n    first (int)\n    point (Point)\n      x (int)\n"));
    EXPECT_NE(std::string::npos,
              outline.find(
                  "  items (Inner)\n    Array (Array)\n      size (int)\n      data (Inner)\n        value (int)\n"));
    EXPECT_NE(std::string::npos, outline.find("  after (int)"));
}

// DeepScript is level 0, and below it ChainA and ChainB alternate: ChainA at the odd levels,
// ChainB at the even ones.
TEST(ScriptDataLayout, DepthLimitIsLoggedOncePerCompilationAndCached)
{
    const char* kMessage = "Serialization depth limit exceeded at 'KavriTests.ScriptData::ChainB'";
    MonoObject* script = NewScript("DeepScript");
    // One slot is used through the whole test; without it each transfer would compile, and log,
    // anew.
    SerializationCommandCacheSlot slot;
    LogCapture log;
    const TypeTree tree = Describe(script, &slot);
    // Describe fills the slot by compiling five lists, yet the message appears once because they
    // share the flag.
    EXPECT_EQ(1, log.Count(kMessage));
    // Strings and structs at the limit are still serialized: ChainB at levels 2, 4, 6 and 8.
    EXPECT_EQ(4, CountNodes(tree, "note"));
    // Four from ChainA and three from ChainB make seven. At level 8 the field next is over the
    // limit of 7, which is why the message names ChainB.
    EXPECT_EQ(7, CountNodes(tree, "next")); // ChainA at levels 1 to 7, ChainB at 2 to 6
    Write(script, &slot);
    EXPECT_EQ(1, log.Count(kMessage));                     // the cached lists do not compile again
    Read<true>(Write<true>(script, &slot), script, &slot); // byte-swapped lists are compiled for each call
    // Swapped writing and swapped reading each compile a list of their own and each log once: 1 +
    // 1 + 1 = 3.
    EXPECT_EQ(3, log.Count(kMessage));
}

TEST(ScriptDataCallbacks, CallbacksRunAtTheRightTransfers)
{
    // Empties the log of whatever earlier tests left in it.
    TakeCallbackLog();
    MonoObject* script = NewScript("CallbackScript");
    SetField<int32_t>(script, "first", 1);
    SetField<int32_t>(script, "last", 3);
    const dynamic_array<uint8_t> bytes = Write(script);
    // The outer callback runs ahead of the fields, and the nested one when the walk reaches the
    // nested object.
    EXPECT_EQ("script.before,inner.before", TakeCallbackLog());
    Read<false>(bytes, NewScript("CallbackScript"));
    // The order is reversed on reading: the nested sub-list ends before the outer after callback.
    // The values 1/3 show that the script's callback ran with its first and its last field already
    // read.
    EXPECT_EQ("inner.after:0,script.after:1/3", TakeCallbackLog());
    Describe(script);
    // Describing uses the same compiled commands but must not run any user callback.
    EXPECT_EQ("", TakeCallbackLog());

    // Remapping references calls OnAfterDeserialize only when it writes them back.
    RemapPPtrTransfer collect(kNoTransferInstructionFlags, false);
    ScriptRoot root = RootOf(script);
    collect.Transfer(root, "Base");
    EXPECT_EQ("script.before,inner.before", TakeCallbackLog());
    RemapPPtrTransfer writeBack(kNoTransferInstructionFlags, true);
    writeBack.Transfer(root, "Base");
    // Writing back runs both sorts in one transfer, all the before callbacks first, as the nested
    // object lies between the outer pair.
    EXPECT_EQ("script.before,inner.before,inner.after:0,script.after:1/3", TakeCallbackLog());

    // Overrides in a derived script run once; the base-class step adds no callbacks.
    MonoObject* derived = NewScript("DerivedCallbackScript");
    // Write runs first, as the argument of Read, so one log holds the callbacks of both transfers.
    Read<false>(Write(derived), derived);
    EXPECT_EQ("derived.before,inner.before,inner.after:0,derived.after", TakeCallbackLog());

    // A callback that throws is logged and the transfer goes on.
    LogCapture log;
    MonoObject* throwing = NewScript("ThrowingCallbackScript");
    SetField<int32_t>(throwing, "value", 6);
    const dynamic_array<uint8_t> written = Write(throwing);
    // The int is still written after the failed callback: four bytes, neither fewer nor more.
    EXPECT_EQ(4u, written.size());
    EXPECT_TRUE(log.Contains("before failed"));
    MonoObject* readBack = NewScript("ThrowingCallbackScript");
    Read<false>(written, readBack);
    // The value is read before the after callback runs, so that callback's failure cannot cost the
    // data.
    EXPECT_EQ(6, GetField<int32_t>(readBack, "value"));
    EXPECT_TRUE(log.Contains("after failed"));
}

namespace
{
// Engine objects stand-ins: wrappers with their instance IDs, found through the scripting host.
std::map<int32_t, uint32_t> s_Wrappers; // instance ID -> GC handle

// Answers from the map and gives null for an unregistered ID, which a reader then sees as a
// missing object.
class StandInWrappersHost final : public MonoScriptingHost
{
public:
    ScriptingObjectPtr WrapperForInstanceID(int32_t instanceID, TransferInstructionFlags) override
    {
        auto found = s_Wrappers.find(instanceID);
        return found != s_Wrappers.end()
                   ? reinterpret_cast<ScriptingObjectPtr>(scripting_gchandle_get_target(found->second))
                   : nullptr;
    }
};
// Constant initialisation makes the host ready before any dynamic initialiser runs, whatever the
// order of the source files.
constinit StandInWrappersHost s_StandInWrappersHost;
} // namespace

// Outside the anonymous namespace: the tests derive from it and may share a unity source.
class ScriptDataReferences : public testing::Test
{
protected:
    void SetUp() override { InstallScriptingHost(&s_StandInWrappersHost); }
    void TearDown() override
    {
        InstallScriptingHost(&GetRuntimeScriptingHost());
        for (auto& entry : s_Wrappers)
            scripting_gchandle_free(entry.second);
        // Without this the next test would find stale IDs, and its TearDown would free the same
        // handles twice.
        s_Wrappers.clear();
    }
    // Creates a script object that passes for the wrapper of an engine object with the given ID.
    // An ID should be registered once per test: a second call would overwrite the first handle,
    // and TearDown would no longer free it.
    static MonoObject* Wrapper(const char* className, int32_t instanceID)
    {
        MonoObject* wrapper = NewScript(className);
        SetField<int32_t>(wrapper, "m_InstanceID", instanceID);
        s_Wrappers[instanceID] = scripting_gchandle_new(wrapper);
        return wrapper;
    }
};

namespace
{
class MapSevenToEight : public GenerateIDFunctor
{
public:
    // Changes one ID and leaves all others alone, zero included, so a null reference stays null.
    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        return oldInstanceID == 7 ? 8 : oldInstanceID;
    }
};
} // namespace

TEST_F(ScriptDataReferences, ReferencesAreStoredAsPersistentPointersAndCheckedByClass)
{
    MonoObject* seven = Wrapper("BaseScript", 7);
    Wrapper("DerivedScript", 8);
    Wrapper("ReferenceScript", 9); // not a BaseScript
    MonoObject* script = NewScript("ReferenceScript");
    SetObjectField(script, "target", seven);
    // Element 1 is never assigned and stays null, to test a gap between two references.
    MonoArray* targets = scripting_array_new(TestClass("BaseScript"), 3);
    StoreScriptReference(scripting_array_element_ptr(targets, 0, sizeof(void*)), seven);
    StoreScriptReference(scripting_array_element_ptr(targets, 2, sizeof(void*)), seven);
    SetObjectField(script, "targets", targets);

    const dynamic_array<uint8_t> bytes = Write(script);
    std::vector<uint8_t> expected;
    // Each reference takes three words, the ID and a 64-bit zero. So there are three words for
    // target, three for the null, the count 3, nine for the elements and one last field: 3 + 3 + 1
    // + 9 + 1 = 17 words.
    for (uint32_t word :
         {7u, 0u, 0u, /* anything: null */ 0u, 0u, 0u, /* targets */ 3u, 7u, 0u, 0u, 0u, 0u, 0u, 7u, 0u, 0u, 3u})
        AppendWord(expected, word);
    EXPECT_EQ(expected, ToVector(bytes));

    MonoObject* readBack = NewScript("ReferenceScript");
    Read<false>(bytes, readBack);
    // The very same object must come back, since the host resolves ID 7 to the registered wrapper.
    EXPECT_EQ(seven, GetField<MonoObject*>(readBack, "target"));
    MonoArray* readTargets = GetField<MonoArray*>(readBack, "targets");
    ASSERT_EQ(3u, size_t(mono_array_length_safe_wrapper(readTargets)));
    // A null element keeps its place, so the reference after it still lands at index 2.
    EXPECT_EQ(nullptr, *static_cast<MonoObject**>(scripting_array_element_ptr(readTargets, 1, sizeof(void*))));
    EXPECT_EQ(seven, *static_cast<MonoObject**>(scripting_array_element_ptr(readTargets, 2, sizeof(void*))));

    // A stored ID whose object is of another class than the field's reads as null; a field of
    // the engine's object class takes any object.
    std::vector<uint8_t> wrongClass;
    // Both references now hold ID 9, a ReferenceScript; then come an empty targets array and the
    // last field.
    for (uint32_t word : {9u, 0u, 0u, 9u, 0u, 0u, 0u, 3u})
        AppendWord(wrongClass, word);
    dynamic_array<uint8_t> wrongBytes(kMemTempAlloc);
    wrongBytes.assign(wrongClass.begin(), wrongClass.end());
    Read<false>(wrongBytes, readBack);
    // The object held seven from the read before, so null here also shows that a refused reference
    // overwrites the old value.
    EXPECT_EQ(nullptr, GetField<MonoObject*>(readBack, "target"));
    EXPECT_NE(nullptr, GetField<MonoObject*>(readBack, "anything"));
}

TEST_F(ScriptDataReferences, RemappingRewritesReferencesOnlyWhenWritingBack)
{
    MonoObject* seven = Wrapper("BaseScript", 7);
    // ID 8 needs a registered wrapper of a class that the target field accepts, or the remapped
    // reference would come back as null.
    MonoObject* eight = Wrapper("DerivedScript", 8);
    MonoObject* script = NewScript("ReferenceScript");
    SetObjectField(script, "target", seven);
    MapSevenToEight functor;
    ScriptRoot root = RootOf(script);

    RemapPPtrTransfer collect(kNoTransferInstructionFlags, false);
    collect.SetGenerateIDFunctor(&functor);
    collect.Transfer(root, "Base");
    // The functor maps 7 to 8 in this pass too, but without writing back the field must keep its
    // object and the null array must stay null.
    EXPECT_EQ(seven, GetField<MonoObject*>(script, "target"));
    EXPECT_EQ(nullptr, GetField<MonoArray*>(script, "targets"));

    RemapPPtrTransfer writeBack(kNoTransferInstructionFlags, true);
    writeBack.SetGenerateIDFunctor(&functor);
    writeBack.Transfer(root, "Base");
    // The ID was mapped to 8 and resolved to a wrapper again, so the field now holds the other
    // object.
    EXPECT_EQ(eight, GetField<MonoObject*>(script, "target"));
    EXPECT_NE(nullptr, GetField<MonoArray*>(script, "targets")); // a null array comes back empty
}

TEST(ScriptDataCache, FirstTransferPublishesOneCacheThatLaterTransfersReuse)
{
    MonoClass* klass = TestClass("ArrayFields");
    SerializationCommandCacheSlot slot;
    MonoObject* script = NewScript("ArrayFields");
    // Without a slot the lists are compiled for the call.
    EXPECT_EQ(ToVector(Write(script)), ToVector(Write(script, &slot)));
    // Published by the write that was given the slot; the write without a slot left it empty.
    SerializationCommandCache* cache = slot.cache.load();
    ASSERT_NE(nullptr, cache);
    bool depth = false;
    // No transfer has asked for this kind yet, but its list is there because the first write
    // compiled all cached kinds together.
    EXPECT_NE(nullptr,
              GetSerializationCommands(&slot, klass, SerializationCommandKey{kCommandKindSafeBinaryRead, 0}, depth));
    // Byte-swapped reading is not a cached kind, so the caller has to compile a list for itself.
    EXPECT_EQ(nullptr, GetSerializationCommands(&slot, klass,
                                                SerializationCommandKey{kCommandKindStreamedReadSwapped, 0}, depth));
    // The remapping list is cached for references only. Both members of the key must match, so the
    // same kind with a zero flag finds nothing.
    EXPECT_EQ(nullptr,
              GetSerializationCommands(&slot, klass, SerializationCommandKey{kCommandKindRemapPPtr, 0}, depth));
    Read<true>(Write(script, &slot), script, &slot);
    // A transfer of a kind that is not cached must neither replace nor rebuild the published
    // cache.
    EXPECT_EQ(cache, slot.cache.load());
    EXPECT_EQ(nullptr,
              GetSerializationCommands(nullptr, klass, SerializationCommandKey{kCommandKindStreamedRead, 0}, depth));
}

// Two threads ask an empty slot for the same list at nearly the same moment. Whichever publishes
// first, both must be given the same pointer.
TEST(ScriptDataCache, ThreadsRacingToBuildOneScriptsListsShareOnePublishedCache)
{
    MonoClass* klass = TestClass("NestedScript");
    // Only an empty slot can be raced for, so each round makes a new one, and repeating raises the
    // chance that both threads really build.
    for (int round = 0; round < 20; ++round)
    {
        SerializationCommandCacheSlot slot;
        std::atomic<int> ready{0};
        const SerializationCommandList* seen[2] = {nullptr, nullptr};
        auto race = [&](int index) {
            // A thread must be attached to the runtime before it makes Mono calls, which compiling
            // a class does, and it is detached again before it ends.
            MonoThread* thread = MonoApi::mono_thread_attach(MonoApi::mono_get_root_domain());
            ready.fetch_add(1);
            // Each thread spins until the other has also arrived, so that they enter the look-up
            // almost together.
            while (ready.load() < 2)
            {
            }
            bool depth = false;
            // Each thread writes its own array element, so no lock is needed; the joins below make
            // both results visible to the test.
            seen[index] =
                GetSerializationCommands(&slot, klass, SerializationCommandKey{kCommandKindStreamedWrite, 0}, depth);
            MonoApi::mono_thread_detach(thread);
        };
        std::thread first(race, 0);
        std::thread second(race, 1);
        // Both threads must have ended before the round does, because they use the slot, counter
        // and array by reference.
        first.join();
        second.join();
        ASSERT_NE(nullptr, seen[0]);
        // If both threads built a cache, the loser freed its own, so its result has to point into
        // the winner's.
        EXPECT_EQ(seen[0], seen[1]);
        bool depth = false;
        // A later look-up finds the same list, which shows that the pointer the threads received
        // is the one that stayed published.
        EXPECT_EQ(seen[0],
                  GetSerializationCommands(&slot, klass, SerializationCommandKey{kCommandKindStreamedWrite, 0}, depth));
    }
}
