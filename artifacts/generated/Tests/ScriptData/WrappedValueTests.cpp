// Script fields of curves, gradients, rect offsets and GUI styles: their stored bytes, reading
// back in both byte orders and through type trees, arrays and lists of them, remapping the
// style's references, and counts that do not fit the data. The wrappers' internal calls are in
// the binding tables, so these tests run in the scripting tests' environment with every table
// registered at start-up.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Mono/Serialization/Tests/ScriptDataTestSupport.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptDataTest;

// Named: the test sources may be compiled together in one unity source.
namespace WrappedValueTest
{
// Looks up an instance method without parameters by name on the script's own class, so static
// methods and overloads that take arguments are not candidates.
void CallScriptMethod(MonoObject* script, const char* method)
{
    ScriptingInvocationNoArgs call(
        scripting_method_find_by_name(MonoApi::mono_object_get_class(script), method, 0, kScriptingMethodInstanceOnly));
    // The instance has to be set before Invoke, because the method found is an instance method.
    call.object = script;
    call.Invoke();
}

// Text of the script's current field values, made by its managed Describe method. The result is
// cast to a string unchecked, so Describe has to return one. ScriptDataTest::Describe is something
// else: it gives the type tree.
std::string ValuesText(MonoObject* script)
{
    ScriptingInvocationNoArgs call(scripting_method_find_by_name(MonoApi::mono_object_get_class(script), "Describe", 0,
                                                                 kScriptingMethodInstanceOnly));
    call.object = script;
    return std::string(scripting_cpp_string_for(reinterpret_cast<MonoString*>(call.Invoke())).c_str());
}

// Appends the bit pattern of the float as a word, copied with memcpy because reading a float
// through an integer pointer is undefined. 1.0f becomes 0x3F800000.
void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    AppendWord(bytes, word);
}

void AppendZeros(std::vector<uint8_t>& bytes, size_t count) { bytes.insert(bytes.end(), count, 0); }

// The 68 bytes of a default gradient: eight colours of four bytes (two white, six zero), eight
// 16-bit colour times, eight 16-bit alpha times, the two key counts and padding.
void AppendDefaultGradient(std::vector<uint8_t>& bytes)
{
    AppendWord(bytes, 0xFFFFFFFFu);
    AppendWord(bytes, 0xFFFFFFFFu);
    AppendZeros(bytes, 6 * 4);
    for (int times = 0; times < 2; ++times)
    {
        // The first key is at time 0 and the second at 0xFFFF, the largest 16-bit value, which
        // stands for 1. The six unused times stay zero.
        bytes.insert(bytes.end(), {0x00, 0x00, 0xFF, 0xFF});
        AppendZeros(bytes, 6 * 2);
    }
    // Two colour keys and two alpha keys, one byte each, then two bytes that pad 66 up to 68.
    bytes.insert(bytes.end(), {2, 2, 0, 0});
}

// The default style: no name, eight states without a texture and with opaque black text, zero
// offsets, no font, rich text on and stretching in width only.
void AppendDefaultStyle(std::vector<uint8_t>& bytes)
{
    AppendWord(bytes, 0);
    for (int state = 0; state < 8; ++state)
    {
        // Each state takes 28 bytes: a null reference (4-byte file ID and 8-byte path ID), then
        // red, green and blue at zero and alpha at 1.
        AppendZeros(bytes, 12);
        AppendZeros(bytes, 12);
        AppendFloat(bytes, 1.0f);
    }
    // Four rect offsets of 16 bytes, the font reference of 12 and three 4-byte values: 88 zero
    // bytes.
    AppendZeros(bytes, 4 * 16 + 12 + 3 * 4);
    // Word wrap off and rich text on, then two bytes of padding, since the tree aligns after the
    // second flag.
    bytes.insert(bytes.end(), {0, 1, 0, 0});
    // Text clipping and image position, the content offset, and the fixed width and height: 24
    // bytes.
    AppendZeros(bytes, 2 * 4 + 2 * 4 + 2 * 4);
    // Stretch width on, stretch height off and two bytes of padding. The whole style comes to 4 +
    // 224 + 88 + 4 + 24 + 4 = 348 bytes.
    bytes.insert(bytes.end(), {1, 0, 0, 0});
}

MonoObject* FilledScript()
{
    MonoObject* script = NewScript("WrappedFields");
    CallScriptMethod(script, "Fill");
    return script;
}

