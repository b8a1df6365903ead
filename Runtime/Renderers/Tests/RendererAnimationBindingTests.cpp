// The renderer's animation bindings: attribute texts turned into bindings, bound names, values
// written into the renderer's own property block and read back with the materials as fall-back,
// material slots set and read, the registration with the animation module, and an animated
// emission colour handed to realtime GI.
#include <utility>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Modules/IEnlighten.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using namespace RenderersTests;

namespace
{
// One property of each kind read below, with a different number in each component, so a read of
// the wrong component shows: green is 0.2, blue 0.3 and the vector's z 7.
const char kAnimatedShaderText[] = "Shader \"Test/Animated\" { Properties { _Color (\"Color\", Color) = (0.1, 0.2, "
                                   "0.3, 0.4) _Glossiness (\"Gloss\", Float) = 0.75 _Offsets (\"Offsets\", Vector) = "
                                   "(5, 6, 7, 8) } SubShader { Pass { } } }";

// Records what the renderer class registers.
class RecordingAnimationModule : public IAnimation
{
public:
    bool PathHashesToIndices(Animator&, const uint32_t*, int, int16_t*) override { return false; }
    // Both lists grow together, so entry i of one belongs to entry i of the other. The binding
    // pointers are borrowed, not owned.
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override
    {
        registered.push_back({classID, customType});
        bindings.push_back(binding);
    }
    JobGroupID* GetAnimatorJobGroup(Animator&) override { return nullptr; }
    std::vector<std::pair<int, int>> registered;
    std::vector<IAnimationBinding*> bindings;
};

// Records the emission colours realtime GI is handed, by renderer.
class RecordingGI : public IEnlighten
{
public:
    bool SetEmissive(const Renderer& renderer, const ColorRGBAf& color) override
    {
        // The instance ID is stored, not the reference, so a record can be compared without
        // keeping the renderer.
        emissions.push_back({renderer.GetInstanceID(), color});
        return true;
    }
    bool UpdateMaterialsForRenderer(int) override { return true; }
    std::vector<std::pair<int, ColorRGBAf>> emissions;
};

// Only interned names bind; the player interns them as shaders load.
void InternColourNames()
{
    // Constructing the object is what interns the name; the object itself is dropped at once.
    for (const char* name : {"_EmissionColor", "_EmissionColorTint", "_Color"})
        Tintral::FastPropertyName interned(name);
}

class RendererAnimationBindingTest : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        // The module has to be in place before the registration, which hands the bindings to it.
        SetIAnimation(&m_Module);
        RegisterRendererAnimationBindings();
    }
    void TearDown() override
    {
        // Cleaned up while the module is still set. This also lets the next test register again,
        // since a second registration without a clean-up does nothing.
        CleanupRendererAnimationBindings();
        SetIAnimation(nullptr);
        RenderersFixture::TearDown();
    }

    // Both accessors rely on the order of registration: material slots first, properties second. A
    // change in that order has to be followed here.
    const IAnimationBinding& References() const { return *m_Module.bindings.at(0); }
    const IAnimationBinding& Properties() const { return *m_Module.bindings.at(1); }

    // The bound record of a property path on the renderer (the attribute must bind).
    BoundCurve BindProperty(Renderer& renderer, const char* path)
    {
        // Binding takes two steps: the path becomes an attribute that knows no object, then
        // BindValue resolves it for this renderer into the record that reads and writes use.
        GenericBinding binding;
        EXPECT_TRUE(Properties().GenerateBinding(path, false, binding)) << path;
        BoundCurve bound;
        bound.targetObject = &renderer;
        EXPECT_EQ(kAnimationBindingFloat, Properties().BindValue(renderer, binding, bound)) << path;
        return bound;
    }

    MeshRenderer& MakeRenderer(int materialCount)
    {
        MeshRenderer& renderer = *MakeObject("animated", {ClassID(MeshRenderer)}).QueryComponent<MeshRenderer>();
        // Only the number of slots is set; they hold no material until a test assigns one.
        renderer.SetMaterialCount(materialCount);
        return renderer;
    }

    RecordingAnimationModule m_Module;
};

