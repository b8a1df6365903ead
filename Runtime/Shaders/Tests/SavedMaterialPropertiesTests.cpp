// The stored material properties: their stored form in both byte orders, and the merges with
// runtime sheets (shader defaults in, stored values out, linear conversion of colours).
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/SavedMaterialProperties.h"
#include "Runtime/Shaders/Tests/LinearColorSpaceScope.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using Tintral::FastPropertyName;

namespace
{
// Property sheets with known entries go through two kinds of work: writing to bytes and reading
// into a second sheet, and merging with another sheet. MakeSaved supplies one texture entry, one
// float and one colour, and ExpectSame compares two sheets map by map. The merge tests look up
// single names instead, because there it matters which entries arrive and which stay as they were.
KavriPropertySheet MakeSaved()
{
    KavriPropertySheet sheet;
    // GetTexEnv creates the missing entry and returns a reference into the sheet; held by value,
    // the assignments would fill a copy.
    KavriTexEnv& tex = sheet.GetTexEnv(FastPropertyName("_SavedMain"));
    tex.m_Scale = Vector2f(2.0f, 3.0f);
    tex.m_Offset = Vector2f(0.25f, -0.5f);
    tex.m_Texture.instanceID = 4242;
    sheet.GetFloat(FastPropertyName("_SavedGloss")) = 0.75f;
    sheet.m_Colors[FastPropertyName("_SavedTint")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    return sheet;
}

// Equal sizes plus finding each name of a in b prove the same set of texture names. A failed
// ASSERT leaves only this helper, so the calling test goes on.
void ExpectSame(const KavriPropertySheet& a, const KavriPropertySheet& b)
{
    ASSERT_EQ(a.m_TexEnvs.size(), b.m_TexEnvs.size());
    for (const auto& [name, tex] : a.m_TexEnvs)
    {
        ASSERT_EQ(b.m_TexEnvs.count(name), 1u) << name.GetName();
        const KavriTexEnv& other = b.m_TexEnvs.at(name);
        EXPECT_EQ(tex.m_Scale, other.m_Scale);
        EXPECT_EQ(tex.m_Offset, other.m_Offset);
        EXPECT_EQ(tex.m_Texture.instanceID, other.m_Texture.instanceID);
    }
    EXPECT_EQ(a.m_Floats, b.m_Floats);
    ASSERT_EQ(a.m_Colors.size(), b.m_Colors.size());
    for (const auto& [name, color] : a.m_Colors)
        EXPECT_EQ(color, b.m_Colors.at(name)) << name.GetName();
}
} // namespace

TEST(SavedMaterialProperties, RoundTripsInBothByteOrdersWithNamesAsText)
{
    KavriPropertySheet written = MakeSaved();
    {
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(written);
        // Built from iterators, the string keeps zero bytes, so find can search past them.
        const std::string stored(bytes.begin(), bytes.end());
        EXPECT_NE(stored.find("_SavedGloss"), std::string::npos) << "names are stored as text";
        KavriPropertySheet read;
        read.GetFloat(FastPropertyName("_LeftOver")) = 1.0f; // reading replaces the maps
        // A count equal to the size shows that reading used up everything writing produced; a
        // shorter one would mean the two disagree on the layout.
        EXPECT_EQ(TransferTest::ReadValue<false>(bytes, read), bytes.size());
        ExpectSame(written, read);
    }
    {
        dynamic_array<uint8_t> bytes = TransferTest::WriteValue<true>(written);
        KavriPropertySheet read;
        EXPECT_EQ(TransferTest::ReadValue<true>(bytes, read), bytes.size());
        ExpectSame(written, read);
    }
}

// Here the reader is led by a type tree, so the tree has to be filled before Init is given its
// root.
TEST(SavedMaterialProperties, RoundTripsThroughTheTypeTreeConvertedReading)
{
    KavriPropertySheet written = MakeSaved();
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &written, sizeof(written));
    describe.Transfer(written, "m_SavedProperties");
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(written);

    KavriPropertySheet read;
    // Declared before the transfer, the cacher is destroyed after it and so outlives the reader
    // that uses it.
    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    transfer.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(read, "m_SavedProperties");
    transfer.GetCachedReader().EndReading();
    ExpectSame(written, read);
}

// A map cannot hold one name twice, so the test writes two names of equal length and patches the
// bytes.
TEST(SavedMaterialProperties, ANameStoredTwiceKeepsTheFirstValue)
{
    KavriPropertySheet written;
    written.m_Colors[FastPropertyName("_DupColA")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    written.m_Colors[FastPropertyName("_DupColB")] = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(written);
    std::string stored(bytes.begin(), bytes.end());
    const size_t second = stored.find("_DupColB");
    ASSERT_NE(second, std::string::npos);
    // Offset 7 is the last letter: _DupCol takes 0 to 6, so B becomes A. The length stays 8, and
    // nothing else in the bytes has to change.
    bytes[second + 7] = 'A';
    // The map is written in the order of the name indices, which are not fixed by the spelling;
    // comparing them tells which colour comes first in the bytes.
    const ColorRGBAf firstStored = FastPropertyName("_DupColA").index < FastPropertyName("_DupColB").index
                                       ? ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)
                                       : ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    KavriPropertySheet read;
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, read), bytes.size());
    ASSERT_EQ(read.m_Colors.size(), 1u);
    EXPECT_EQ(read.m_Colors.begin()->second, firstStored);
}