// How the text of a filled script begins. The text of the arrays follows it, so tests look for
// this at position 0 and search for the arrays separately. Vectors are printed times 1000: the
// content offset (1500 -2000) is (1.5, -2).
const char kFilled[] =
    "curve (0 1000 500 -500)(2000 3000 0 0) PingPong/ClampForever\n"
    "gradient c(1000 0 0 255000)@0c(0 0 1000 255000)@500c(0 1000 0 255000)@1000 a200@0 a1000@1000\n"
    "offset RectOffset (l:-1 r:20 t:300 b:4000)\n"
    "style 'abc' size 14 fontStyle 2 align 4 wrap True rich False clip 1 image 3 offset (1500 -2000) fixed "
    "120000x30000 "
    "stretch False/True normal (250 500 750 1000) onFocused (1000 1000 1000 500) hover (0 0 0 1000) "
    "border RectOffset (l:9 r:0 t:0 b:0) overflow RectOffset (l:0 r:0 t:0 b:-3) padding RectOffset (l:0 r:0 t:0 b:0)\n"
    "after -5\n";
} // namespace WrappedValueTest

using namespace WrappedValueTest;

// Compares the complete output with bytes built by hand, so field order and padding are pinned as
// well as the values.
TEST(ScriptDataWrappedValues, DefaultsAndNullFieldsAreWrittenAsTheDefaultValues)
{
    MonoObject* script = NewScript("WrappedFields");
    std::vector<uint8_t> expected;
    // A null curve: no keys, both wrap modes 2.
    AppendWord(expected, 0);
    AppendWord(expected, 2);
    AppendWord(expected, 2);
    AppendDefaultGradient(expected);
    // The offset field is not null in a new script: left, right, top and bottom start as 1 to 4.
    for (uint32_t edge : {1u, 2u, 3u, 4u})
        AppendWord(expected, edge);
    AppendDefaultStyle(expected);
    // The plain integer behind the style. It lands in the right place only if the style before it
    // has the right length and padding.
    AppendWord(expected, 7);
    AppendZeros(expected, 4 * 4); // the four null arrays and lists
    EXPECT_EQ(expected, ToVector(Write(script)));
    // Writing leaves null fields null.
    EXPECT_EQ(nullptr, GetField<MonoObject*>(script, "curve"));
    EXPECT_EQ(nullptr, GetField<MonoObject*>(script, "style"));
}