TEST_F(RendererAnimationBindingTest, TheRenderersRegisterTheirBindingsOnceWithTheModule)
{
    // Material slots and properties of every renderer, blend shapes of skinned meshes, sprites.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{25, 21}, {25, 22}, {137, 20}, {212, 23}}), m_Module.registered);
    RegisterRendererAnimationBindings();
    EXPECT_EQ(4u, m_Module.registered.size()) << "registered once until the clean-up";
}

TEST_F(RendererAnimationBindingTest, PropertyPathsGiveTheirKindAndComponent)
{
    struct Case
    {
        const char* path;
        bool binds;
        uint32_t topBits; // bits 28..31
        const char* name;
    };
    // The top four bits hold the kind and the component: 8 for a whole float, 4 plus the index for
    // a colour, the index alone for a vector. So .a gives 4 + 3 = 7, .r gives 4, .y gives 1 and .w
    // gives 3.
    const Case cases[] = {
        {"material._Color.a", true, 0x7, "_Color"},
        {"material._Color.r", true, 0x4, "_Color"},
        {"material._MainTex_ST.y", true, 0x1, "_MainTex_ST"},
        {"material._MainTex_ST.w", true, 0x3, "_MainTex_ST"},
        {"material._Glossiness", true, 0x8, "_Glossiness"},
        {"material._Color.rg", false, 0, ""},
        {"material._Color.q", false, 0, ""},
        {"material.x.y.z", false, 0, ""},
        {"materials._Color", false, 0, ""},
        {"m_Materials.Array.data[0]", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(c.binds, Properties().GenerateBinding(c.path, false, binding)) << c.path;
        if (!c.binds)
            continue;
        EXPECT_EQ(c.topBits, binding.attribute >> 28) << c.path;
        // The low 28 bits come from the CRC32 of the bare name, without the "material." prefix and
        // the component. The CRC's own top four bits are given up for the kind.
        EXPECT_EQ(ComputeCRC32(c.name) & 0x0FFFFFFFu, binding.attribute & 0x0FFFFFFFu) << c.path;
    }
    GenericBinding binding;
    // The same path binds as a float curve above, so it is the reference flag alone that turns it
    // down.
    EXPECT_FALSE(Properties().GenerateBinding("material._Glossiness", true, binding)) << "reference curves";
}

TEST_F(RendererAnimationBindingTest, MaterialSlotsBindOnlyOnReferenceCurvesAndWithinTheCount)
{
    struct Case
    {
        const char* path;
        bool referenceCurve;
        bool binds;
        uint32_t slot;
    };
    // The slot number may have several digits, and both the exact prefix and the closing bracket
    // are required. A float curve on a valid slot path does not bind.
    const Case cases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[13]", true, true, 13},
        {"m_Materials.Array.data[2]", false, false, 0}, {"m_Materials.Array.data[2", true, false, 0},
        {"m_Material.Array.data[2]", true, false, 0},   {"material._Color", true, false, 0}};
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(c.binds, References().GenerateBinding(c.path, c.referenceCurve, binding)) << c.path;
        if (c.binds)
        {
            EXPECT_EQ(c.slot, binding.attribute) << c.path;
        }
    }

    TestMaterials materials;
    Kavri::Material* first = materials.Make("first", kAnimatedShaderText);
    Kavri::Material* second = materials.Make("second", kAnimatedShaderText);
    MeshRenderer& renderer = MakeRenderer(2);
    renderer.SetMaterial(first, 0);
    // Slot 1 is the last valid one, slot 2 the first beyond the count. Binding reports the
    // material class for both; past the end the write is dropped and the read gives 0.
    for (uint32_t slot : {1u, 2u})
    {
        GenericBinding binding;
        binding.attribute = slot;
        BoundCurve bound;
        bound.targetObject = &renderer;
        EXPECT_EQ(ClassID(Material), References().BindValue(renderer, binding, bound));
        References().SetPPtrValue(bound, second->GetInstanceID());
        EXPECT_EQ(slot < 2 ? second->GetInstanceID() : 0, References().GetPPtrValue(bound)) << slot;
    }
    EXPECT_EQ(2, renderer.GetMaterialCount()) << "a slot beyond the count changes nothing";
    EXPECT_EQ(first->GetInstanceID(), renderer.GetMaterial(0).GetInstanceID());
}

