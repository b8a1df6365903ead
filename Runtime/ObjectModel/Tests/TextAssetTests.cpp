// Text assets: their stored layout in every transfer kind, the filtering of texts the scripting
// runtime could not read, and the class name a plain text names.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using ObjectModelTests::ScopedObject;

namespace
{
// A text with a zero, bytes of every high value and a length that is not a multiple of 4.
const std::string kTextAssetAnyBytes("line 1\n\0\x7F\x80\xC3\xA9\xFF", 13);

// A source asset filled with known values and an empty copy to read them into. Each test writes
// the source in one form, reads it into the copy and calls ExpectCopied.
struct TextAssetFixture
{
    // Members are built in the order they are declared, so this one sets up the object model
    // before the two assets below are made. The comma expression only turns the call into an
    // initializer.
    bool initialized = (ObjectModelTests::EnsureObjectModelInitialized(), true);
    ScopedObject<TextAsset> source;
    ScopedObject<TextAsset> copy;

    TextAssetFixture()
    {
        source->SetName("notes");
        // The length is passed along because the text has a zero at index 7, where a C string
        // would end. The true keeps all bytes, whatever the installed scripting host would accept.
        source->SetScriptText(KavriStr(kTextAssetAnyBytes.data(), kTextAssetAnyBytes.size()), true);
        source->SetPathName("Assets/Resources/notes.txt");
    }
    // The text is compared by data and size, so the six bytes from the zero onwards count too.
    void ExpectCopied() const
    {
        EXPECT_STREQ("notes", copy->GetName());
        EXPECT_EQ(kTextAssetAnyBytes, std::string(copy->GetScript().data(), copy->GetScript().size()));
        EXPECT_EQ("Assets/Resources/notes.txt", copy->GetPathName());
    }
};

template<bool kSwap> dynamic_array<uint8_t> WriteTextAsset(TextAsset& asset)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    asset.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Goes through the virtual redirect, while the writer calls Transfer directly, so both entry
// points must agree on the layout. The end position must equal the size: a read that leaves bytes
// over fails even if the values look right.
template<bool kSwap> void ReadTextAsset(TextAsset& asset, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    asset.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(bytes.size(), reader.EndReading());
}

// Reads by the layout that the stored tree describes. Init takes the tree's root and the size of
// the data, and only then can reading begin on the reader it returns.
void ReadTextAssetThroughTree(TextAsset& asset, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, asset.GetMemoryLabel())
        .BeginReading(&reader, 0, bytes.size());
    asset.VirtualRedirectTransfer(transfer);
    // The last field's padding is not read: nothing follows it.
    EXPECT_LE(transfer.GetCachedReader().EndReading(), bytes.size());
}

// Lets through texts without bytes of 128 and above, as a runtime that only takes ASCII would.
bool AcceptsAsciiOnly(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        // The cast matters where char is signed: the byte 0x80 would be -128 there and would pass
        // as below 128. The byte 0x7F is 127 and is let through.
        if (static_cast<unsigned char>(text[i]) >= 128)
            return false;
    }
    return true;
}

bool AcceptsEverything(const char*, size_t) { return true; }

// A runtime that makes strings of the texts the function accepts.
class StringMakingHost final : public ScriptingHost
{
public:
    // The function may be null as long as the host is not installed, since it is called only when
    // the host is asked about a text.
    explicit StringMakingHost(bool (*accepts)(const char*, size_t)) : m_Accepts(accepts) {}
    bool CanMakeManagedString(const char* text, size_t length) override { return m_Accepts(text, length); }

private:
    bool (*m_Accepts)(const char*, size_t);
};
} // namespace

TEST(TextAsset, TheStreamedFormsStoreNameTextAndPathEachPaddedToFourBytes)
{
    TextAssetFixture f;
    const dynamic_array<uint8_t> bytes = WriteTextAsset<false>(*f.source);
    // "notes" (4 + 5 + 3 padding), the text (4 + 13 + 3), the path (4 + 26 + 2).
    ASSERT_EQ(12u + 20u + 32u, bytes.size());
    // The padded name takes bytes 0 to 11, so the text's length starts at byte 12, lowest byte
    // first. Its 13 bytes fill 16 to 28, which makes 29 the first byte of padding.
    EXPECT_EQ(13, bytes[12]);
    EXPECT_EQ(0, bytes[29]) << "padding after the text";
    ReadTextAsset<false>(*f.copy, bytes);
    f.ExpectCopied();
}

TEST(TextAsset, TheByteSwappedFormsRoundTrip)
{
    TextAssetFixture f;
    const dynamic_array<uint8_t> bytes = WriteTextAsset<true>(*f.source);
    // Swapping changes the order within the numbers, not the sizes, so this is the same 12 + 20 +
    // 32. The text's length is in bytes 12 to 15, with its lowest byte now last.
    ASSERT_EQ(64u, bytes.size());
    EXPECT_EQ(13, bytes[15]) << "the text's length, big-endian";
    ReadTextAsset<true>(*f.copy, bytes);
    f.ExpectCopied();
}

