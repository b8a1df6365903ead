// The stored font: its type tree (names, types, hidden fields, order), the streamed byte layout
// of glyph records and of the integer size stored as a float, dynamic fonts storing no glyphs,
// and what awakening does with a loaded font.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/Tests/TextObjectTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Each test calls this before it creates a Font, and repeated calls in one process have to be
// harmless.
void EnsureFontClassRegistered() { TextTestObjects::EnsureTextClassesRegistered(); }

// Writes the fields one after another without names or a header, so the tests below can reach a
// field by adding up the sizes of those before it.
dynamic_array<uint8_t> WriteFont(Font& font)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    font.Transfer(transfer);
    // The writer caches its output, so the array is complete only after this call.
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Reads by position alone: the bytes must have exactly the layout that the current Transfer
// expects.
void ReadFont(Font& font, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    font.VirtualRedirectTransfer(transfer);
    // The reader must end on the last byte. A field skipped or read with the wrong size shows up
    // here even if the values happen to look right.
    EXPECT_EQ(bytes.size(), reader.EndReading());
}

// Reads the same bytes guided by a type tree that describes their layout, instead of relying on
// the order in Transfer.
void ReadFontThroughTree(Font& font, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, font.GetMemoryLabel())
        .BeginReading(&reader, 0, bytes.size());
    font.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().EndReading();
}

// A static font of two glyphs (one at index 300, out of the direct table), a kerning pair, a
// size of 13 and names.
void FillStaticFont(Font& font)
{
    font.SetName("Grid");
    font.Reset();
    // A glyph's index is its character code less this offset: index 33 is 'A' (65 - 32), and index
    // 300 is character 332.
    font.m_AsciiStartOffset = 32;
    font.m_LineSpacing = 12.5f;
    font.m_FontSize = 13;
    font.m_Ascent = 10.0f;
    font.m_DefaultStyle = kFontStyleItalic;
    font.m_FontNames = {"Grid Sans", "Other"};
    // The pair is the codes of 'A' and 'V'.
    font.m_KerningValues = {{{65, 86}, -1.5f}};
    CharacterInfo a;
    a.index = 33;
    a.uv = Rectf(0.0f, 0.5f, 0.25f, 0.5f);
    a.vert = Rectf(0.0f, 0.0f, 8.0f, -12.0f);
    a.width = 9.0f;
    a.flipped = true;
    // The second glyph is a copy that differs only in index and width, so a wrong lookup is seen
    // in the advance.
    CharacterInfo far = a;
    far.index = 300;
    far.width = 7.0f;
    font.m_CharacterRects = {a, far};
}
} // namespace

TEST(FontAsset, TheTypeTreeNamesEveryStoredFieldInOrderWithItsTypeAndHiddenFlag)
{
    EnsureFontClassRegistered();
    ObjectModelTests::ScopedObject<Font> font;
    ASSERT_EQ(128, font->GetClassID());
    TypeTree tree;
    BuildTypeTree(*font, tree);
    EXPECT_STREQ("Font", tree.Root().Type());
    struct Field
    {
        const char* path;
        const char* type;
        bool hidden;
    };
    const Field fields[] = {
        {"m_AsciiStartOffset", "int", false},
        {"m_Kerning", "float", false},
        {"m_LineSpacing", "float", false},
        {"m_CharacterSpacing", "int", false},
        {"m_CharacterPadding", "int", false},
        {"m_ConvertCase", "int", false},
        {"m_DefaultMaterial", "PPtr<Material>", false},
        {"m_CharacterRects", "vector", false},
        {"m_Texture", "PPtr<Texture>", true},
        {"m_KerningValues", "map", true},
        {"m_PixelScale", "float", true},
        {"m_FontData", "vector", true},
        {"m_FontSize", "float", true},
        {"m_Ascent", "float", true},
        {"m_DefaultStyle", "unsigned int", true},
        {"m_FontNames", "vector", true},
        {"m_FallbackFonts", "vector", true},
        {"m_FontRenderingMode", "int", false},
    };
    // The root has index 0, so even the first field must have a greater one.
    int lastIndex = 0;
    for (const Field& f : fields)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), f.path);
        ASSERT_FALSE(node.IsNull()) << f.path;
        EXPECT_STREQ(f.type, node.Type()) << f.path;
        EXPECT_EQ(f.hidden, (node->m_MetaFlag & kMetaInnerField) != 0) << f.path;
        // Only the relative order is checked: a new field between two listed ones would pass until
        // it is added to the table.
        EXPECT_GT(node->m_Index, lastIndex) << f.path;
        lastIndex = node->m_Index;
    }
    // The path goes through the vector's inner Array node to the node that describes one element.
    const TypeTreeIterator glyph = FindTypeTreeNodeByPath(tree.Root(), "m_CharacterRects.Array.data");
    ASSERT_FALSE(glyph.IsNull());
    EXPECT_STREQ("CharacterInfo", glyph.Type());
    // The version numbers are part of the stored format: 2 for a glyph record, and 4 for the font
    // below.
    EXPECT_EQ(2, glyph->m_Version);
    EXPECT_EQ(4, tree.Root()->m_Version);
}

