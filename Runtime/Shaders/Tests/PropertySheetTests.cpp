// Property sheets and texture environments: lookup order and sources, companions of texture
// properties, dimension rules and their messages, lerp, copies, texture links, the built-in
// per-frame values, and the small texture-environment rules (snapping, default bindings,
// combiner words).
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Tintral::FastPropertyName;
using Tintral::PropertySheet;
using Tintral::TexEnv;

// A stand-in for a texture object: the texture layer is above this one, so the tests describe
// their textures through the same hooks the texture classes fill.
struct SheetTestTexture
{
    // Whatever a test puts here is what describeTexture hands to the code under test, so changing
    // it after SetTexture has no effect until something describes the texture again.
    TexEnvTextureInfo info;
    // Each link's m_LinkIndex equals its position in this vector. The addUser and removeUser hooks
    // below keep that true, and the tests read the size as the number of environments linked to
    // the texture.
    std::vector<TextureEnvironmentLink*> users;
};

// Undoes AsTexture. The cast is valid only for references that AsTexture produced, because no real
// Texture object exists behind them.
SheetTestTexture& AsTestTexture(const Texture& texture)
{
    return *reinterpret_cast<SheetTestTexture*>(const_cast<Texture*>(&texture));
}

Texture* AsTexture(SheetTestTexture& texture) { return reinterpret_cast<Texture*>(&texture); }

// A device for the built-in values, a global sheet in a pass context, and the texture hooks.
class SheetFixture : public testing::Test
{
protected:
    SheetFixture()
    {
        // The device is a member, so it is already constructed when the constructor body installs
        // it as the current one.
        SetGfxDevice(&device);
        context.properties = &global;
        // The getter returns a reference to shared state, so this copy has to be taken before the
        // assignments below overwrite the hooks.
        savedHooks = GetTextureEnvironmentHooks();
        TextureEnvironmentHooks& hooks = GetTextureEnvironmentHooks();
        hooks.describeTexture = [](const Texture& texture, TexEnvTextureInfo& out) {
            out = AsTestTexture(texture).info;
        };
        // Appends the link and records both the texture and the slot. That slot is the index with
        // which removeUser later finds the entry without a search.
        hooks.addUser = [](Texture& texture, TextureEnvironmentLink& user) {
            SheetTestTexture& owner = AsTestTexture(texture);
            user.m_LinkedTexture = &texture;
            user.m_LinkIndex = int(owner.users.size());
            owner.users.push_back(&user);
        };
        // Removes by moving the last link into the freed slot, then corrects the moved link's
        // index. With users A, B, C, removing index 0 leaves C, B, and C now has index 0. When the
        // removed link is itself the last one, the move is a self-assignment and pop_back drops
        // it. The order of the remaining links is therefore not stable.
        hooks.removeUser = [](Texture& texture, TextureEnvironmentLink& user, int index) {
            SheetTestTexture& owner = AsTestTexture(texture);
            owner.users[size_t(index)] = owner.users.back();
            owner.users[size_t(index)]->m_LinkIndex = index;
            owner.users.pop_back();
            user.m_LinkedTexture = nullptr;
        };
        // The dimension is encoded in the ID so that a test can tell which default was asked for:
        // the cube default, for instance, comes out as 904.
        hooks.getDefaultTextureID = [](int dimension) { return TextureID(900 + dimension); };
    }
    ~SheetFixture() override
    {
        // The hooks and the device pointer are process-wide, so they are put back for the next
        // test. This body runs before the members are destroyed, so the device is still alive when
        // it is uninstalled.
        GetTextureEnvironmentHooks() = savedHooks;
        SetGfxDevice(nullptr);
    }

