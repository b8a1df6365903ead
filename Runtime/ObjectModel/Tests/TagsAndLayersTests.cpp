/*
 * Checks how a tag manager registers, looks up, loads and stores the names of tags, layers and
 * sorting layers. A plain structure with the same stored fields plays the part of the file: tests
 * fill it, write it to bytes and read those into a real TagManager, and the writing test also goes
 * the other way round. The fixture produces a fresh manager for each test and destroys it
 * afterwards. The last test puts that manager into the shared manager context, so it has to put
 * the previous one back before the fixture destroys it.
 */
#include <gtest/gtest.h>
#include <type_traits>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"

using namespace ObjectModelTests;

namespace
{
typedef std::vector<KavriStr> Names;

// The stored fields of a tag manager, written the way a file holds them.
struct StoredSortingLayer
{
    KavriStr name;
    uint32_t uniqueID;
    DECLARE_SERIALIZE_NO_PPTR(SortingLayerEntry)
};

template<class TransferFunction> void StoredSortingLayer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(uniqueID, "uniqueID");
}

struct StoredTagManager
{
    Names tags;
    Names layers;
    std::vector<StoredSortingLayer> sortingLayers;
    DECLARE_SERIALIZE_NO_PPTR(TagManager)
};

// The order of these calls is the order of the bytes. It has to match TagManager's own transfer,
// because the tests write with one type and read with the other, in both directions.
template<class TransferFunction> void StoredTagManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(tags, "tags");
    transfer.Transfer(layers, "layers");
    transfer.Transfer(sortingLayers, "m_SortingLayers");
}

// FinishWriting comes before the return so that the array holds everything the cached writer was
// given.
dynamic_array<uint8_t> Write(StoredTagManager& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    stored.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Enters through the virtual redirect, so the bytes are what the real object stores rather than
// what the structure above describes.
dynamic_array<uint8_t> Write(TagManager& tagManager)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    tagManager.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// The branch is settled at compile time, so each target type needs only the entry point that is
// used for it.
template<class Target> void Read(const dynamic_array<uint8_t>& bytes, Target& target)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    if constexpr (std::is_same_v<Target, TagManager>)
        target.VirtualRedirectTransfer(transfer);
    else
        target.Transfer(transfer);
    reader.EndReading();
}

// Makes count names, all empty except the listed ones. Each listed index must be below count,
// since the vector does not check it: {{8, "Ground"}} works with a count of 12 but would write
// past the end with a count of 8.
Names LayerNames(std::initializer_list<std::pair<int, const char*>> named, size_t count = 32)
{
    Names layers(count);
    for (const auto& entry : named)
        layers[static_cast<size_t>(entry.first)] = entry.second;
    return layers;
}

class TagsAndLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: Produce makes the object from its class ID, which needs the classes
        // to be registered.
        EnsureObjectModelInitialized();
        m_TagManager = static_cast<TagManager*>(Object::Produce(ClassID(TagManager)));
    }
    void TearDown() override { DestroySingleObject(m_TagManager); }

    // Can be called repeatedly on the fixture's one manager, as the layer length test does, so a
    // load has to cope with names left by the load before.
    TagManager& Load(StoredTagManager& stored)
    {
        Read(Write(stored), *m_TagManager);
        return *m_TagManager;
    }

    TagManager* m_TagManager = nullptr;
};