TEST(FontAsset, AStaticFontRoundTripsWithFortyFourBytesAGlyphAndItsSizeStoredAsAFloat)
{
    EnsureFontClassRegistered();
    ObjectModelTests::ScopedObject<Font> source, copy, throughTree;
    FillStaticFont(*source);
    const dynamic_array<uint8_t> bytes = WriteFont(*source);

    // After the name ("Grid": 4 + 4) and six scalars and the material pointer (12): the count
    // and the first record.
    const size_t rects = 8 + 6 * 4 + 12;
    // rects comes to 8 + 24 + 12 = 44, so the count is at byte 44, the first glyph at 48 and the
    // second at 92. memcpy avoids reading an int through a byte pointer.
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + rects, 4);
    EXPECT_EQ(2, count);
    uint32_t secondIndex = 0;
    // The index is the first field of a record. Index, two rectangles and width take 4 + 16 + 16 +
    // 4 = 40 bytes, which leaves four for the flipped flag.
    std::memcpy(&secondIndex, bytes.data() + rects + 4 + 44, 4);
    EXPECT_EQ(300u, secondIndex) << "each record takes 44 bytes";

    ReadFont(*copy, bytes);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    ReadFontThroughTree(*throughTree, tree, bytes);
    // Both ways of reading must give the same font, so one set of checks runs on each copy.
    for (Font* font : {copy.Get(), throughTree.Get()})
    {
        EXPECT_STREQ("Grid", font->GetName());
        EXPECT_EQ(13, font->m_FontSize);
        EXPECT_EQ(12.5f, font->m_LineSpacing);
        EXPECT_EQ(kFontStyleItalic, static_cast<int>(font->m_DefaultStyle));
        EXPECT_EQ(source->m_FontNames, font->m_FontNames);
        ASSERT_EQ(1u, font->m_KerningValues.size());
        EXPECT_EQ(86, font->m_KerningValues[0].first.second);
        ASSERT_EQ(2u, font->m_CharacterRects.size());
        EXPECT_TRUE(font->m_CharacterRects[0].flipped);
        EXPECT_EQ(-12.0f, font->m_CharacterRects[0].vert.height);
        // Awakening can change stored fields, so it comes after they are compared and before the
        // glyph lookups.
        font->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(9.0f, font->GetCharacterAdvance('A', 0, 0));
        EXPECT_EQ(7.0f, font->GetCharacterAdvance(332, 0, 0)) << "index 300 comes from the sorted table";
    }
}