    // Builds a description whose X and Y values differ wherever width and height do, so swapped
    // components show up in a comparison. The result is returned by value. Tests must keep it in a
    // named variable, since links store the texture's address.
    static SheetTestTexture MakeTexture(TextureID id, int dimension, int width, int height)
    {
        SheetTestTexture texture;
        texture.info.texture = id;
        texture.info.dimension = dimension;
        texture.info.width = width;
        texture.info.height = height;
        texture.info.texelSizeX = 1.0f / float(width);
        texture.info.texelSizeY = 1.0f / float(height);
        texture.info.uvScaleX = 0.5f;
        texture.info.uvScaleY = 0.25f;
        texture.info.mipBias = -1.0f;
        texture.info.decodeValues = Vector4f(2.0f, 0.01f, 0.0f, 0.0f);
        return texture;
    }
    // Reads the fixture's own device directly, not through a sheet lookup. The name must be a
    // built-in vector, because its built-in index selects the slot.
    Vector4f BuiltinVector(const char* name) const
    {
        return device.GetBuiltinParamValues().GetVector(FastPropertyName(name).BuiltinIndex());
    }

    // Declared before the sheets, so it is constructed before them and destroyed after them.
    NullGfxDevice device;
    // The tests pass the local sheet to the lookups explicitly, while the global one is reached
    // through context.properties.
    PropertySheet local, global;
    Tintral::ShaderPassContext context;
    TextureEnvironmentHooks savedHooks;
};

// One row of the lookup table: the name to ask for, and the value and source that must come back.
struct LookupCase
{
    const char* what;
    const char* name; // null: the unset name
    float expected;
    ShaderPropertyFound found;
};

