// Material property blocks: repeated names, the shape checks of replacement, partial values,
// hashing, appending and caller storage.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
using Tintral::FastPropertyName;

// Has to match the logged text, as the replacement tests search the console for it. If the message
// is reworded, the rows that expect a refusal fail.
const char* const kShapeError = "The material property is different from already stored property.";

// Adding does not look for an existing record, so the name ends up with two, holding 1 and 2.
// Lookups stop at the first, which gives 1 at index 0.
TEST(MaterialPropertyBlock, RepeatedNamesAppendAndLookupsTakeTheFirst)
{
    MaterialPropertyBlock block;
    const FastPropertyName name("_Glossiness");
    block.AddPropertyFloat(name, 1.0f);
    block.AddPropertyFloat(name, 2.0f);
    EXPECT_EQ(block.GetPropertiesEnd() - block.GetPropertiesBegin(), 2);
    ASSERT_NE(block.FindFloat(name), nullptr);
    EXPECT_EQ(*block.FindFloat(name), 1.0f);
    EXPECT_EQ(block.GetPropertyIndex(name), 0);
    EXPECT_EQ(block.GetPropertyIndex(FastPropertyName("_Absent")), -1);
    // The record holds one component and a vector needs four. Null is returned instead of a
    // pointer that would read past the value.
    EXPECT_EQ(block.FindVector(name), nullptr) << "shape must match";
}

// One replacement: what is stored beforehand, the call, whether it is refused and what is left.
// Comparing the whole buffer also shows a value that was wrongly appended instead of overwritten.
struct ReplaceCase
{
    const char* description;
    void (*existing)(MaterialPropertyBlock&, FastPropertyName); // null: empty block
    void (*replace)(MaterialPropertyBlock&, FastPropertyName);
    bool expectError;
    std::vector<float> expectValues; // the whole float buffer afterwards
};

class MaterialPropertyBlockReplace : public testing::TestWithParam<ReplaceCase>
{
};

// Runs one row on a new block. The existing and the replacing call use the same name, so the
// stored shape alone decides the outcome.
TEST_P(MaterialPropertyBlockReplace, ChecksTheStoredShape)
{
    const ReplaceCase& test = GetParam();
    const FastPropertyName name("_ReplaceTarget");
    MaterialPropertyBlock block;
    if (test.existing)
        test.existing(block, name);
    // Starts after the existing value has been added, so an error found in it comes from the
    // replacement.
    ConsoleCapture console;
    test.replace(block, name);
    EXPECT_EQ(console.Contains(kShapeError), test.expectError) << test.description;
    EXPECT_EQ(std::vector<float>(block.GetBufferBegin(), block.GetBufferEnd()), test.expectValues) << test.description;
}

void AddFloat(MaterialPropertyBlock& b, FastPropertyName n) { b.AddPropertyFloat(n, 7.0f); }
void AddVector(MaterialPropertyBlock& b, FastPropertyName n) { b.AddPropertyVector(n, Vector4f(1, 2, 3, 4)); }
void ReplaceVector(MaterialPropertyBlock& b, FastPropertyName n) { b.ReplacePropertyVector(n, Vector4f(5, 6, 7, 8)); }
void ReplaceFloat(MaterialPropertyBlock& b, FastPropertyName n) { b.ReplacePropertyFloat(n, 9.0f); }
// Value 2 for component 1 of four columns. On an empty block this creates a four-component record,
// and the buffer becomes 0, 2, 0, 0.
void ReplacePartial(MaterialPropertyBlock& b, FastPropertyName n) { b.ReplacePartialFloatProperty(n, 2.0f, 4, 1); }
// Component 4 of four columns, where the valid indices are 0 to 3. The call must be refused before
// it writes, or it would touch the float after the record.
void ReplacePartialOutOfRange(MaterialPropertyBlock& b, FastPropertyName n)
{
    b.ReplacePartialFloatProperty(n, 2.0f, 4, 4);
}
void ReplaceMatrix(MaterialPropertyBlock& b, FastPropertyName n) { b.ReplacePropertyMatrix(n, Matrix4x4f()); }
// Expected to succeed on a float, unlike the other mismatched kinds. The record keeps its single
// slot, whose 7 gives way to 0 for texture id 0.
void ReplaceTexture(MaterialPropertyBlock& b, FastPropertyName n) { b.ReplacePropertyTexture(n, kTexDim2D, 0); }