TEST_F(TagsAndLayers, ANewTagManagerKnowsNoNamesUntilTheDefaultsAreRegistered)
{
    TagManager& tags = *m_TagManager;
    EXPECT_EQ(-1, tags.StringToTag("Untagged"));
    EXPECT_EQ("", tags.LayerToString(0));
    EXPECT_EQ(0, tags.GetSortingLayerCount());

    tags.RegisterDefaultTagsAndLayers();
    const std::pair<int, const char*> builtinTags[] = {{0, "Untagged"},      {1, "Respawn"},    {2, "Finish"},
                                                       {3, "EditorOnly"},    {5, "MainCamera"}, {6, "Player"},
                                                       {7, "GameController"}};
    for (const auto& tag : builtinTags)
    {
        EXPECT_EQ(tag.first, tags.StringToTag(tag.second));
        EXPECT_EQ(tag.second, tags.TagToString(static_cast<uint32_t>(tag.first)));
    }
    // Number 4 is a gap between the built-in tags, and layer 3 below is one between the layers. A
    // gap reads back as an empty name.
    EXPECT_EQ("", tags.TagToString(4));
    EXPECT_EQ(2, tags.StringToLayer("Ignore Raycast"));
    EXPECT_EQ("UI", tags.LayerToString(5));
    EXPECT_EQ("", tags.LayerToString(3));
    EXPECT_EQ(-1, tags.StringToLayer("Nothing"));

    LogCapture log;
    // The layers are numbered 0 to 31, so 32 and -1 are the nearest indices outside. Both give an
    // empty name instead of failing.
    EXPECT_EQ("", tags.LayerToString(32));
    EXPECT_EQ("", tags.LayerToString(-1));
    EXPECT_TRUE(log.Contains("Layer index out of bounds"));
}

TEST_F(TagsAndLayers, DuplicateRegistrationsKeepTheFirstEntry)
{
    TagManager& tags = *m_TagManager;
    tags.RegisterDefaultTagsAndLayers();
    LogCapture log;
    // The two calls clash in different ways: the first reuses a taken name under a new number, the
    // second a taken number under a new name. Neither half of the existing pair 6 and "Player" may
    // change.
    tags.RegisterTag(20000, "Player");
    tags.RegisterTag(6, "Hero");
    EXPECT_EQ(6, tags.StringToTag("Player"));
    EXPECT_EQ("Player", tags.TagToString(6));
    EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered"));
    EXPECT_TRUE(log.Contains("Default GameObject Tag for name: Hero already registered"));
}