TEST(TextAsset, TheTypeTreeNamesBothFieldsWithTheirMetaFlagsAndReadsThemBack)
{
    TextAssetFixture f;
    TypeTree tree;
    BuildTypeTree(*f.source, tree);
    EXPECT_STREQ("TextAsset", tree.Root().Type());
    struct Expected
    {
        const char* path;
        uint32_t metaFlags;
    };
    const Expected expected[] = {{"m_Name", 0x1}, {"m_Script", 0x4000001}, {"m_PathName", 0x1}};
    // Each field's index must be above the one before, which pins the order name, text, path.
    // Starting from 0 also requires the first field to come after index 0.
    uint32_t lastIndex = 0;
    for (const Expected& e : expected)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), e.path);
        // Has to be an ASSERT, because the checks below use the node.
        ASSERT_FALSE(node.IsNull()) << e.path;
        EXPECT_STREQ("string", node.Type()) << e.path;
        // Padding after each string is the transfer framework's own business.
        EXPECT_EQ(e.metaFlags, node->m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaDescendantAligns)) << e.path;
        EXPECT_GT(static_cast<uint32_t>(node->m_Index), lastIndex) << e.path;
        lastIndex = static_cast<uint32_t>(node->m_Index);
    }

    const dynamic_array<uint8_t> bytes = WriteTextAsset<false>(*f.source);
    ReadTextAssetThroughTree(*f.copy, tree, bytes);
    f.ExpectCopied();
}

TEST(TextAsset, RemappingLeavesTheTextsAlone)
{
    TextAssetFixture f;
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, true);
    // Runs the asset's fields through a transfer meant for object references, which must pass over
    // strings without touching a byte.
    f.source->VirtualRedirectTransfer(transfer);
    EXPECT_EQ(kTextAssetAnyBytes, std::string(f.source->GetScript().data(), f.source->GetScript().size()));
}

TEST(TextAsset, TextsTheRuntimeCannotReadKeepOnlyTheirBytesBelow127)
{
    ObjectModelTests::EnsureObjectModelInitialized();
    const KavriStr text(kTextAssetAnyBytes.data(), kTextAssetAnyBytes.size());
    const std::string filtered("line 1\n\0", 8);
    struct Case
    {
        const char* what;
        bool (*canMakeManagedString)(const char*, size_t); // null: no runtime
        bool keepAll;
        std::string expected;
    };
    // A text is filtered only if a host refuses it and the caller did not ask to keep everything,
    // so one of the four cases expects the shorter text.
    const Case cases[] = {
        {"no runtime to ask", nullptr, false, kTextAssetAnyBytes},
        {"a runtime that reads it", &AcceptsEverything, false, kTextAssetAnyBytes},
        {"a runtime that cannot read it", &AcceptsAsciiOnly, false, filtered},
        {"keep everything", &AcceptsAsciiOnly, true, kTextAssetAnyBytes},
    };
    for (const Case& c : cases)
    {
        StringMakingHost runtime(c.canMakeManagedString);
        // Without a function the host already in place is installed again, so its answers apply.
        // Declared after runtime, this is destroyed first and takes runtime out of use before it
        // is gone.
        const ScopedScriptingHost installed(c.canMakeManagedString != nullptr ? runtime : GetScriptingHost());
        ScopedObject<TextAsset> asset;
        // The setter reports success in every case, also when it dropped bytes.
        EXPECT_TRUE(asset->SetScriptText(text, c.keepAll)) << c.what;
        EXPECT_EQ(c.expected, std::string(asset->GetScript().data(), asset->GetScript().size())) << c.what;
        if (!c.keepAll)
        {
            // SetScript takes no flag and must behave like SetScriptText with keepAll false, so
            // the keep-everything case has nothing to compare here.
            ScopedObject<TextAsset> set;
            set->SetScript(text);
            EXPECT_EQ(c.expected, std::string(set->GetScript().data(), set->GetScript().size())) << c.what;
        }
    }

    // The shader asset's own setter stores whatever it is given.
    StringMakingHost strict(&AcceptsAsciiOnly);
    // The strict host would have the other setters filter this text, so an unchanged result shows
    // that this setter does not filter.
    const ScopedScriptingHost installed(strict);
    ScopedObject<TextAsset> asset;
    asset->SetScriptDontDirty(text);
    EXPECT_EQ(kTextAssetAnyBytes, std::string(asset->GetScript().data(), asset->GetScript().size()));
}

TEST(TextAsset, APlainTextNamesNoScriptClassAndStartsEmpty)
{
    ObjectModelTests::EnsureObjectModelInitialized();
    ScopedObject<TextAsset> asset;
    EXPECT_EQ("", asset->GetScriptClassName());
    EXPECT_EQ("", asset->GetScript());
    EXPECT_EQ("", asset->GetPathName());
}