TEST_F(RendererAnimationBindingTest, WrittenValuesLandInThePropertyBlockAndReadsFallBackToMaterials)
{
    TestMaterials materials;
    MeshRenderer& renderer = MakeRenderer(2);
    // Slot 0 stays empty on purpose, so the fall-back has to step over a slot without a material
    // to reach this one.
    renderer.SetMaterial(materials.Make("animated", kAnimatedShaderText), 1);
    Kavri::Material* shared = renderer.GetMaterial(1);

    // Without a block, reads come from the first material that has the property.
    const BoundCurve green = BindProperty(renderer, "material._Color.g");
    const BoundCurve gloss = BindProperty(renderer, "material._Glossiness");
    const BoundCurve offsetZ = BindProperty(renderer, "material._Offsets.z");
    EXPECT_FLOAT_EQ(0.2f, Properties().GetFloatValue(green));
    EXPECT_FLOAT_EQ(0.75f, Properties().GetFloatValue(gloss));
    EXPECT_FLOAT_EQ(7.0f, Properties().GetFloatValue(offsetZ));
    EXPECT_EQ(nullptr, renderer.GetCustomProperties()) << "reading makes no block";

    // With a block that lacks the property, reads still come from the materials.
    const BoundCurve blue = BindProperty(renderer, "material._Color.b");
    // The first write creates the block, which then holds _Glossiness but not _Color, so the blue
    // read next still has to come from the material.
    Properties().SetFloatValue(gloss, 0.5f);
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    EXPECT_FLOAT_EQ(0.3f, Properties().GetFloatValue(blue));

    struct Write
    {
        const BoundCurve* bound;
        float value;
    };
    const Write writes[] = {{&green, 0.9f}, {&gloss, 0.125f}, {&offsetZ, -3.0f}};
    for (const Write& write : writes)
    {
        Properties().SetFloatValue(*write.bound, write.value);
        EXPECT_FLOAT_EQ(write.value, Properties().GetFloatValue(*write.bound));
    }
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(0.125f, *block->FindFloat(Tintral::FastPropertyName("_Glossiness")));
    ASSERT_NE(nullptr, block->FindVector(Tintral::FastPropertyName("_Offsets")));
    EXPECT_FLOAT_EQ(-3.0f, block->FindVector(Tintral::FastPropertyName("_Offsets"))->z);
    // The hash is worked out afresh on a copy, from the same contents, and compared with the one
    // the block already carries. A write that left the hash stale would make them differ.
    MaterialPropertyBlock copy(*block);
    copy.ComputeHash();
    EXPECT_EQ(copy.GetHash(), block->GetHash()) << "the hash follows every write";
    EXPECT_FLOAT_EQ(0.2f, shared->GetColor(Tintral::FastPropertyName("_Color")).g) << "the material is untouched";
}

TEST_F(RendererAnimationBindingTest, ANameNoPropertyHasReadsZeroAndWritesNothing)
{
    MeshRenderer& renderer = MakeRenderer(1);
    const BoundCurve bound = BindProperty(renderer, "material._NoSuchPropertyAnywhere42");
    // All low 28 bits set marks a name that was not found, while the top bits still say it is a
    // float. Binding therefore succeeds, and it is the later write and read that do nothing and
    // give 0.
    EXPECT_EQ(0x0FFFFFFFu, bound.boundIndex & 0x0FFFFFFFu);
    EXPECT_EQ(0x8u, bound.boundIndex >> 28);
    Properties().SetFloatValue(bound, 4.0f);
    EXPECT_FLOAT_EQ(0.0f, Properties().GetFloatValue(bound));
}