TEST_F(TagsAndLayers, ReadingNumbersTheNonEmptyUserTagsAndNamesTheUserLayers)
{
    StoredTagManager stored;
    stored.tags = {"Enemy", "", "Pickup"};
    stored.layers = LayerNames({{0, "Ignored"}, {8, "Ground"}, {9, "Water"}, {31, "Last"}});
    stored.sortingLayers = {{"Background", 7}, {"Default", 0}, {"Foreground", 3}};

    LogCapture log;
    TagManager& tags = Load(stored);
    // User tags are numbered from 20000. The empty entry between the two uses up no number, so
    // "Pickup" gets 20001 and not 20002.
    EXPECT_EQ(20000, tags.StringToTag("Enemy"));
    EXPECT_EQ(20001, tags.StringToTag("Pickup"));
    EXPECT_EQ(0, tags.StringToTag("Untagged"));

    // Built-in layers never come from the file; a user layer named like one keeps the first.
    EXPECT_EQ("Default", tags.LayerToString(0));
    EXPECT_EQ("Ground", tags.LayerToString(8));
    // "Water" is built-in layer 4 and also the file's layer 9. Looking up the name gives the
    // first, 4, while looking up either number still gives the name.
    EXPECT_EQ(4, tags.StringToLayer("Water"));
    EXPECT_EQ("Water", tags.LayerToString(9));
    EXPECT_TRUE(log.Contains("Default GameObject BitMask: Water already registered"));
    EXPECT_EQ("Last", tags.LayerToString(31));
    // The empty name maps to the first unnamed user layer read.
    EXPECT_EQ(10, tags.StringToLayer(""));

    struct SortingCase
    {
        uint32_t uniqueID;
        int value;
        const char* name;
    };
    // A layer's value is its position relative to "Default", which is at index 1 here:
    // "Background" gets 0 - 1 = -1 and "Foreground" 2 - 1 = 1. The ID 5 is in no entry, so it
    // falls back to value 0 and a placeholder name.
    const SortingCase sorting[] = {
        {7, -1, "Background"}, {0, 0, "Default"}, {3, 1, "Foreground"}, {5, 0, "<unknown layer>"}};
    for (const SortingCase& c : sorting)
    {
        EXPECT_EQ(c.value, tags.GetSortingLayerValueFromUniqueID(c.uniqueID));
        EXPECT_EQ(c.name, tags.GetSortingLayerNameFromUniqueID(c.uniqueID));
        EXPECT_EQ(c.uniqueID != 5, tags.IsSortingLayerUniqueIDValid(c.uniqueID));
    }
    EXPECT_EQ(3u, tags.GetSortingLayerUniqueIDFromName("Foreground"));
    // An empty or unknown name gives 0, which is also the ID of "Default", so the result alone
    // does not tell a miss from a hit.
    EXPECT_EQ(0u, tags.GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ(0u, tags.GetSortingLayerUniqueIDFromName("Nowhere"));
}

TEST_F(TagsAndLayers, AShortOrLongLayerListIsReadWithinItsBounds)
{
    // The counts cover no list, one that ends before the user layers, one that ends among them and
    // one longer than the 32 layers.
    for (size_t count : {size_t(0), size_t(5), size_t(10), size_t(40)})
    {
        SCOPED_TRACE(count);
        StoredTagManager stored;
        stored.layers = LayerNames({}, count);
        if (count > 9)
            stored.layers[9] = "Nine";
        TagManager& tags = Load(stored);
        EXPECT_EQ(count > 9 ? "Nine" : "", tags.LayerToString(9));
        EXPECT_EQ("", tags.LayerToString(31));
        EXPECT_EQ("Default", tags.LayerToString(0));
    }
}

TEST_F(TagsAndLayers, ASortingLayerListWithoutTheDefaultGetsItInFront)
{
    StoredTagManager stored;
    stored.sortingLayers = {{"Back", 4}, {"Front", 9}};
    TagManager& tags = Load(stored);
    // Two stored layers plus the inserted "Default" make three. With "Default" at index 0, "Front"
    // is at index 2 and its value is 2 - 0 = 2.
    ASSERT_EQ(3, tags.GetSortingLayerCount());
    EXPECT_EQ("Default", tags.GetSortingLayer(0).name);
    EXPECT_EQ(0, tags.GetDefaultSortingLayerIndex());
    EXPECT_EQ(2, tags.GetSortingLayerValueFromUniqueID(9));
}

TEST_F(TagsAndLayers, WritingStoresTheUserTagsAndAll32Layers)
{
    StoredTagManager stored;
    stored.tags = {"Enemy", "Pickup"};
    stored.layers = LayerNames({{8, "Ground"}}, 12);
    stored.sortingLayers = {{"Default", 0}, {"Top", 2}};
    TagManager& tags = Load(stored);
    // Registered like the others, but its number keeps it out of the stored user tags: only 20000
    // and 20001 come back below.
    tags.RegisterTag(30001, "OutOfRange");

    StoredTagManager written;
    Read(Write(tags), written);
    EXPECT_EQ((Names{"Enemy", "Pickup"}), written.tags);
    ASSERT_EQ(32u, written.layers.size());
    // The file that was loaded had no name at index 0. Built-in names are written out even though
    // reading ignores them.
    EXPECT_EQ("Default", written.layers[0]);
    EXPECT_EQ("Ground", written.layers[8]);
    ASSERT_EQ(2u, written.sortingLayers.size());
    EXPECT_EQ("Top", written.sortingLayers[1].name);
    EXPECT_EQ(2u, written.sortingLayers[1].uniqueID);
}

TEST_F(TagsAndLayers, ScriptsResolveTagNamesThroughTheContextsTagManager)
{
    // The context outlives this test. The checks below are all EXPECT, which do not leave the
    // function on failure, so the last line is reached and restores this manager.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kTagManager);
    m_TagManager->RegisterDefaultTagsAndLayers();
    SetManagerPtrInContext(ManagerContext::kTagManager, m_TagManager);

    KavriStr exception;
    EXPECT_EQ(6, Kavri::GameObject::ResolveTagNameForScript("Player", &exception));
    EXPECT_EQ(-1, Kavri::GameObject::ResolveTagNameForScript("Ghost", &exception));
    EXPECT_EQ("Tag: Ghost is not defined.", exception);
    EXPECT_EQ(-1, Kavri::GameObject::ResolveTagNameForScript(nullptr, &exception));
    EXPECT_EQ("Tag: tag name is null.", exception);

    SetManagerPtrInContext(ManagerContext::kTagManager, previous);
}
} // namespace
