// Legacy clips on the values that renderers own: a clip played by the Animation component writes
// a colour channel and a float of the renderer's own material copy, a property-block override, a
// blend-shape weight and a sprite, through the bindings the renderers register with the animation
// module at its setup.
#include <vector>
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using namespace RenderersTests;

namespace
{
// The colour's channels all differ, so a write to the wrong one shows. The defaults are compared
// later: red 0.1 must survive in the copy, green 0.2 and gloss 0.75 in the shared material.
const char kTintShaderText[] = "Shader \"Test/Tint\" { Properties { _Color (\"Color\", Color) = (0.1, 0.2, 0.3, 0.4) "
                               "_Glossiness (\"Gloss\", Float) = 0.75 } SubShader { Pass { } } }";

// Makes a straight line over one second: both keys use the rise as their tangent, so the value at
// time t is from + (to - from) * t. Ramp(2, 4) gives 2.5 at 0.25, and equal ends give a constant.
AnimationCurve Ramp(float from, float to)
{
    const float slope = to - from;
    AnimationCurve curve;
    const AnimationCurve::Keyframe keys[] = {{0.0f, from, slope, slope}, {1.0f, to, slope, slope}};
    curve.Assign(keys, keys + 2);
    return curve;
}

// Fixture with a rig object that carries the Animation component. Animated objects are parented
// directly to the rig, so a curve's path is just the child's name. Setup brings up the animation
// module before the renderer bindings, and teardown undoes them in the reverse order.
class LegacyRendererBindings : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        // The player's order: the module's setup publishes the module, then the renderer class
        // initialises and registers its bindings.
        ASSERT_NE(nullptr, GetModuleLifetime(PlayerModule::Animation).setup)
            << "filled when the animation classes register";
        SetupModule(PlayerModule::Animation);
        RegisterRendererAnimationBindings();
        rig = &MakeObject("Rig", {ClassID(Animation)});
        animation = rig->QueryComponent<Animation>();
    }

    void TearDown() override
    {
        // One test has already called this by the time teardown runs, so a second call must do no
        // harm.
        CleanupRendererAnimationBindings();
        CleanupModule(PlayerModule::Animation);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        RenderersFixture::TearDown();
    }

    Kavri::GameObject& Child(const char* name, int classID)
    {
        Kavri::GameObject& child = MakeObject(name, {classID});
        TransformOf(child).SetParent(&TransformOf(*rig), Transform::kDefaultParentingOptions);
        return child;
    }

    // Produces an object and hands it to m_Assets, which teardown destroys, so callers must not
    // destroy it themselves. The cast is unchecked: T has to be the class that classID names.
    template<class T> T* Asset(int classID)
    {
        T* asset = static_cast<T*>(Object::Produce(classID));
        asset->Reset();
        m_Assets.push_back(asset);
        return asset;
    }

    // The name matters: SampleAt looks up the animation state as "Clip".
    AnimationClip& Clip()
    {
        AnimationClip* clip = Asset<AnimationClip>(ClassID(AnimationClip));
        clip->SetName("Clip");
        clip->SetLegacy(true);
        return *clip;
    }

    // Adds one float curve to the clip. The class ID and the attribute text together choose what
    // gets written on the object at the path, which is relative to the rig.
    static void AddFloat(AnimationClip& clip, const char* path, int classID, const char* attribute,
                         const AnimationCurve& curve)
    {
        FloatCurve record;
        record.path = path;
        record.classID = classID;
        record.attribute = attribute;
        record.curve = curve;
        clip.GetFloatCurves().push_back(record);
    }

    // Plays the clip alone and samples it at the time.
    void SampleAt(AnimationClip& clip, float time)
    {
        // Only the first call installs and plays the clip. Later calls find the state and just
        // move its time, so a different clip passed later in the same test would be ignored.
        if (animation->GetState("Clip") == nullptr)
        {
            animation->SetClips({PPtr<AnimationClip>(&clip)});
            animation->BuildAnimationStates();
            animation->Play("Clip", kPlayStopSameLayer);
        }
        // The time is set directly and then sampled, so the cases may run in any order, even
        // backwards.
        animation->GetState("Clip")->SetTime(time);
        animation->Sample();
    }

    Kavri::GameObject* rig = nullptr;
    Animation* animation = nullptr;
    // Objects destroyed in teardown: those made by Asset, and sprites that a test adds by hand.
    std::vector<Object*> m_Assets;
};