// Three outcomes appear here: a mismatch logs the error and leaves the buffer as it was, a
// matching shape is overwritten in place, and an unknown name is appended.
const ReplaceCase kReplaceCases[] = {
    {"a vector over a float is refused", &AddFloat, &ReplaceVector, true, {7}},
    {"a vector on a new name is appended", nullptr, &ReplaceVector, false, {5, 6, 7, 8}},
    {"a vector over a vector is replaced", &AddVector, &ReplaceVector, false, {5, 6, 7, 8}},
    {"a float over a vector is refused", &AddVector, &ReplaceFloat, true, {1, 2, 3, 4}},
    {"a partial value on an empty block fills the other components with 0",
     nullptr,
     &ReplacePartial,
     false,
     {0, 2, 0, 0}},
    {"a partial value replaces one component", &AddVector, &ReplacePartial, false, {1, 2, 3, 4}},
    {"a component past the columns is refused", &AddVector, &ReplacePartialOutOfRange, true, {1, 2, 3, 4}},
    {"a matrix over a vector is refused", &AddVector, &ReplaceMatrix, true, {1, 2, 3, 4}},
    {"a texture turns a float record into a texture", &AddFloat, &ReplaceTexture, false, {0}},
};
INSTANTIATE_TEST_SUITE_P(Cases, MaterialPropertyBlockReplace, testing::ValuesIn(kReplaceCases));

TEST(MaterialPropertyBlock, TexturesAreFoundOnlyInTextureRecords)
{
    MaterialPropertyBlock block;
    const FastPropertyName name("_MainTex");
    block.AddPropertyFloat(name, 1.0f);
    // The slot holds 1.0, but the record is marked as a float, so the lookup reports 0, no
    // texture, and does not read the value as an id.
    EXPECT_EQ(block.FindTexture(name), 0u);
    block.ReplacePropertyTexture(name, kTexDim2D, 1234);
    EXPECT_EQ(block.FindTexture(name), 1234u);
}

// Two blocks with the same value under different names hash alike, so equal hashes do not mean
// that two blocks set the same properties.
TEST(MaterialPropertyBlock, HashDependsOnlyOnValues)
{
    MaterialPropertyBlock empty;
    EXPECT_EQ(empty.GetHash(), MaterialPropertyBlock::GetZeroHash());
    MaterialPropertyBlock a, b;
    a.AddPropertyFloat(FastPropertyName("_HashA"), 3.0f);
    b.AddPropertyFloat(FastPropertyName("_HashB"), 3.0f);
    // Adding a value leaves the hash at zero. Code that compares hashes has to call ComputeHash
    // after its last change.
    EXPECT_EQ(a.GetHash(), MaterialPropertyBlock::GetZeroHash()) << "only ComputeHash changes the hash";
    a.ComputeHash();
    b.ComputeHash();
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_NE(a.GetHash(), MaterialPropertyBlock::GetZeroHash());
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    // Clear resets the hash by itself, with no ComputeHash needed, so a cleared block equals one
    // that was never filled.
    EXPECT_EQ(a.GetHash(), MaterialPropertyBlock::GetZeroHash());
}

// Offsets count floats from the start of a block's own buffer. The texture sits at 0 in the second
// block, and behind the four floats of the first it has to become 4, or its lookup would read the
// colour.
TEST(MaterialPropertyBlock, AppendMovesTheOtherBlocksOffsets)
{
    MaterialPropertyBlock first, second;
    first.AddPropertyVector(FastPropertyName("_AppendColor"), Vector4f(1, 2, 3, 4));
    const FastPropertyName texture("_AppendTex");
    second.AddPropertyTexture(texture, kTexDim2D, 77);
    first.Append(second);
    EXPECT_EQ(first.FindTexture(texture), 77u);
    EXPECT_EQ(first.GetPropertiesBegin()[1].offset, 4u);
    // Four floats of the colour and one slot for the texture.
    EXPECT_EQ(first.GetBufferEnd() - first.GetBufferBegin(), 5);
}

TEST(MaterialPropertyBlock, CallerStorageIsUsedUntilOutgrown)
{
    MaterialPropertyBlock::Property records[2];
    float values[4];
    // For the records and then for the values, the arguments are the array, the number in use and
    // the capacity: here 0 of 2 records and 0 of 4 floats.
    MaterialPropertyBlock block(records, 0, 2, values, 0, 4);
    block.AddPropertyFloat(FastPropertyName("_StackA"), 1.0f);
    EXPECT_EQ(block.GetBufferBegin(), values);
    EXPECT_EQ(block.GetPropertiesBegin(), records);
    block.AddPropertyVector(FastPropertyName("_StackB"), Vector4f(2, 3, 4, 5)); // 5 floats: outgrows the values
    // One float plus four makes five, more than the four on the stack, so the values move to
    // storage of the block's own. The first value must move with them, which the next check
    // confirms.
    EXPECT_NE(block.GetBufferBegin(), values);
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_StackA")), 1.0f);
    // The copy is made after the move and must bring along the values from the grown storage.
    MaterialPropertyBlock copy(block);
    EXPECT_EQ(copy.FindVector(FastPropertyName("_StackB"))->w, 5.0f);
}