TEST(FontAsset, AStoredSizeIsTruncatedAndOneNoIntegerCanHoldBecomesZero)
{
    EnsureFontClassRegistered();
    struct Case
    {
        float stored;
        int expected;
    };
    // Truncation goes towards zero: -2.7 becomes -2, where rounding down would give -3. Converting
    // NaN or 3.0e12 to int is undefined in C++, so a plain cast would not guarantee the zeros.
    const Case cases[] = {{15.9f, 15}, {-2.7f, -2}, {std::numeric_limits<float>::quiet_NaN(), 0}, {3.0e12f, 0}};
    for (const Case& c : cases)
    {
        ObjectModelTests::ScopedObject<Font> source, copy;
        FillStaticFont(*source);
        dynamic_array<uint8_t> bytes = WriteFont(*source);
        // m_FontSize follows the font data (empty: its count alone) and the pixel scale.
        const size_t fontSizeAt = 8 + 6 * 4 + 12 + 4 + 2 * 44 + 12 + 4 + 8 + 4 + 4;
        // The offset adds up to 168: 44 to the glyph count, 92 for the glyph array, 12 for the
        // texture pointer, 12 for the kerning map, and 4 each for the pixel scale and the empty
        // font data.
        float before = 0.0f;
        std::memcpy(&before, bytes.data() + fontSizeAt, 4);
        // Proves the offset before anything is overwritten. If a field is added ahead of the size,
        // the test stops here instead of patching another value.
        ASSERT_EQ(13.0f, before);
        // The new value takes the same four bytes, so the fields after it stay in place.
        std::memcpy(bytes.data() + fontSizeAt, &c.stored, 4);
        ReadFont(*copy, bytes);
        EXPECT_EQ(c.expected, copy->m_FontSize) << c.stored;
    }
}

TEST(FontAsset, ADynamicFontStoresNoGlyphsAndDropsTheOnesItReads)
{
    EnsureFontClassRegistered();
    ObjectModelTests::ScopedObject<Font> dynamicFont, staticFont, copy;
    FillStaticFont(*dynamicFont);
    dynamicFont->m_ConvertCase = kDynamicFontConvertCase;
    FillStaticFont(*staticFont);
    const dynamic_array<uint8_t> empty = WriteFont(*dynamicFont);
    const dynamic_array<uint8_t> full = WriteFont(*staticFont);
    // Two records of 44 bytes make a difference of 88. The glyph count is still written, as zero,
    // so the layout stays the same.
    EXPECT_EQ(full.size() - 2 * 44, empty.size());

    // The glyphs of a static font's bytes, read by an object already dynamic, are dropped.
    copy->m_ConvertCase = kDynamicFontConvertCase;
    dynamic_array<uint8_t> patched = full;
    const int32_t dynamicCase = kDynamicFontConvertCase;
    // The convert case is the sixth scalar after the 8-byte name, at byte 28. It comes before the
    // glyphs, so without this patch the read would replace the copy's dynamic setting before
    // reaching them.
    std::memcpy(patched.data() + 8 + 5 * 4, &dynamicCase, 4);
    // ReadFont also checks the end position, so the glyph bytes must be consumed even though their
    // contents are dropped.
    ReadFont(*copy, patched);
    EXPECT_TRUE(copy->IsDynamic());
    EXPECT_TRUE(copy->m_CharacterRects.empty());
    EXPECT_EQ(13, copy->m_FontSize) << "the fields after the glyphs are read in place";
}

TEST(FontAsset, AwakeningGivesANamelessDynamicFontArialAndALegacyScaleWithoutTextureBecomesOne)
{
    EnsureFontClassRegistered();
    {
        ObjectModelTests::ScopedObject<Font> font;
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = 16;
        KavriTestSupport::LogCapture log;
        font->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains("Font does not contain font names!"));
        // The name is only a default: the face need not be installed, because the glyphs below may
        // come from the fallback families.
        EXPECT_EQ(std::vector<std::string>{"Arial"}, font->m_FontNames);
        ASSERT_NE(nullptr, font->m_Atlas);
        EXPECT_TRUE(font->CacheFontForText(u"Hi", 2, 0, 0, {}));
        EXPECT_GT(font->GetCharacterAdvance('H', 0, 0), 0.0f) << "glyphs come from the fallback families";
    }
    {
        ObjectModelTests::ScopedObject<Font> font;
        font->Reset();
        // The scale is negative and no texture is set, so there is no texture size to work with.
        font->m_PixelScale = -16.0f;
        font->m_LineSpacing = 2.0f;
        CharacterInfo cell;
        cell.index = 1;
        cell.width = 0.5f;
        font->m_CharacterRects = {cell};
        font->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1.0f, font->m_PixelScale);
        // A scale of 1 leaves the line spacing as it was. The cell was given no vert rectangle, so
        // the height of -1 below is made by awakening.
        EXPECT_EQ(2.0f, font->m_LineSpacing);
        EXPECT_EQ(-1.0f, font->m_CharacterRects[0].vert.height);
    }
}