// Looks up bindings by type number. A type nobody registered and a number beyond the table must
// both give null.
TEST_F(LegacyRendererBindings, TheModuleHoldsTheRenderersBindingsUntilTheyLeave)
{
    const AnimationBindingCache* cache = GetAnimationBindingCache();
    ASSERT_NE(nullptr, cache);
    ASSERT_NE(nullptr, GetIAnimation());
    for (int type : {kBlendShapeWeightBinding, kMaterialReferenceBinding, kMaterialPropertyBinding, kSpriteBinding})
        EXPECT_NE(nullptr, GetCustomBinding(type)) << type;
    EXPECT_EQ(nullptr, GetCustomBinding(kScriptEnabledBinding));
    EXPECT_EQ(nullptr, GetCustomBinding(25)) << "past the table";
    CleanupRendererAnimationBindings();
    for (int type : {kBlendShapeWeightBinding, kMaterialReferenceBinding, kMaterialPropertyBinding, kSpriteBinding})
        EXPECT_EQ(nullptr, GetCustomBinding(type)) << "emptied before the bindings are freed: " << type;
}

TEST_F(LegacyRendererBindings, AClipDrivesMaterialsBlendShapesAndSprites)
{
    TestMaterials materials;
    MeshRenderer& mesh = *Child("Mesh", ClassID(MeshRenderer)).QueryComponent<MeshRenderer>();
    Kavri::Material* shared = materials.Make("tint", kTintShaderText);
    // Both slots get the same shared material, so two different materials after sampling prove
    // that each slot received its own copy.
    mesh.SetMaterialCount(2);
    mesh.SetMaterial(shared, 0);
    mesh.SetMaterial(shared, 1);

    SkinnedMeshRenderer& skin = *Child("Skin", ClassID(SkinnedMeshRenderer)).QueryComponent<SkinnedMeshRenderer>();
    Mesh* shapes = Asset<Mesh>(ClassID(Mesh));
    BlendShapeData data;
    for (const char* name : {"Smile", "Blink"})
    {
        MeshBlendShapeChannel channel;
        channel.name.AssignText(name, kMemVertexData);
        channel.nameHash = ComputeCRC32(name);
        // The order of adding sets the weight index: Smile is 0 and Blink is 1.
        data.channels.push_back(channel);
    }
    shapes->SwapBlendShapeData(data);
    skin.SetMesh(shapes);

    SpriteRenderer& sprite = *Child("Sprite", ClassID(SpriteRenderer)).QueryComponent<SpriteRenderer>();
    Sprite* open = MakeTriangleSprite();
    Sprite* closed = MakeTriangleSprite();
    m_Assets.push_back(open);
    m_Assets.push_back(closed);

    AnimationClip& clip = Clip();
    // With the Material class, an attribute without a prefix addresses slot 0, while "[1]."
    // addresses slot 1. The suffix ".g" drives a single channel of the colour.
    AddFloat(clip, "Mesh", ClassID(Material), "_Color.g", Ramp(0, 1));
    AddFloat(clip, "Mesh", ClassID(Material), "[1]._Glossiness", Ramp(2, 4));
    // Slots the renderer does not have are left alone, however large the number.
    AddFloat(clip, "Mesh", ClassID(Material), "[2]._Glossiness", Ramp(5, 5));
    // This number does not fit in 64 bits, so parsing it must not wrap round to a slot that
    // exists.
    AddFloat(clip, "Mesh", ClassID(Material), "[99999999999999999999]._Glossiness", Ramp(5, 5));
    // The same colour addressed through the renderer's class with the "material." prefix goes to
    // the property block, not to a material copy. The falling ramp gives 0.75 at time 0.25.
    AddFloat(clip, "Mesh", ClassID(MeshRenderer), "material._Color.b", Ramp(1, 0));
    AddFloat(clip, "Skin", ClassID(SkinnedMeshRenderer), "blendShape.Blink", Ramp(0, 100));
    // The mesh has no such channel, so this is the one curve expected to stay unbound at the end.
    AddFloat(clip, "Skin", ClassID(SkinnedMeshRenderer), "blendShape.Frown", Ramp(0, 100));
    PPtrCurve swap;
    swap.path = "Sprite";
    swap.classID = ClassID(SpriteRenderer);
    swap.attribute = "m_Sprite";
    // Object references cannot be blended, so the curve steps: open is shown from 0 until the key
    // at 0.5, and closed from then on.
    swap.curve = {{0.0f, PPtr<Object>(open)}, {0.5f, PPtr<Object>(closed)}};
    clip.GetPPtrCurves().push_back(swap);

    const Tintral::FastPropertyName color("_Color");
    const Tintral::FastPropertyName gloss("_Glossiness");
    struct Case
    {
        float time;
        float green; // of material 0's own copy
        float gloss; // of material 1's own copy
        float blue;  // the renderer's property block
        float blink; // blend shape 1
        Sprite* shown;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 2.5f, 0.75f, 25.0f, open},
        {0.75f, 0.75f, 3.5f, 0.25f, 75.0f, closed},
        {0.5f, 0.5f, 3.0f, 0.5f, 50.0f, closed}, // a key's own time shows its value
    };
    for (const Case& c : cases)
    {
        SampleAt(clip, c.time);
        // Fetched after sampling, because until the first sample writes to them the slots still
        // hold the shared material.
        Kavri::Material* first = mesh.GetMaterial(0);
        Kavri::Material* second = mesh.GetMaterial(1);
        ASSERT_NE(first, shared) << "the renderer writes into its own copy";
        ASSERT_NE(second, shared);
        ASSERT_NE(first, second) << "one copy per slot";
        EXPECT_NEAR(c.green, first->GetColor(color).g, 1e-4f) << c.time;
        EXPECT_NEAR(0.1f, first->GetColor(color).r, 1e-4f) << "other channels keep theirs";
        EXPECT_NEAR(c.gloss, second->GetFloat(gloss), 1e-4f) << c.time;
        ColorRGBAf overridden;
        ASSERT_NE(nullptr, mesh.GetCustomProperties());
        ASSERT_TRUE(mesh.GetCustomProperties()->GetColor(color, overridden));
        EXPECT_NEAR(c.blue, overridden.b, 1e-4f) << c.time;
        EXPECT_NEAR(c.blink, skin.GetBlendShapeWeight(1), 1e-3f) << c.time;
        EXPECT_EQ(0.0f, skin.GetBlendShapeWeight(0)) << "the other channel is not animated";
        EXPECT_EQ(c.shown, sprite.GetSprite()) << c.time;
    }
    EXPECT_NEAR(0.2f, shared->GetColor(color).g, 1e-4f) << "the shared material is untouched";
    EXPECT_NEAR(0.75f, shared->GetFloat(gloss), 1e-4f);
    EXPECT_EQ(2, mesh.GetMaterialCount()) << "no slot was added";

    // A channel the mesh lacks binds nothing; its record stays empty.
    int unbound = 0;
    for (const AnimationBoundCurve& record : animation->GetBoundCurves())
        unbound += record.bindType == kLegacyBindNone ? 1 : 0;
    // The two curves for slots that do not exist are not counted here: they bind, and are skipped
    // when values are written.
    EXPECT_EQ(1, unbound);
}