// The colour goes in as gamma 0.5, is stored linear at about 0.21 and is read back as 0.5. Alpha
// is a coverage value and is not converted in either direction.
TEST(MaterialPropertyBlock, ColoursEnterInLinearSpaceWhenTheColourSpaceIsLinear)
{
    // Linear settings on a device that reads and writes sRGB.
    PlayerSettings* const savedSettings = GetPlayerSettingsPtr();
    const bool savedSRGB = GetGraphicsCaps().hasSRGBReadWrite;
    PlayerSettings settings;
    settings.m_ActiveColorSpace = kLinearColorSpace;
    SetPlayerSettings(&settings);
    NullGfxDevice device;
    SetGfxDevice(&device);
    GetGraphicsCaps().hasSRGBReadWrite = true;
    MaterialPropertyBlock block;
    const FastPropertyName name("_TintLinear");
    block.AddPropertyColor(name, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f* stored = block.FindVector(name);
    EXPECT_NEAR(stored->x, GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_EQ(stored->w, 0.5f) << "alpha stays";
    ColorRGBAf back;
    ASSERT_TRUE(block.GetColor(name, back));
    EXPECT_NEAR(back.r, 0.5f, 1e-4f);
    // The device and the settings are locals of this test, so the globals must stop pointing at
    // them before it returns.
    SetGfxDevice(nullptr);
    GetGraphicsCaps().hasSRGBReadWrite = savedSRGB;
    SetPlayerSettings(savedSettings);
    EXPECT_FALSE(block.GetColor(FastPropertyName("_NoSuchColour"), back));
}

// Notes each block a device is given: its records' names and its values.
class BlockNotingDevice : public RecordingGfxDevice
{
public:
    // Writes index:size for each record and then the values cut to whole numbers, which loses
    // nothing for the whole values used here. The hash is logged as same or other, because its
    // actual number is not fixed.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        std::string line = "SetMaterialProperties";
        for (const MaterialPropertyBlock::Property* p = block.GetPropertiesBegin(); p != block.GetPropertiesEnd(); ++p)
            line += " " + std::to_string(p->nameIndex.index) + ":" + std::to_string(p->rows * p->cols);
        for (const float* v = block.GetBufferBegin(); v != block.GetBufferEnd(); ++v)
            line += " " + std::to_string(int(*v));
        line += block.GetHash() == hashSent ? " same hash" : " other hash";
        calls.push_back(line);
    }
    // Has to be set before the block is sent: with a render thread, the comparison runs there as
    // soon as the command is performed.
    uint32_t hashSent = 0;
};

// Through the device client a block is copied into the stream: the caller may change it at once,
// and a recorded list keeps it and plays it as it was, on whichever thread owns the device.
TEST(MaterialPropertyBlock, TheThreadedDeviceCopiesABlockAndARecordingKeepsIt)
{
    InitializeShaderLayer();
    const FastPropertyName scale("_BlockScale");
    const FastPropertyName tint("_BlockTint");
    // The scale has one value and the tint four, followed by the shared buffer 3 1 2 3 4 in the
    // order the properties were added.
    const std::string sent = "SetMaterialProperties " + std::to_string(scale.index) + ":1 " +
                             std::to_string(tint.index) + ":4 3 1 2 3 4 same hash";
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        // Declared before the client and therefore destroyed after it, so the client never
        // outlives the device it drives.
        BlockNotingDevice real;
        GfxDeviceClient client(threaded, false, 64 * 1024);
        client.AdoptRealDevice(real, threaded);
        MaterialPropertyBlock block;
        block.AddPropertyFloat(scale, 3.0f);
        block.AddPropertyVector(tint, Vector4f(1, 2, 3, 4));
        // The hash is computed once. The later replacements do not touch it, and as the scale ends
        // at 3 again, the second send carries the same values and the same hash.
        block.ComputeHash();
        real.hashSent = block.GetHash();

        client.SetMaterialProperties(block);
        // If the client kept a reference to the block instead of a copy, this 9 could appear in
        // the log in place of the 3.
        block.ReplacePropertyFloat(scale, 9.0f); // at once: no wait for the render thread
        block.ReplacePropertyFloat(scale, 3.0f);

        ASSERT_TRUE(client.BeginRecording());
        client.SetMaterialProperties(block);
        // Emptied before the recording ends, so the list can only pass if the block was copied
        // when it was set.
        block.Clear();
        Tintral::ShaderPassContext context;
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.EndRecording(&list, context)) << "a block is recorded, not a failure";
        ASSERT_NE(list, nullptr);
        list->Call(context);
        // Waits for the render thread before the log is read, and adds the last entry the test
        // expects.
        client.FinishRendering();
        list->Release();
        // Three equal entries: the direct call, the one made while recording, and the replay by
        // Call. Recording therefore also sends the commands on and does not merely store them.
        EXPECT_EQ(real.calls, (std::vector<std::string>{sent, sent, sent, "FinishRendering"}));
    }
}
}