TEST_F(RendererAnimationBindingTest, AnAnimatedEmissionColourReachesRealtimeGIOnceAColourAfterItsBlue)
{
    // Done before the binding, because a name unknown at that point would bind as not found and no
    // colour would be handed over.
    InternColourNames();
    RecordingGI gi;
    SetIEnlighten(&gi);
    MeshRenderer& renderer = MakeRenderer(1);
    // Index 0 is a real lightmap; -1 would mean none, and nothing would be handed over.
    renderer.SetLightmapIndexIntNoDirty(0, kDynamicLightmap);
    const char* const channels[] = {"material._EmissionColor.r", "material._EmissionColor.g",
                                    "material._EmissionColor.b", "material._EmissionColor.a"};
    BoundCurve bounds[4];
    for (int c = 0; c < 4; ++c)
        bounds[c] = BindProperty(renderer, channels[c]);

    // Two frames of the curves, written red to alpha as the animation does: each hands over the
    // colour once, when its blue is in; the alpha is still the one of the frame before.
    const float frames[2][4] = {{0.25f, 0.5f, 0.75f, 1.0f}, {0.125f, 0.375f, 0.625f, 0.5f}};
    for (int frame = 0; frame < 2; ++frame)
    {
        for (int c = 0; c < 4; ++c)
        {
            Properties().SetFloatValue(bounds[c], frames[frame][c]);
            // The count rises at channel 2, the blue: it runs 0, 0, 1, 1 in the first frame and 1,
            // 1, 2, 2 in the second.
            EXPECT_EQ(size_t(frame) + (c >= 2 ? 1 : 0), gi.emissions.size()) << "frame " << frame << " channel " << c;
        }
        ASSERT_EQ(size_t(frame) + 1, gi.emissions.size());
        const auto& [id, color] = gi.emissions.back();
        EXPECT_EQ(renderer.GetInstanceID(), id);
        EXPECT_FLOAT_EQ(frames[frame][0], color.r) << "frame " << frame;
        EXPECT_FLOAT_EQ(frames[frame][1], color.g) << "frame " << frame;
        EXPECT_FLOAT_EQ(frames[frame][2], color.b) << "frame " << frame;
        // In the second frame the alpha handed over is still 1.0, since 0.5 is written one step
        // later. The first frame has no earlier alpha to expect, so it is not checked.
        if (frame == 1)
            EXPECT_FLOAT_EQ(frames[0][3], color.a) << "the alpha written after the frame before's blue";
    }
    // The recorder is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    SetIEnlighten(nullptr);
}

TEST_F(RendererAnimationBindingTest, OnlyTheEmissionBlueOfARendererWithARealtimeLightmapReachesRealtimeGI)
{
    struct Case
    {
        const char* path;
        int dynamicLightmap; // -1: none
        bool giPresent;
        bool handedOver;
    };
    // The .z and .b paths share component index 2 and differ only in the colour bit, 2 against 6
    // in the top bits, so the index alone does not identify the blue.
    const Case cases[] = {
        {"material._EmissionColor.b", 3, true, true},
        {"material._EmissionColor.b", -1, true, false},    // no realtime lightmap
        {"material._EmissionColor.b", 3, false, false},    // no GI module: the write alone
        {"material._EmissionColor.z", 3, true, false},     // a vector component, not the colour's
        {"material._Color.b", 3, true, false},             // another colour
        {"material._EmissionColor.g", 3, true, false},     // not the blue
        {"material._EmissionColorTint.b", 3, true, false}, // a longer name
    };
    InternColourNames();
    for (const Case& c : cases)
    {
        // A new recorder for each case, so its count is 0 or 1 for that case alone.
        RecordingGI gi;
        SetIEnlighten(c.giPresent ? &gi : nullptr);
        MeshRenderer& renderer = MakeRenderer(1);
        renderer.SetLightmapIndexIntNoDirty(c.dynamicLightmap, kDynamicLightmap);
        const BoundCurve bound = BindProperty(renderer, c.path);
        Properties().SetFloatValue(bound, 0.5f);
        // Handing the colour to GI comes on top of the write, so the value has to read back
        // whether or not GI received it.
        EXPECT_FLOAT_EQ(0.5f, Properties().GetFloatValue(bound)) << c.path << " is written in every case";
        EXPECT_EQ(c.handedOver ? 1u : 0u, gi.emissions.size())
            << c.path << " lightmap " << c.dynamicLightmap << " GI " << c.giPresent;
        SetIEnlighten(nullptr);
    }
}
} // namespace