// Calls the binding function directly, without a clip, and unpacks the record: the low four bits
// of bindType are the kind, the top four the component, and targetValue holds the slot number.
// "[1]._Color.g" gives a vector with component 1 and slot 1.
TEST_F(LegacyRendererBindings, MaterialAttributesPickTheirKindComponentAndSlot)
{
    MeshRenderer& mesh = *Child("Mesh", ClassID(MeshRenderer)).QueryComponent<MeshRenderer>();
    // The test puts no material in either slot, so the kind has to follow from the attribute text.
    mesh.SetMaterialCount(2);
    struct Case
    {
        const char* attribute;
        int32_t kind; // 0: does not bind
        int component;
        uintptr_t slot;
    };
    const Case cases[] = {
        {"_Glossiness", kLegacyBindMaterialFloat, 0, 0},
        {"_Color.a", kLegacyBindMaterialVector, 3, 0},
        {"[1]._Color.g", kLegacyBindMaterialVector, 1, 1},
        {"_Vector.z", kLegacyBindMaterialVector, 2, 0},
        {"_Color.r", kLegacyBindMaterialVector, 0, 0},
        {"_Color.rx", 0, 0, 0}, // "r" must end the text
        {"_MainTex_ST.sx", kLegacyBindMaterialScaleOffset, 0, 0},
        {"_MainTex_ST.sy", kLegacyBindMaterialScaleOffset, 1, 0},
        {"_MainTex_ST.ox", kLegacyBindMaterialScaleOffset, 2, 0},
        {"_MainTex_ST.oy", kLegacyBindMaterialScaleOffset, 3, 0},
        {"_Color.q", 0, 0, 0},
        {"[1]_Color", 0, 0, 0}, // no dot after the slot
        {"[x]._Color", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        LegacyCurveIdentifier identifier;
        identifier.path = "Mesh";
        identifier.classID = ClassID(Material);
        identifier.attribute = c.attribute;
        // The hash covers both path and attribute, so it is computed after both are set.
        identifier.hash = HashLegacyCurveIdentifier(identifier.path, identifier.attribute);
        AnimationBoundCurve record;
        const bool bound = BindLegacyCurve(identifier, TransformOf(*rig), record);
        EXPECT_EQ(c.kind != 0, bound) << c.attribute;
        // A failed bind leaves nothing worth checking in the record.
        if (!bound)
            continue;
        EXPECT_EQ(c.kind, record.bindType & 0xF) << c.attribute;
        // The cast to unsigned makes the shift bring in zeros, so a set top bit could not turn the
        // component negative.
        EXPECT_EQ(c.component, int(uint32_t(record.bindType) >> 28)) << c.attribute;
        // The slot is stored in the pointer field as a plain number, so this value must not be
        // dereferenced.
        EXPECT_EQ(c.slot, reinterpret_cast<uintptr_t>(record.targetValue)) << c.attribute;
        EXPECT_EQ(&mesh, record.targetObject) << "bound on the renderer";
    }
}
} // namespace