TEST(ScriptDataWrappedValues, StyleNameIsPaddedAndArraysWriteTheirNullElementsAsDefaults)
{
    MonoObject* script = FilledScript();
    const std::vector<uint8_t> bytes = ToVector(Write(script));
    // The curve (4 + 2 * 16 + 8), the gradient (68) and the offset (16) come first.
    const size_t style = 44 + 68 + 16;
    // The ranges below reach up to byte 140, so a shorter result has to stop the test before the
    // iterators are formed.
    ASSERT_GT(bytes.size(), style + 12);
    // The curve stores its wrap modes in its own numbering: ping-pong 0, clamp-forever 2.
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0, 2, 0, 0, 0}),
              std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 44));
    // The name is its length, three characters and one byte of padding. The last four bytes
    // already belong to the first state: the file ID of its null texture reference.
    EXPECT_EQ(std::vector<uint8_t>({3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(bytes.begin() + style, bytes.begin() + style + 12));

    // Two curves, the first (null) stored empty, and read back as two curves.
    MonoObject* readBack = NewScript("WrappedFields");
    Read<false>(Write(script), readBack);
    const std::string text = ValuesText(readBack);
    EXPECT_NE(std::string::npos,
              text.find("curves [ ClampForever/ClampForever] [(1000 1000 0 0) ClampForever/ClampForever]\n"))
        << text;
    // A null rect offset is stored as four zeros, not as the 1 to 4 that the script's own offset
    // field starts with.
    EXPECT_NE(std::string::npos, text.find("offsets [RectOffset (l:5 r:6 t:7 b:8)] [RectOffset (l:0 r:0 t:0 b:0)]\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("styles ['first' size 14")) << text;
    // The null style in the middle comes back with the values AppendDefaultStyle writes: no name,
    // size 0 and rich text on.
    EXPECT_NE(std::string::npos, text.find("] ['' size 0 fontStyle 0 align 0 wrap False rich True")) << text;
    EXPECT_NE(std::string::npos, text.find("] ['third' size 14")) << text;
    EXPECT_NE(std::string::npos,
              text.find("gradients [c(1000 1000 1000 255000)@0c(1000 1000 1000 255000)@1000 a1000@0 a1000@1000]"))
        << text;
}

TEST(ScriptDataWrappedValues, EveryValueReadsBackInBothByteOrdersAndThroughItsTypeTree)
{
    MonoObject* script = FilledScript();
    // Checks the source first, so that a later difference comes from writing or reading and not
    // from Fill.
    ASSERT_EQ(0u, ValuesText(script).find(kFilled)) << ValuesText(script);

    // Null elements read back as default values; everything else as written.
    MonoObject* native = NewScript("WrappedFields");
    const dynamic_array<uint8_t> bytes = Write(script);
    const ReadResult read = Read<false>(bytes, native);
    // Ending exactly at the size shows that the reader took up every byte the writer made, padding
    // included.
    EXPECT_EQ(bytes.size(), read.endPosition);
    const std::string text = ValuesText(native);
    EXPECT_EQ(0u, text.find(kFilled)) << text;

    MonoObject* swapped = NewScript("WrappedFields");
    const dynamic_array<uint8_t> swappedBytes = Write<true>(script);
    EXPECT_EQ(bytes.size(), Read<true>(swappedBytes, swapped).endPosition);
    // Compared with the first copy and not with the source, whose null array elements have turned
    // into default values in both copies.
    EXPECT_EQ(text, ValuesText(swapped));

    MonoObject* throughTree = NewScript("WrappedFields");
    const ReadResult safe = ReadThrough(ScriptDataTest::Describe(script), bytes, throughTree);
    EXPECT_FALSE(safe.outOfBounds);
    EXPECT_EQ(text, ValuesText(throughTree));
}

// Reading fills the wrapper objects and the array a script already holds instead of replacing
// them, so other references to them see the new values.
TEST(ScriptDataWrappedValues, ReadingIntoExistingWrappersKeepsThemAndRefreshesTheStyles)
{
    MonoObject* source = FilledScript();
    // Renames through the native value behind the wrapper, so that source and target differ before
    // the read.
    static_cast<GUIStyle*>(GetWrappedNativeValue(GetField<MonoObject*>(source, "style")))->name = "renamed";
    MonoArray* sourceStyles = GetField<MonoArray*>(source, "styles");
    static_cast<GUIStyle*>(
        GetWrappedNativeValue(*static_cast<MonoObject**>(scripting_array_element_ptr(sourceStyles, 2, sizeof(void*)))))
        ->name = "last";

    // The target's styles cache their names and state views: the read must make them drop them.
    MonoObject* target = FilledScript();
    // Called for its effect on the caches only; the text is dropped.
    ValuesText(target);
    MonoObject* style = GetField<MonoObject*>(target, "style");
    MonoArray* styles = GetField<MonoArray*>(target, "styles");
    Read<false>(Write(source), target);
    EXPECT_EQ(style, GetField<MonoObject*>(target, "style"));
    EXPECT_EQ(styles, GetField<MonoArray*>(target, "styles"));
    const std::string text = ValuesText(target);
    EXPECT_NE(std::string::npos, text.find("style 'renamed'")) << text;
    // Array elements are printed in brackets, so this matches the third style of the array and not
    // the style field.
    EXPECT_NE(std::string::npos, text.find("['last'")) << text;
}

TEST(ScriptDataWrappedValues, TypeTreesDescribeTheNativeLayouts)
{
    const TypeTree tree = ScriptDataTest::Describe(NewScript("WrappedFields"));
    // One line per node, indented by two spaces for each level of depth, as "name (type)". The
    // script's fields are at depth 1 and so start with two spaces.
    const std::string outline = [&] {
        std::string text;
        for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
        {
            TypeTreeIterator it(&tree, i);
            text += std::string(size_t(tree.m_Nodes[i].m_Depth) * 2, ' ') + it.Name() + " (" + it.Type() + ")\n";
        }
        return text;
    }();
    const char* const kExpectedParts[] = {
        "  curve (AnimationCurve)\n    m_Curve (vector)\n      Array (Array)\n        size (int)\n        data "
        "(Keyframe)\n"
        "          time (float)\n          value (float)\n          inSlope (float)\n          outSlope (float)\n"
        "    m_PreInfinity (int)\n    m_PostInfinity (int)\n",
        "  gradient (GradientNEW)\n    key0 (ColorRGBA)\n      rgba (unsigned int)\n",
        "    atime7 (UInt16)\n    m_NumColorKeys (UInt8)\n    m_NumAlphaKeys (UInt8)\n",
        "  offset (RectOffset)\n    m_Left (int)\n    m_Right (int)\n    m_Top (int)\n    m_Bottom (int)\n",
        "  style (GUIStyle)\n    m_Name (string)\n",
        "    m_Normal (GUIStyleState)\n      m_Background (PPtr<Texture2D>)\n        m_FileID (int)\n"
        "        m_PathID (SInt64)\n      m_TextColor (ColorRGBA)\n        r (float)\n",
        "    m_Overflow (RectOffset)\n      m_Left (int)\n",
        "    m_Font (PPtr<Font>)\n",
        "    m_WordWrap (bool)\n    m_RichText (bool)\n    m_TextClipping (int)\n    m_ImagePosition (int)\n"
        "    m_ContentOffset (Vector2f)\n",
        "    m_StretchWidth (bool)\n    m_StretchHeight (bool)\n  after (int)\n",
        "  curves (vector)\n    Array (Array)\n      size (int)\n      data (AnimationCurve)\n        m_Curve "
        "(vector)\n",
        "  offsets (vector)\n    Array (Array)\n      size (int)\n      data (RectOffset)\n",
        "  styles (vector)\n    Array (Array)\n      size (int)\n      data (GUIStyle)\n        m_Name (string)\n",
        "  gradients (vector)\n    Array (Array)\n      size (int)\n      data (GradientNEW)\n",
    };
    // A part spanning several lines matches only if those nodes follow each other directly at
    // those depths, so order and nesting are checked too.
    for (const char* part : kExpectedParts)
        EXPECT_NE(std::string::npos, outline.find(part)) << part << "\nin\n" << outline;

    struct Node
    {
        const char* name;
        // Zero-based, counted in tree order among the nodes with the same name.
        int occurrence;
        int16_t version;
        // -1 where the size depends on the data, as for a curve or a string.
        int32_t byteSize;
        bool alignsAfter;
    };
    // The gradient's 66 bytes are 8 * 4 + 16 * 2 + 2, without the two bytes of padding that follow
    // in the data. Of two neighbouring flags only the second aligns, so m_WordWrap does not and
    // m_RichText does.
    const Node kNodes[] = {
        {"curve", 0, 2, -1, false},         {"m_PreInfinity", 0, 1, 4, false}, {"gradient", 0, 1, 66, false},
        {"offset", 0, 1, 16, false},        {"m_Name", 0, 1, -1, false},       {"m_RichText", 0, 1, 1, true},
        {"m_StretchHeight", 0, 1, 1, true}, {"m_WordWrap", 0, 1, 1, false},    {"m_FontSize", 0, 1, 4, false},
    };
    for (const Node& expected : kNodes)
    {
        const TypeNode* node = nullptr;
        int seen = 0;
        for (size_t i = 0; i < tree.m_Nodes.size() && node == nullptr; ++i)
        {
            // The name is compared first, so seen counts matching nodes only; it is compared with
            // its value before the increment.
            if (strcmp(TypeTreeIterator(&tree, i).Name(), expected.name) == 0 && seen++ == expected.occurrence)
                node = &tree.m_Nodes[i];
        }
        ASSERT_NE(nullptr, node) << expected.name;
        EXPECT_EQ(expected.version, node->m_Version) << expected.name;
        EXPECT_EQ(expected.byteSize, node->m_ByteSize) << expected.name;
        EXPECT_EQ(expected.alignsAfter, (node->m_MetaFlag & kMetaAlignAfter) != 0) << expected.name;
    }
}

TEST(ScriptDataWrappedValues, MembersMissingFromTheStoredTreeTakeTheDefaultValue)
{
    // The stored gradient lacks "ctime3": that time is 0 even though the field's gradient had
    // another value there, and every other member is read by name.
    MonoObject* older = NewScript("OlderGradientLayout");
    MonoObject* current = FilledScript();
    // A time other than 0 in the fourth slot, so that a value left over from before the read
    // cannot pass for the default.
    static_cast<GradientNEW*>(GetWrappedNativeValue(GetField<MonoObject*>(current, "gradient")))->m_ColorTimes[3] =
        40000;
    const ReadResult read = ReadThrough(ScriptDataTest::Describe(older), Write(older), current);
    EXPECT_FALSE(read.outOfBounds);
    const std::string text = ValuesText(current);
    // The fourth colour key ends in @0, which is the missing ctime3; the 40000 is gone.
    EXPECT_NE(std::string::npos, text.find("gradient c(1000 0 0 255000)@0c(0 1000 0 255000)@458c(0 0 0 255000)@1000c(0 "
                                           "0 1000 255000)@0 a1000@0 a502@1000\n"))
        << text;
    // Fill had set this to -5, so 11 comes from the stored data.
    EXPECT_NE(std::string::npos, text.find("after 11\n")) << text;
    // Fields the stored tree does not have keep their values; a null one stays null.
    EXPECT_NE(std::string::npos, text.find("offset RectOffset (l:-1 r:20 t:300 b:4000)\n")) << text;
    MonoObject* empty = NewScript("WrappedFields");
    ReadThrough(ScriptDataTest::Describe(older), Write(older), empty);
    EXPECT_EQ(nullptr, GetField<MonoObject*>(empty, "curve"));
}

// Runs the remapping twice over the same script, first only collecting and then writing back, with
// a functor that adds one to each reference that is not null.
TEST(ScriptDataWrappedValues, RemappingRewritesTheStyleReferencesOnly)
{
    MonoObject* script = FilledScript();
    const GUIStyle* style = static_cast<const GUIStyle*>(GetWrappedNativeValue(GetField<MonoObject*>(script, "style")));
    GUIStyle* mutableStyle = const_cast<GUIStyle*>(style);
    // Every state gets its own ID, 100 to 107, so a reference written to the wrong state would
    // show.
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        mutableStyle->states[i].background.instanceID = 100 + i;
    mutableStyle->font.instanceID = 200;

    struct AddOne : GenerateIDFunctor
    {
        int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
        {
            // 0 is the null reference and has to stay null.
            return oldInstanceID == 0 ? 0 : oldInstanceID + 1;
        }
    } functor;
    ScriptRoot root = RootOf(script);
    RemapPPtrTransfer collect(kNoTransferInstructionFlags, false);
    collect.SetGenerateIDFunctor(&functor);
    collect.Transfer(root, "Base");
    // The first pass was made with false and has called the functor, but must leave the references
    // as they were.
    EXPECT_EQ(100, style->states[0].background.instanceID);

    RemapPPtrTransfer writeBack(kNoTransferInstructionFlags, true);
    writeBack.SetGenerateIDFunctor(&functor);
    writeBack.Transfer(root, "Base");
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        EXPECT_EQ(101 + i, style->states[i].background.instanceID);
    EXPECT_EQ(201, style->font.instanceID);
    EXPECT_EQ("abc", std::string(style->name.c_str()));
    // The styles of the array are remapped too; the null one becomes a default style.
    MonoArray* styles = GetField<MonoArray*>(script, "styles");
    EXPECT_NE(nullptr, *static_cast<MonoObject**>(scripting_array_element_ptr(styles, 1, sizeof(void*))));
}

// Overwrites one element count at a time with a number far beyond the data; the reader has to
// report it as out of bounds.
TEST(ScriptDataWrappedValues, CountsThatDoNotFitTheDataAreRefused)
{
    struct Case
    {
        const char* what;
        size_t offset; // of the count word in the written bytes
    };
    // Offsets in the bytes of an unfilled script: the curve's key count, then (after the
    // curve, gradient, offset, style and "after") the four arrays' counts.
    const size_t arrays = 12 + 68 + 16 + 348 + 4;
    const Case kCases[] = {
        {"curve keys", 0},      {"curves", arrays},         {"offsets", arrays + 4},
        {"styles", arrays + 8}, {"gradients", arrays + 12},
    };
    for (const Case& c : kCases)
    {
        // Written afresh for each case, so only one count is wrong at a time.
        dynamic_array<uint8_t> bytes = Write(NewScript("WrappedFields"));
        // The count has to lie wholly inside the data before memcpy writes to it: the last case
        // gives 464 < 465.
        ASSERT_LT(c.offset + 4, bytes.size() + 1) << c.what;
        // 2147483648 as an unsigned number, and negative if taken as a signed 32-bit one.
        const uint32_t huge = 0x80000000u;
        memcpy(bytes.data() + c.offset, &huge, sizeof(huge));
        KavriTestSupport::LogCapture log;
        MonoObject* target = NewScript("WrappedFields");
        const ReadResult read = Read<false>(bytes, target);
        EXPECT_TRUE(read.outOfBounds) << c.what;
    }
}