TEST(SavedMaterialProperties, ShaderDefaultsFillOnlyWhatIsMissingAndNeverTextureCompanions)
{
    Tintral::PropertySheet defaults;
    defaults.SetFloat(FastPropertyName("_DefGloss"), 0.5f);
    defaults.SetVector(FastPropertyName("_DefTint"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    defaults.SetTextureWithScaleOffset(FastPropertyName("_DefMain"), nullptr, 4.0f, 4.0f, 0.5f, 0.0f);
    // Without this companion in the defaults, the later check that none is copied would prove
    // nothing.
    ASSERT_NE(defaults.GetVector(FastPropertyName("_DefMain_ST")), nullptr);

    KavriPropertySheet saved;
    saved.GetFloat(FastPropertyName("_DefGloss")) = 0.9f;
    // True because the tint and the texture are added; the gloss is already stored as 0.9, so the
    // default 0.5 is passed over.
    EXPECT_TRUE(saved.AddMissingShaderProperties(defaults));
    EXPECT_EQ(saved.m_Floats.at(FastPropertyName("_DefGloss")), 0.9f) << "a stored value stays";
    EXPECT_EQ(saved.m_Colors.at(FastPropertyName("_DefTint")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(saved.m_Colors.size(), 1u) << "no _ST, _TexelSize or _HDR colour";
    const KavriTexEnv& tex = saved.m_TexEnvs.at(FastPropertyName("_DefMain"));
    EXPECT_EQ(tex.m_Scale, Vector2f(4.0f, 4.0f));
    EXPECT_EQ(tex.m_Offset, Vector2f(0.5f, 0.0f));
    EXPECT_EQ(tex.m_Texture.instanceID, 0);
    EXPECT_FALSE(saved.AddMissingShaderProperties(defaults)) << "nothing left to add";
}

TEST(SavedMaterialProperties, StoredValuesReachOnlyDeclaredPropertiesInTheActiveColourSpace)
{
    const FastPropertyName gammaFloat("_AssignGammaF"), plainFloat("_AssignPlainF"), tint("_AssignTint");
    const FastPropertyName main("_AssignMain"), undeclared("_AssignNotDeclared");
    KavriPropertySheet saved;
    saved.GetFloat(gammaFloat) = 0.5f;
    saved.GetFloat(plainFloat) = 0.5f;
    saved.GetFloat(undeclared) = 7.0f;
    saved.m_Colors[tint] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    KavriTexEnv& tex = saved.GetTexEnv(main);
    tex.m_Scale = Vector2f(2.0f, 2.0f);
    tex.m_Offset = Vector2f(0.5f, 0.25f);
    tex.m_Texture.instanceID = 987654; // resolves to nothing

    struct Case
    {
        bool linear;
        float gammaFloat, tintRed;
    };
    const float linearHalf = GammaToLinearSpace(0.5f);
    // The saved sheet serves both cases, but the runtime sheet is built anew, so no value from one
    // case can pass for a result of the other.
    for (const Case& c : {Case{false, 0.5f, 0.5f}, Case{true, linearHalf, linearHalf}})
    {
        SCOPED_TRACE(c.linear ? "linear" : "gamma");
        LinearColorSpaceScope colourSpace(c.linear);
        Tintral::PropertySheet sheet;
        // Giving a property a value declares it, and AddColorProperty marks it for conversion. The
        // plain float gets no mark, so it stays 0.5 in both cases.
        sheet.SetFloat(gammaFloat, 0.0f);
        sheet.AddColorProperty(gammaFloat);
        sheet.SetFloat(plainFloat, 0.0f);
        sheet.SetVector(tint, Vector4f());
        sheet.AddColorProperty(tint);
        sheet.SetTexture(main, nullptr);
        saved.AssignDefinedPropertiesTo(sheet);

        EXPECT_NEAR(*sheet.GetFloat(gammaFloat), c.gammaFloat, 1e-5f);
        EXPECT_EQ(*sheet.GetFloat(plainFloat), 0.5f);
        EXPECT_NEAR(sheet.GetVector(tint)->x, c.tintRed, 1e-5f);
        EXPECT_EQ(sheet.GetVector(tint)->w, 0.5f) << "alpha is never converted";
        EXPECT_EQ(sheet.GetFloat(undeclared), nullptr);
        const Tintral::TexEnv* env = sheet.GetTexEnv(main);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->GetTexture(), nullptr);
        // Scale fills x and y, offset z and w: (2, 2) and (0.5, 0.25). They arrive even though the
        // texture ID resolves to nothing.
        EXPECT_EQ(*sheet.GetVector(FastPropertyName("_AssignMain_ST")), Vector4f(2.0f, 2.0f, 0.5f, 0.25f));
    }
    EXPECT_EQ(saved.m_Floats.at(gammaFloat), 0.5f) << "the stored value stays in gamma space";
    EXPECT_EQ(saved.m_Floats.at(undeclared), 7.0f) << "undeclared entries stay stored";
}

TEST(SavedMaterialProperties, MissingEntriesAreCopiedFromAnotherSheet)
{
    KavriPropertySheet source = MakeSaved();
    // Held by both sheets with different values, 1 here and 2 in the target, so keeping and
    // overwriting can be told apart.
    source.GetFloat(FastPropertyName("_CopyKept")) = 1.0f;
    KavriPropertySheet target;
    target.GetFloat(FastPropertyName("_CopyKept")) = 2.0f;
    target.AddMissingPropertiesFrom(source);
    EXPECT_EQ(target.m_Floats.at(FastPropertyName("_CopyKept")), 2.0f);
    EXPECT_EQ(target.m_Floats.at(FastPropertyName("_SavedGloss")), 0.75f);
    EXPECT_EQ(target.m_TexEnvs.at(FastPropertyName("_SavedMain")).m_Texture.instanceID, 4242);
    EXPECT_EQ(target.m_Colors.size(), 1u);
}