TEST_F(SheetFixture, FloatLookupsGoBuiltinLocalGlobalThenDefault)
{
    // Four different components, so the expected 5 proves that a float lookup of a built-in vector
    // takes x and not another component.
    device.GetBuiltinParamValues().SetVector(FastPropertyName("_Time").BuiltinIndex(), Vector4f(5, 6, 7, 8));
    local.SetFloat(FastPropertyName("_SheetBoth"), 1.0f);
    global.SetFloat(FastPropertyName("_SheetBoth"), 2.0f);
    global.SetFloat(FastPropertyName("_SheetGlobalOnly"), 3.0f);
    const LookupCase cases[] = {
        {"built-in vector name reads its first component", "_Time", 5.0f, kPropertyFoundBuiltin},
        {"local wins over global", "_SheetBoth", 1.0f, kPropertyFoundInSheet},
        {"global when the local sheet lacks it", "_SheetGlobalOnly", 3.0f, kPropertyFoundGlobal},
        {"in neither sheet", "_SheetNowhere", 0.0f, kPropertyNotFound},
        {"unset name", nullptr, 0.0f, kPropertyUnnamed},
    };
    for (const LookupCase& c : cases)
    {
        FastPropertyName name;
        if (c.name)
            name.Init(c.name);
        // Starts on a result that four of the five rows do not expect, so a lookup that leaves the
        // output untouched fails in those rows.
        ShaderPropertyFound found = kPropertyFoundGlobal;
        EXPECT_EQ(Tintral::FindFloatPropertyValue(&local, context, name, &found), c.expected) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST_F(SheetFixture, BuiltinValuesComeFromTheDeviceInFrontOnTheMainThread)
{
    // A client in front of a real device keeps the values the main thread sets: set-ups made on
    // the main thread read them there, not the real device's (which only its own thread writes).
    NullGfxDevice real;
    // The fixture's device stays the current one and this one becomes the real one behind it. The
    // two hold different values for the same name, so the result shows which of them was read.
    SetRealGfxDevice(&real);
    const FastPropertyName name("_LightColor0");
    device.GetBuiltinParamValues().SetVector(name.BuiltinIndex(), Vector4f(1, 2, 3, 4));
    real.GetBuiltinParamValues().SetVector(name.BuiltinIndex(), Vector4f(9, 9, 9, 9));
    ShaderPropertyFound found = kPropertyNotFound;
    // The local sheet may be null: a built-in name is answered from the device values without it.
    EXPECT_EQ(Tintral::FindVectorPropertyValue(nullptr, context, name, &found), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(found, kPropertyFoundBuiltin);
    // The real device is a local variable, so the global pointer to it must be cleared before the
    // test returns.
    SetRealGfxDevice(nullptr);
}

TEST_F(SheetFixture, OtherLookupsHaveTheirOwnDefaults)
{
    ShaderPropertyFound found = kPropertyFoundInSheet;
    const FastPropertyName missing("_SheetMissingValue");
    EXPECT_EQ(Tintral::FindVectorPropertyValue(&local, context, missing, &found), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(found, kPropertyNotFound);
    // A matrix that is in no sheet comes back as identity, unlike the vector above, which comes
    // back as zero.
    EXPECT_TRUE(Tintral::FindMatrixPropertyValue(nullptr, context, missing, &found).IsIdentity());
    EXPECT_EQ(found, kPropertyNotFound);

    // A buffer entry of 0 counts as absent: the global one shows through.
    const FastPropertyName buffer("_SheetBuffer");
    local.SetComputeBuffer(buffer, 0);
    global.SetComputeBuffer(buffer, 7);
    EXPECT_EQ(Tintral::FindComputeBufferPropertyValue(&local, context, buffer, &found), 7u);
    EXPECT_EQ(found, kPropertyFoundGlobal);
    // The entry with value 0 still exists in the local sheet. Only the lookup skips it, so
    // HasProperty and the lookup's source can disagree about the same name.
    EXPECT_TRUE(local.HasProperty(buffer));
}

TEST_F(SheetFixture, SetVectorComponentStartsAMissingVectorAtZero)
{
    const FastPropertyName name("_SheetComponent");
    // The vector does not exist yet, so the call creates it as zeros and then writes index 2,
    // which is z.
    local.SetVectorComponent(name, 2, 5.0f);
    EXPECT_EQ(*local.GetVector(name), Vector4f(0, 0, 5, 0));
    local.SetVectorComponent(name, 4, 9.0f); // out of range: nothing
    EXPECT_EQ(*local.GetVector(name), Vector4f(0, 0, 5, 0));
}

TEST_F(SheetFixture, LerpBlendsFloatsAndVectorsOfTheFirstSheet)
{
    // Sheet b holds only one of a's four properties, which exercises the rule that a value absent
    // from b is blended towards zero.
    PropertySheet a, b;
    const FastPropertyName both("_LerpBoth"), onlyA("_LerpOnlyA"), vector("_LerpVector"), matrix("_LerpMatrix");
    a.SetFloat(both, 2.0f);
    b.SetFloat(both, 4.0f);
    a.SetFloat(onlyA, 8.0f);
    a.SetVector(vector, Vector4f(1, 2, 3, 4));
    a.SetMatrix(matrix, Matrix4x4f::identity);
    // For t = 0.5 the shared float is halfway between 2 and 4, so 3. The float found only in a
    // goes from 8 halfway to 0, so 4, and the vector is halved. At t = 1 the properties found only
    // in a are still present in the result, with value zero.
    struct
    {
        float t, both, onlyA;
        Vector4f vector;
    } const cases[] = {{0.0f, 2.0f, 8.0f, Vector4f(1, 2, 3, 4)},
                       {1.0f, 4.0f, 0.0f, Vector4f(0, 0, 0, 0)},
                       {0.5f, 3.0f, 4.0f, Vector4f(0.5f, 1, 1.5f, 2)}};
    for (const auto& c : cases)
    {
        // A new sheet for each row, so that no value from an earlier blend can satisfy a check.
        PropertySheet out;
        out.LerpProperties(a, b, c.t);
        EXPECT_EQ(*out.GetFloat(both), c.both) << c.t;
        EXPECT_EQ(*out.GetFloat(onlyA), c.onlyA) << c.t;
        EXPECT_EQ(*out.GetVector(vector), c.vector) << c.t;
        EXPECT_EQ(out.GetMatrix(matrix), nullptr) << "matrices are not lerped";
    }
}

TEST_F(SheetFixture, MemoryUsageCountsEntriesByKind)
{
    // An empty sheet already reports a fixed base of 108. The later checks add the cost of the
    // entries to it.
    EXPECT_EQ(local.GetMemoryUsage(), 108);
    local.SetFloat(FastPropertyName("_MemFloat"), 1.0f);
    local.SetMatrix(FastPropertyName("_MemMatrix"), Matrix4x4f::identity);
    // The 76 is the cost of the float and the matrix entry together.
    EXPECT_EQ(local.GetMemoryUsage(), 108 + 76);
    // A texture brings its three companion vectors.
    local.GetOrCreateTexEnv(FastPropertyName("_MemTex"));
    // The texture entry costs 20 and each of its three companion vectors another 20, so one
    // texture property adds 80 even though no texture is bound to it.
    EXPECT_EQ(local.GetMemoryUsage(), 108 + 76 + 20 + 3 * 20);
}

TEST_F(SheetFixture, TextureCompanionsFollowTheBoundTexture)
{
    const FastPropertyName name("_SheetMainTex");
    SheetTestTexture texture = MakeTexture(11, kTexDim2D, 64, 32);
    // The scale is set before any texture is bound and must survive the binding: 2 times 0.5 gives
    // 1, and 3 times 0.25 gives 0.75.
    local.SetTextureScale(name, 2.0f, 3.0f);
    local.SetTexture(name, AsTexture(texture));
    const FastPropertyName st("_SheetMainTex_ST"), texel("_SheetMainTex_TexelSize"), hdr("_SheetMainTex_HDR");
    EXPECT_EQ(*local.GetVector(st), Vector4f(1.0f, 0.75f, 0, 0)) << "scale times the texture's UV scale";
    // The texel companion holds the reciprocal size in x and y and the size itself in z and w.
    EXPECT_EQ(*local.GetVector(texel), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_EQ(*local.GetVector(hdr), Vector4f(2.0f, 0.01f, 0, 0));
    EXPECT_EQ(local.GetTexEnv(name)->GetMipBias(), -1.0f);
    EXPECT_EQ(texture.users.size(), 1u);

    // The texture pushes a new UV scale into the "_ST" companion and dirties the owner.
    bool dirty = false;
    local.SetCachedStateFlag(&dirty);
    texture.users[0]->SetUVScale(1.0f, 1.0f);
    EXPECT_EQ(*local.GetVector(st), Vector4f(2.0f, 3.0f, 0, 0));
    EXPECT_TRUE(dirty);

    // Unbinding removes the link from the texture and puts the companions back to their values for
    // no texture, so no size or decode value of the old texture remains.
    local.SetTexture(name, nullptr);
    EXPECT_TRUE(texture.users.empty());
    EXPECT_EQ(*local.GetVector(texel), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(*local.GetVector(hdr), GetNoTextureDecodeValues());
    EXPECT_EQ(local.GetTexEnv(name)->GetAssignedTextureID(), 0u);
}

TEST_F(SheetFixture, BuiltinTextureCompanionsLiveInTheDeviceValues)
{
    const FastPropertyName name("white");
    // These are assertions that stop the test, because the checks below use the built-in index of
    // the companion name and mean nothing if the name is not built in.
    ASSERT_TRUE(name.IsBuiltinTexture());
    ASSERT_TRUE(FastPropertyName("white_TexelSize").IsBuiltinVector());
    SheetTestTexture texture = MakeTexture(12, kTexDim2D, 8, 4);
    global.SetTexture(name, AsTexture(texture));
    EXPECT_EQ(BuiltinVector("white_TexelSize"), Vector4f(0.125f, 0.25f, 8, 4));
    // The sheet keeps no vector of its own for a built-in companion. The value exists only in the
    // device's table, so GetVector returns null.
    EXPECT_EQ(global.GetVector(FastPropertyName("white_TexelSize")), nullptr);
}

TEST_F(SheetFixture, DimensionMismatchIsLoggedAndTheTextureStaysBound)
{
    const FastPropertyName name("_SheetFlat");
    // Creating the entry with an explicit dimension is what makes the property strict. A property
    // that SetTexture creates by itself accepts any dimension, as the end of this test shows.
    local.AddTexEnv(name, TexEnv(nullptr, kTexDim2D));
    SheetTestTexture cube = MakeTexture(13, kTexDimCube, 16, 16);
    KavriTestSupport::LogCapture log;
    local.SetTexture(name, AsTexture(cube));
    EXPECT_TRUE(
        log.Contains("Error assigning cubemap texture to 2D texture property '_SheetFlat': Dimensions must match"));
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    // The mismatch is only reported. The cube map is bound anyway, and the environment then
    // reports the texture's dimension, not the 2D it was declared with.
    EXPECT_EQ(local.GetTexEnv(name)->GetAssignedTextureID(), 13u);
    EXPECT_EQ(local.GetTexEnv(name)->GetDimension(), kTexDimCube);

    // A property of any dimension takes it silently.
    log.Clear();
    local.SetTexture(FastPropertyName("_SheetAnyDimension"), AsTexture(cube));
    EXPECT_EQ(log.GetText(), "");
}

TEST_F(SheetFixture, CopiesOwnTheirEnvironmentsAndLinkToTheSameTexture)
{
    const FastPropertyName name("_SheetCopied");
    SheetTestTexture texture = MakeTexture(14, kTexDim2D, 4, 4);
    local.SetFloat(FastPropertyName("_SheetCopiedFloat"), 6.0f);
    local.AddColorProperty(FastPropertyName("_SheetCopiedColor"));
    // The stored scale of 2 is multiplied by the texture's UV scale, giving 1 and 0.5, while the
    // offset of 0.5 goes into the companion unchanged.
    local.SetTextureWithScaleOffset(name, AsTexture(texture), 2.0f, 2.0f, 0.5f, 0.0f);
    {
        // Scoped, so that the copy's destructor runs before the checks below. The copy starts with
        // its own reference count of 1.
        PropertySheet copy(local);
        EXPECT_EQ(copy.GetRefCount(), 1);
        EXPECT_EQ(*copy.GetFloat(FastPropertyName("_SheetCopiedFloat")), 6.0f);
        EXPECT_TRUE(copy.IsColorProperty(FastPropertyName("_SheetCopiedColor")));
        // The original was linked first and has index 0. The copy registered its own link at index
        // 1, which is the one used below.
        EXPECT_EQ(texture.users.size(), 2u);
        const PropertySheet::TexEnvEntry* entry = copy.GetTexEnvEntry(name);
        ASSERT_NE(entry, nullptr);
        // Compares addresses, not values: the entry must point into the copy's vector storage. A
        // pointer carried over from the original would make the copy write into the other sheet.
        EXPECT_EQ(entry->scaleOffset, copy.GetVector(FastPropertyName("_SheetCopied_ST")))
            << "the companions are the copy's own";
        EXPECT_EQ(*entry->scaleOffset, Vector4f(1.0f, 0.5f, 0.5f, 0.0f));
        // The copy's environment writes its own "_ST" when the texture changes.
        texture.users[1]->SetUVScale(1.0f, 1.0f);
        EXPECT_EQ(*entry->scaleOffset, Vector4f(2.0f, 2.0f, 0.5f, 0.0f));
        // Only the copy's link received the new UV scale, so the original keeps its old product.
        EXPECT_EQ(*local.GetVector(FastPropertyName("_SheetCopied_ST")), Vector4f(1.0f, 0.5f, 0.5f, 0.0f));
    }
    EXPECT_EQ(texture.users.size(), 1u) << "destruction unlinks";
    // The sheet belongs to the fixture and outlives the local texture, so its link is dropped
    // while the texture still exists.
    local.ReleaseTexEnvUsers();
    EXPECT_TRUE(texture.users.empty());
}

TEST_F(SheetFixture, TexelBindingOfARawTextureID)
{
    const FastPropertyName name("_SheetRaw");
    // The arguments after the ID are the size, the texel size and the UV scale. The texel size is
    // stored as passed and not computed from the size: 0.5 is kept although the width is 128.
    local.SetTextureWithTexel(name, 77, 128, 64, 0.5f, 0.25f, 0.75f, 1.0f);
    EXPECT_EQ(*local.GetVector(FastPropertyName("_SheetRaw_TexelSize")), Vector4f(0.5f, 0.25f, 128, 64));
    EXPECT_EQ(*local.GetVector(FastPropertyName("_SheetRaw_ST")), Vector4f(0.75f, 1.0f, 0, 0));
    EXPECT_EQ(local.GetTexEnv(name)->GetDimension(), kTexDim2D);
    // With ID 0 the other arguments are ignored and both companions get their neutral values.
    local.SetTextureWithTexel(name, 0, 128, 64, 0.5f, 0.25f, 0.75f, 1.0f);
    EXPECT_EQ(*local.GetVector(FastPropertyName("_SheetRaw_TexelSize")), Vector4f(1, 1, 1, 1));
    EXPECT_EQ(*local.GetVector(FastPropertyName("_SheetRaw_ST")), Vector4f(1, 1, 0, 0));
}

TEST_F(SheetFixture, TextureLookupAcceptsOnlyBoundTexturesOfTheDimension)
{
    const FastPropertyName name("_SheetLookupTex"), fallback("_SheetLookupFallback");
    // The three IDs differ so that the result names its source: 21 is the local sheet, 22 the same
    // name in the global sheet, and 23 the fallback property.
    local.SetTextureWithTexel(name, 21, 1, 1, 1, 1, 1, 1);
    global.SetTextureWithTexel(name, 22, 1, 1, 1, 1, 1, 1);
    global.SetTextureWithTexel(fallback, 23, 1, 1, 1, 1, 1, 1);
    local.GetTexEnv(name)->SetDefaultTextureName(fallback);

    // The rows depend on their order. The third unbinds the local texture and it stays unbound for
    // the fourth, where no candidate is a cube and the default ID 900 + 4 is returned.
    struct
    {
        const char* what;
        int dimension;
        bool unbindLocal;
        TextureID expected;
        ShaderPropertyFound found;
    } const cases[] = {
        {"local, any dimension", kTexDimAny, false, 21, kPropertyFoundInSheet},
        {"local, 2D", kTexDim2D, false, 21, kPropertyFoundInSheet},
        {"local unbound: its default texture property in the global sheet", kTexDim2D, true, 23, kPropertyFoundGlobal},
        {"nothing of the dimension: the default environment", kTexDimCube, false, 904, kPropertyNotFound},
    };
    for (const auto& c : cases)
    {
        if (c.unbindLocal)
            local.SetTextureWithTexel(name, 0, 1, 1, 1, 1, 1, 1);
        TextureBinding binding;
        // No row expects this value, so a lookup that fails to write the output is caught.
        ShaderPropertyFound found = kPropertyFoundBuiltin;
        Tintral::FindTextureBinding(&local, context, name, c.dimension, binding, &found);
        EXPECT_EQ(binding.texture, c.expected) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
    }
    // With the default name cleared, the same unbound local entry no longer redirects to the
    // fallback, and the lookup uses the global entry under the original name.
    local.GetTexEnv(name)->SetDefaultTextureName(FastPropertyName());
    TextureBinding binding;
    ShaderPropertyFound found = kPropertyFoundBuiltin;
    Tintral::FindTextureBinding(&local, context, name, kTexDim2D, binding, &found);
    EXPECT_EQ(binding.texture, 22u) << "without a default name the global sheet's own";
    EXPECT_EQ(found, kPropertyFoundGlobal);

    EXPECT_EQ(Tintral::GetTexturePropertyDimension(&local, context, name), kTexDim2D);
    // A name that neither sheet knows is reported as -1, not as a dimension.
    EXPECT_EQ(Tintral::GetTexturePropertyDimension(&local, context, FastPropertyName("_SheetNoTex")), -1);
}

TEST_F(SheetFixture, GlobalValuesOfTheFrame)
{
    Tintral::SetupGlobalShaderProperties(2.0f);
    // For a time of 2 the components are the time divided by 20, then the time times 1, 2 and 3.
    EXPECT_EQ(BuiltinVector("_Time"), Vector4f(0.1f, 2, 4, 6));
    EXPECT_FLOAT_EQ(BuiltinVector("_SinTime").w, std::sin(2.0f));
    EXPECT_FLOAT_EQ(BuiltinVector("_CosTime").x, std::cos(0.25f));
    // The time is wrapped at pi: the y component uses twice the time, so 4 becomes about 0.858.
    EXPECT_FLOAT_EQ(BuiltinVector("_PiTime").y, std::fmod(4.0f, 3.1415927f));
    // Without a running clock the delta times are clamped to their lower bound.
    EXPECT_FLOAT_EQ(BuiltinVector("kavri_DeltaTime").x, 0.005f);
    // The y component is the reciprocal of the clamped delta: 1 / 0.005 = 200.
    EXPECT_FLOAT_EQ(BuiltinVector("kavri_DeltaTime").y, 200.0f);
    // Gamma space (no player settings).
    EXPECT_EQ(BuiltinVector("kavri_ColorSpaceGrey"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(BuiltinVector("kavri_ColorSpaceLuminance"), Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
}

TEST(TexEnv, ScaleAndOffsetSnapOnlyWhenBothAreClose)
{
    // In the first row both components are within the tolerance of 1 and become exactly 1. In the
    // second, y is 1.5, so x keeps its tiny deviation too: the pair is snapped together or not at
    // all.
    struct
    {
        float x, y, expectedX, expectedY;
    } const scales[] = {{1.0000005f, 1.0f, 1.0f, 1.0f}, {1.0000005f, 1.5f, 1.0000005f, 1.5f}};
    for (const auto& c : scales)
    {
        TexEnv texEnv;
        texEnv.SetTextureScale(c.x, c.y);
        EXPECT_EQ(texEnv.GetScaleX(), c.expectedX);
        EXPECT_EQ(texEnv.GetScaleY(), c.expectedY);
    }
    TexEnv texEnv;
    texEnv.SetTextureOffset(1e-7f, -1e-7f);
    EXPECT_EQ(texEnv.GetOffsetX(), 0.0f);
    EXPECT_EQ(texEnv.GetOffsetY(), 0.0f);
    // The same rule around zero: an x that was snapped a moment ago is now kept, because y is
    // clearly not zero.
    texEnv.SetTextureOffset(1e-7f, 0.5f);
    EXPECT_EQ(texEnv.GetOffsetX(), 1e-7f);
}

TEST(TexEnv, UnboundEnvironmentsBindTheDefaultTextureOfTheirDimension)
{
    // This test does not use the fixture, so it saves the shared hooks itself and restores them at
    // the end.
    TextureEnvironmentHooks saved = GetTextureEnvironmentHooks();
    GetTextureEnvironmentHooks().getDefaultTextureID = [](int dimension) { return TextureID(500 + dimension); };
    TexEnv any;
    TextureBinding binding;
    // Set beforehand to show that PrepareBinding changes only the flag bits it owns and does not
    // overwrite the whole word.
    binding.flags = 0xF0u;
    any.PrepareBinding(binding);
    EXPECT_EQ(binding.texture, 505u) << "the default of the property dimension (any)";
    EXPECT_EQ(binding.GetDimension(), kTexDim2D);
    EXPECT_EQ(binding.flags & 0xF0u, 0xF0u) << "other flag bits are kept";

    TexEnv cube("", kTexDimCube);
    // Reuses the binding filled above, so the 2D dimension left in it has to be replaced and not
    // merged with the new one.
    cube.PrepareBinding(binding);
    EXPECT_EQ(binding.texture, 504u);
    EXPECT_EQ(binding.GetDimension(), kTexDimCube);
    GetTextureEnvironmentHooks() = saved;
}

TEST(TexEnv, CombinerWordsUnpack)
{
    // In these rows the scale equals the top byte of the word and the second source equals the
    // lowest byte: 0x02010103 gives scale 2 and second source 3.
    struct
    {
        uint32_t word;
        int operation;
        int sources[3];
        int operands[3];
        int scale;
    } const cases[] = {
        {0x02010103u, 1, {1, 3, 0}, {0, 0, 0}, 2},
        {0x01008301u, 5, {0, 1, 3}, {0, 0, 1}, 1},
        {0x0004E000u, 8, {0, 0, 0}, {1, 0, 1}, 0}, // multiply-add; first operand alpha
    };
    for (const auto& c : cases)
    {
        const TextureCombinerParts parts = UnpackTextureCombiner(c.word);
        EXPECT_EQ(parts.operation, c.operation) << std::hex << c.word;
        EXPECT_EQ(parts.scale, c.scale) << std::hex << c.word;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(parts.sources[i], c.sources[i]) << std::hex << c.word << " source " << i;
            EXPECT_EQ(parts.operands[i], c.operands[i]) << std::hex << c.word << " operand " << i;
        }
    }
}

TEST(TexEnv, ThreeDimensionalTexturesNeedTheCapability)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process, so the old value is kept and written back.
    // The checks use EXPECT, which continues after a failure, so the restore is still reached.
    const bool saved = caps.has3DTexture;
    caps.has3DTexture = false;
    EXPECT_FALSE(IsTextureDimensionSupported(kTexDim3D));
    // Cube maps do not depend on the 3D capability and stay supported while it is off.
    EXPECT_TRUE(IsTextureDimensionSupported(kTexDimCube));
    caps.has3DTexture = true;
    EXPECT_TRUE(IsTextureDimensionSupported(kTexDim3D));
    caps.has3DTexture = saved;
}
}

namespace
{
TEST_F(SheetFixture, GloballyBoundTexturesWriteTheirTexelAndDecodeVectors)
{
    SheetTestTexture target = MakeTexture(15, kTexDim2D, 16, 8);
    TexEnv texEnv;
    Vector4f texel, decode;
    const int texelIndex = FastPropertyName("white_TexelSize").BuiltinIndex();
    // The texel vector is written twice, to the caller's variable and to the built-in slot given
    // by the index. For the decode vector the index is -1, and only the caller's variable is
    // checked.
    SetTextureAndTexel(texEnv, AsTexture(target), texel, texelIndex, decode, -1);
    EXPECT_EQ(texEnv.GetActiveTextureID(), 15u);
    EXPECT_EQ(texel, Vector4f(1.0f / 16, 1.0f / 8, 16, 8));
    EXPECT_EQ(BuiltinVector("white_TexelSize"), texel);
    EXPECT_EQ(decode, Vector4f(2.0f, 0.01f, 0, 0));
    EXPECT_EQ(target.users.size(), 1u);

    // Binding null through the same function clears the assigned ID and removes the link from the
    // old texture.
    SetTextureAndTexel(texEnv, nullptr, texel, texelIndex, decode, -1);
    EXPECT_EQ(texEnv.GetAssignedTextureID(), 0u);
    EXPECT_TRUE(target.users.empty());
}
}
