// The renderer base: the sorting key with the tag manager's sorting layers, lightmap indices,
// materials and sub-sets, the renderer scene protocol (deferred entry, immediate removal, node
// fields, visibility events), the fallback transform, the property block and the stored form.
#include <limits>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/LegacyParticleRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
// The stored sorting layers of a tag manager, written the way a file holds them.
struct StoredSortingLayerForRenderers
{
    KavriStr name;
    uint32_t uniqueID;
    // The macro declares the Transfer member that is defined below the struct. It is given the
    // name SortingLayerEntry, not the struct's own.
    DECLARE_SERIALIZE_NO_PPTR(SortingLayerEntry)
};

// These bytes are read back by a TagManager, so the order and the types of the fields must agree
// with what it reads; otherwise values would land in the wrong fields.
template<class TransferFunction> void StoredSortingLayerForRenderers::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(uniqueID, "uniqueID");
}

struct StoredTagsForRenderers
{
    std::vector<KavriStr> tags;
    // Has its 32 entries from the start, so the array is written at full length although no test
    // names a layer.
    std::vector<KavriStr> layers = std::vector<KavriStr>(32);
    std::vector<StoredSortingLayerForRenderers> sortingLayers;
    DECLARE_SERIALIZE_NO_PPTR(TagManager)
};

template<class TransferFunction> void StoredTagsForRenderers::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(tags, "tags");
    transfer.Transfer(layers, "layers");
    transfer.Transfer(sortingLayers, "m_SortingLayers");
}

// A tag manager with the sorting layers "Back" (ID 7), "Default" (0) and "Front" (3), in that
// order (values -1, 0, 1), installed in the manager context while the holder lives.
class ScopedSortingLayers
{
public:
    // The manager already in the context is remembered before it is replaced, so that the
    // destructor can put it back.
    ScopedSortingLayers() : m_Previous(GetManagerPtrFromContext(ManagerContext::kTagManager))
    {
        m_Tags = static_cast<TagManager*>(Object::Produce(ClassID(TagManager)));
        StoredTagsForRenderers stored;
        // The place in the list decides the sorting value, counted from "Default": "Back" stands
        // one before it and gets -1, "Front" one after it and gets 1. The IDs only identify the
        // layers and do not follow that order.
        stored.sortingLayers = {{"Back", 7}, {"Default", 0}, {"Front", 3}};
        // The manager is filled by its own reading code, from the bytes of the stored struct,
        // before it is installed.
        TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(stored), *m_Tags);
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Tags);
    }
    ~ScopedSortingLayers()
    {
        // The previous manager goes back first, so the context does not point at a destroyed
        // object.
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Previous);
        DestroySingleObject(m_Tags);
    }
    // A copy would destroy the same tag manager a second time.
    ScopedSortingLayers(const ScopedSortingLayers&) = delete;
    ScopedSortingLayers& operator=(const ScopedSortingLayers&) = delete;

private:
    // Not owned: it is only put back into the context.
    Object* m_Previous;
    // Owned: produced in the constructor and destroyed in the destructor.
    TagManager* m_Tags;
};

// Counts the object events a renderer fires, by code.
struct EventCounter
{
    // Slot 0 counts the event fired when the renderer becomes visible, slot 1 the one fired when
    // it becomes invisible or is switched off.
    int counts[2] = {0, 0};
    // The callback is static, so the counter to change arrives through userData, the address that
    // was given to AddEvent.
    static void Callback(void* userData, Object*, int code)
    {
        // Other codes are ignored, which also keeps the index inside the two slots.
        if (code == 0 || code == 1)
            ++static_cast<EventCounter*>(userData)->counts[code];
    }
};

// Starts each test with the update list already worked off and makes mesh renderers that wait in
// that list. A test that needs its renderer in the scene has to call UpdateAllRenderersInternal
// itself.
class RendererBase : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        // No renderer of an earlier test may wait in the update list.
        Renderer::UpdateAllRenderersInternal();
    }

    // A mesh renderer (no mesh: zero bounds) on a new active game object.
    MeshRenderer& MakeRenderer(const char* name = "rendered")
    {
        GameObject& gameObject = MakeObject(name, {ClassID(MeshRenderer)});
        MeshRenderer& renderer = *gameObject.QueryComponent<MeshRenderer>();
        // After this call the renderer is in the update list but not yet in the scene.
        renderer.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return renderer;
    }
};

// The key holds the layer's value in its upper 16 bits and the order in its lower 16, each raised
// by 0x8000 so that negative numbers come first in an unsigned comparison. "Front" has the value
// 1, so with order -1 the halves are 0x8001 and 0x7FFF and the key is 0x80017FFF.
TEST_F(RendererBase, TheSortingKeyOrdersByLayerValueThenByOrder)
{
    ScopedSortingLayers layers;
    struct Case
    {
        const char* layer;
        int16_t order;
        uint32_t key;
    };
    // Sorted by expected key: the "Back" layer sorts first whatever the orders.
    const Case cases[] = {{"Back", 32767, 0x7FFFFFFFu},
                          {"Default", -32768, 0x80000000u},
                          {"Default", 0, 0x80008000u},
                          {"Unknown", 5, 0x80008005u},
                          {"Front", -1, 0x80017FFFu}};
    MeshRenderer& renderer = MakeRenderer();
    // A new renderer is on the default layer with order 0, so both halves are 0x8000.
    EXPECT_EQ(0x80008000u, renderer.GetGlobalLayeringData());
    uint32_t previous = 0;
    for (const Case& c : cases)
    {
        // A name that no layer has sorts with the value 0, like "Default". That is why "Unknown"
        // with order 5 gives 0x80008005, between "Default" with order 0 and "Front".
        renderer.SetSortingLayerName(c.layer);
        renderer.SetSortingOrder(c.order);
        EXPECT_EQ(c.key, renderer.GetGlobalLayeringData()) << c.layer << " " << c.order;
        // Strictly rising keys show that the layer outweighs the order: "Back" with the highest
        // order, 32767, still lies one below "Default" with the lowest, -32768.
        EXPECT_LT(previous, renderer.GetGlobalLayeringData()) << c.layer << " " << c.order;
        previous = renderer.GetGlobalLayeringData();
    }
    renderer.SetSortingLayerID(7);
    EXPECT_EQ("Back", renderer.GetSortingLayerName());
    EXPECT_EQ(-1, renderer.GetCachedSortingLayer());
    // An ID without a layer is accepted too: the name becomes a placeholder and the cached value
    // falls back to 0.
    renderer.SetSortingLayerID(99);
    EXPECT_EQ("<unknown layer>", renderer.GetSortingLayerName());
    EXPECT_EQ(0, renderer.GetCachedSortingLayer());

    // Setting the current order or layer again recomputes nothing.
    renderer.SetGlobalLayeringData(0x12345678u);
    // The marker 0x12345678 is not the key of the current settings, so its survival shows that
    // both setters return early when the value is unchanged.
    renderer.SetSortingOrder(renderer.GetSortingOrder());
    renderer.SetSortingLayerID(renderer.GetSortingLayerID());
    EXPECT_EQ(0x12345678u, renderer.GetGlobalLayeringData());
    // This recomputes the key without comparing first. The order is still -1 from the last case
    // and the unknown ID 99 gives the value 0, hence 0x8000 and 0x7FFF.
    renderer.SetupSortingOverride();
    EXPECT_EQ(0x80007FFFu, renderer.GetGlobalLayeringData()) << "unknown layer, order -1";
}

// An index is stored in 16 bits, and 0xFFFF means no lightmap, which reads back as -1. So -1 and
// 65535 are accepted as "none" without an error, while 70000 and -2 are errors. Merely cutting
// 70000 to 16 bits would give 4464, which looks like a real index.
TEST_F(RendererBase, LightmapIndicesOutsideTheRangeStoreNoLightmapWithAnError)
{
    struct Case
    {
        int value;
        LightmapType type;
        uint16_t stored;
        int asInt;
        bool logged;
    };
    const Case cases[] = {{3, kStaticLightmap, 3, 3, false},           {70000, kStaticLightmap, 0xFFFF, -1, true},
                          {-1, kDynamicLightmap, 0xFFFF, -1, false},   {-2, kDynamicLightmap, 0xFFFF, -1, true},
                          {65535, kStaticLightmap, 0xFFFF, -1, false}, {0, kDynamicLightmap, 0, 0, false}};
    MeshRenderer& renderer = MakeRenderer();
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the error of one value from counting for the next.
        KavriTestSupport::LogCapture log;
        renderer.SetLightmapIndexInt(c.value, c.type);
        EXPECT_EQ(c.stored, renderer.GetLightmapIndex(c.type)) << c.value;
        EXPECT_EQ(c.asInt, renderer.GetLightmapIndexInt(c.type)) << c.value;
        EXPECT_EQ(c.logged, log.Contains("Lightmap index must be less than 65535")) << c.value;
    }
}

// The setters let the bad values through, and CheckConsistency is the step that replaces them.
// Each case stores one bad value, runs that check and expects both the default and a warning that
// names the field.
TEST_F(RendererBase, StoredModesAndLightmapScalesTheDrawingCannotUseGoBackToTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        // The bad number comes in as an argument because a lambda that captured the local nan
        // could not be converted to a function pointer. The two mode cases ignore it and store an
        // out-of-range number of their own.
        void (*store)(MeshRenderer&, float);
        bool (*repaired)(const MeshRenderer&);
    };
    const Case cases[] = {
        {"shadow casting mode", [](MeshRenderer& r, float) { r.SetShadowCastingMode(ShadowCastingMode(200)); },
         [](const MeshRenderer& r) { return r.GetShadowCastingMode() == kShadowCastingOn; }},
        {"reflection probe usage", [](MeshRenderer& r, float) { r.SetReflectionProbeUsage(-3); },
         [](const MeshRenderer& r) { return r.GetReflectionProbeUsage() == kReflectionProbesOff; }},
        {"lightmap scale and offset", [](MeshRenderer& r, float v) { r.SetLightmapST(Vector4f(1, v, 0, 0)); },
         [](const MeshRenderer& r) { return r.GetLightmapSTArray()[kStaticLightmap] == Vector4f(1, 1, 0, 0); }},
        {"realtime lightmap scale and offset",
         [](MeshRenderer& r, float v) { r.SetLightmapST(Vector4f(v, 1, 0, 0), kDynamicLightmap); },
         [](const MeshRenderer& r) { return r.GetLightmapSTArray()[kDynamicLightmap] == Vector4f(1, 1, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        // A new renderer for each case means that only one field is bad at a time.
        MeshRenderer& renderer = MakeRenderer("Damaged");
        c.store(renderer, nan);
        // Capturing starts after the store, so the warning has to come from CheckConsistency.
        KavriTestSupport::LogCapture log;
        renderer.CheckConsistency();
        EXPECT_TRUE(c.repaired(renderer)) << c.what;
        EXPECT_TRUE(log.Contains(std::string("MeshRenderer 'Damaged': the stored ") + c.what)) << log.Text();
    }
}

// Repeats the check for line renderers, trail renderers and LOD groups. The table works on plain
// components with a class ID, and each lambda casts to the class that its own row names.
TEST_F(RendererBase, StoredLineTrailAndLevelNumbersTheDrawingCannotUseAreReplaced)
{
    // Static constants can be used inside the lambdas without a capture, which keeps the lambdas
    // convertible to the function pointers in Case.
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    static constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int classID;
        const char* warning;
        void (*store)(Kavri::Component&);
        bool (*repaired)(const Kavri::Component&);
    };
    const Case cases[] = {
        {ClassID(LineRenderer), "LineRenderer 'Damaged': the stored start width",
         [](Kavri::Component& c) { static_cast<LineRenderer&>(c).SetWidth(nan, 2.0f); },
         [](const Kavri::Component& c) {
             // GetParameters is called on a non-const line renderer, so the const is cast away;
             // the value is only read.
             return const_cast<LineRenderer&>(static_cast<const LineRenderer&>(c)).GetParameters().startWidth == 1.0f;
         }},
        {ClassID(TrailRenderer), "TrailRenderer 'Damaged': the stored time",
         [](Kavri::Component& c) { static_cast<TrailRenderer&>(c).SetTime(inf); },
         [](const Kavri::Component& c) { return static_cast<const TrailRenderer&>(c).GetTime() == 5.0f; }},
        {ClassID(TrailRenderer), "TrailRenderer 'Damaged': the stored end width",
         [](Kavri::Component& c) { static_cast<TrailRenderer&>(c).SetWidths(1.0f, nan); },
         [](const Kavri::Component& c) { return static_cast<const TrailRenderer&>(c).GetEndWidth() == 1.0f; }},
        {ClassID(TrailRenderer), "TrailRenderer 'Damaged': the stored minimum vertex distance",
         [](Kavri::Component& c) { static_cast<TrailRenderer&>(c).SetMinVertexDistance(-inf); },
         [](const Kavri::Component& c) { return static_cast<const TrailRenderer&>(c).GetMinVertexDistance() == 0.1f; }},
        {ClassID(LODGroup), "LODGroup 'Damaged': the stored size",
         [](Kavri::Component& c) { static_cast<LODGroup&>(c).SetSize(nan); },
         [](const Kavri::Component& c) { return static_cast<const LODGroup&>(c).GetSize() == 1.0f; }},
        {ClassID(LODGroup), "LODGroup 'Damaged': the stored LOD 1 screen relative height",
         [](Kavri::Component& c) {
             // The heights are repaired one by one: 0.5 is in range and stays, 7 is cut to 1, and
             // NaN becomes 0. The warning looked for is the one for LOD 1.
             std::vector<LOD> lods(3);
             lods[0].screenRelativeHeight = 0.5f;
             lods[1].screenRelativeHeight = 7.0f;
             lods[2].screenRelativeHeight = nan;
             static_cast<LODGroup&>(c).SetLODs(lods);
         },
         [](const Kavri::Component& c) {
             const std::vector<LOD>& lods = static_cast<const LODGroup&>(c).GetLODs();
             return lods[0].screenRelativeHeight == 0.5f && lods[1].screenRelativeHeight == 1.0f &&
                    lods[2].screenRelativeHeight == 0.0f;
         }},
        {ClassID(LODGroup), "LODGroup 'Damaged': the stored LOD 0 fade transition width",
         [](Kavri::Component& c) {
             std::vector<LOD> lods(1);
             // A negative width goes up to 0, the lower end of the range, rather than turning
             // positive.
             lods[0].fadeTransitionWidth = -2.0f;
             static_cast<LODGroup&>(c).SetLODs(lods);
         },
         [](const Kavri::Component& c) {
             return static_cast<const LODGroup&>(c).GetLODs()[0].fadeTransitionWidth == 0.0f;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        GameObject& gameObject = MakeObject("Damaged", {c.classID});
        // The component is looked up by the class ID of the row, since its type changes from case
        // to case.
        Kavri::Component& component = *gameObject.QueryComponentImplementation(c.classID);
        c.store(component);
        KavriTestSupport::LogCapture log;
        component.CheckConsistency();
        EXPECT_TRUE(c.repaired(component));
        EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
    }
}

TEST_F(RendererBase, ParticleTrailAndLineCastersDrawWithoutTheNormalOffsetBias)
{
    // The camera-facing kinds, the particle systems among them; every surface kind keeps the bias.
    const struct
    {
        int classID;
        bool withoutNormalOffset;
    } cases[] = {
        {ClassID(ParticleRenderer), true}, {ClassID(TrailRenderer), true},
        {ClassID(LineRenderer), true},     {ClassID(ParticleSystemRenderer), true},
        {ClassID(MeshRenderer), false},    {ClassID(SkinnedMeshRenderer), false},
        {ClassID(SpriteRenderer), false},  {ClassID(BillboardRenderer), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.classID);
        GameObject& gameObject = MakeObject("Caster", {c.classID});
        // The cast to Renderer holds only because each class ID in the table belongs to a
        // renderer, so a new row must keep to that. A missing component stays null through the
        // cast and is caught by the assert.
        const Renderer* renderer = static_cast<const Renderer*>(gameObject.QueryComponentImplementation(c.classID));
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(c.withoutNormalOffset, renderer->CastsShadowsWithoutNormalOffset());
    }
    // The intermediate renderer is no component, so it is built directly, without a game object or
    // a row in the table.
    const MeshIntermediateRenderer intermediate;
    EXPECT_FALSE(intermediate.CastsShadowsWithoutNormalOffset());
}

// Sub-set numbers are optional: an empty array means none, and it stays empty when the material
// count changes. Once there are numbers, the array follows the material count, and each added slot
// gets its own position as its number, so {5} grown to three materials becomes {5, 1, 2}.
TEST_F(RendererBase, MaterialCountAndSubsetIndicesHealTogether)
{
    struct Case
    {
        const char* what;
        int materials;
        std::vector<uint32_t> subsets;
        int newCount;     // SetMaterialCount, when >= 0
        int setSubset[2]; // SetSubsetIndex (sub-set, index), when the sub-set >= -1
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"no sub-sets stay none", 1, {}, 3, {-2, 0}, {}},
        {"sub-sets grow with their own numbers", 1, {5}, 3, {-2, 0}, {5, 1, 2}},
        {"sub-sets shrink", 3, {4, 5, 6}, 2, {-2, 0}, {4, 5}},
        {"a sub-set index creates the array", 2, {}, -1, {1, 9}, {0, 9}},
        {"a sub-set outside the array is ignored", 2, {}, -1, {2, 7}, {0, 1}},
        {"a negative sub-set is ignored", 2, {3, 4}, -1, {-1, 7}, {3, 4}},
    };
    for (const Case& c : cases)
    {
        MeshRenderer& renderer = MakeRenderer(c.what);
        dynamic_array<PPtr<Kavri::Material>> materials(kMemTempAlloc);
        materials.resize(size_t(c.materials));
        dynamic_array<uint32_t> subsets(kMemTempAlloc);
        subsets.assign(c.subsets.begin(), c.subsets.end());
        renderer.SetMaterialArray(materials, subsets);
        // A new count of -1 in the table means that SetMaterialCount is not called.
        if (c.newCount >= 0)
            renderer.SetMaterialCount(c.newCount);
        // The table uses -2 for "do not call", so that -1 can be passed as a real, bad sub-set.
        // With two materials and no sub-sets the call first creates {0, 1}: (1, 9) then turns it
        // into {0, 9}, while (2, 7) lies outside and leaves it as created.
        if (c.setSubset[0] >= -1)
            renderer.SetSubsetIndex(c.setSubset[0], c.setSubset[1]);
        const dynamic_array<uint32_t>& result = renderer.GetSubsetIndices();
        EXPECT_EQ(c.expected, std::vector<uint32_t>(result.begin(), result.end())) << c.what;
        // The single getter must agree with the array. When no sub-sets are expected the loop does
        // not run, so nothing is claimed about GetSubsetIndex on an empty array.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(int(c.expected[i]), renderer.GetSubsetIndex(int(i))) << c.what;
        // Setting the material count must leave the bounds dirty. Cases that do not set it pass
        // here whatever the flag says.
        EXPECT_TRUE(renderer.IsBoundsDirty() || c.newCount < 0) << c.what;
    }
}

TEST_F(RendererBase, ARendererEntersTheSceneAtTheNextUpdateAndLeavesAtOnce)
{
    RendererScene& scene = GetRendererScene();
    // The scene is shared, so the test compares with the count found at the start instead of
    // assuming that it is empty.
    const int before = scene.GetRendererCount();
    MeshRenderer& renderer = MakeRenderer();
    // The layer is changed while the renderer still waits; the node made at the update must carry
    // it.
    renderer.GetGameObject().SetLayer(5);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateList());

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    EXPECT_EQ(before + 1, scene.GetRendererCount());
    // This reference is used only before the renderer is disabled, since leaving the scene gives
    // up the node and its slot may go to another renderer.
    const SceneNode& node = scene.GetNode(renderer.GetSceneHandle());
    EXPECT_EQ(&renderer, static_cast<Renderer*>(node.renderer));
    EXPECT_EQ(5, node.layer);
    // The renderer belongs to no LOD group, which gives a mask of 0.
    EXPECT_EQ(0u, node.lodMask);

    // Disabling takes it out at once; enabling again waits for the next update.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(before, scene.GetRendererCount());
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.IsInScene());

    // The second switch works the same way.
    renderer.SetVisible(false);
    EXPECT_FALSE(renderer.IsInScene());
    // The renderer is still enabled here, so the update shows that one switch being off is enough
    // to keep it out.
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer.IsInScene());
}

TEST_F(RendererBase, RemovingARendererMovesTheLastNodeAndTellsItsRenderer)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& first = MakeRenderer("first");
    MeshRenderer& second = MakeRenderer("second");
    Renderer::UpdateAllRenderersInternal();
    const int firstHandle = first.GetSceneHandle();
    // A handle is the index of the node, and nodes are added in the order in which the renderers
    // were queued. The test needs "second" directly behind "first", as the last node.
    ASSERT_EQ(firstHandle + 1, second.GetSceneHandle());

    // Removal fills the gap with the last node, which keeps the nodes packed. The renderer of the
    // moved node must learn its new handle, or it would go on using an index past the end.
    first.SetEnabled(false);
    // A handle of -1 marks a renderer that is not in the scene.
    EXPECT_EQ(-1, first.GetSceneHandle());
    EXPECT_EQ(firstHandle, second.GetSceneHandle());
    EXPECT_EQ(&second, static_cast<Renderer*>(scene.GetNode(firstHandle).renderer));
}

TEST_F(RendererBase, DisablingASeenRendererSendsInvisibleOnceAndFiresEventOneTwice)
{
    MeshRenderer& renderer = MakeRenderer();
    EventCounter events;
    renderer.AddEvent(&EventCounter::Callback, &events);
    Renderer::UpdateAllRenderersInternal();
    // Called by hand to mark the renderer as seen, since nothing is drawn in this test.
    renderer.RendererBecameVisible();
    EXPECT_EQ(1, events.counts[0]);

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisibleInScene());
    // One event comes from losing visibility and one from the switch itself, so event 1 has fired
    // twice after a single call.
    EXPECT_EQ(2, events.counts[1]);
    // Not seen: leaving fires the one event of the switch.
    renderer.SetEnabled(true);
    Renderer::UpdateAllRenderersInternal();
    renderer.SetEnabled(false);
    // The count goes from 2 to 3: the renderer was back in the scene but was not marked as seen
    // again.
    EXPECT_EQ(3, events.counts[1]);
    // The renderer holds the address of a local variable, so the callback has to be removed before
    // this function ends.
    renderer.RemoveEvent(&EventCounter::Callback, &events);
}

TEST_F(RendererBase, TransformAndLayerMessagesReachTheNode)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& renderer = MakeRenderer();
    Renderer::UpdateAllRenderersInternal();
    // The bounds are brought up to date first, so the dirty flag seen below can only come from the
    // move.
    scene.RecalculateDirtyBounds();
    // The reference stays good through the test because no renderer enters or leaves the scene
    // after this point.
    SceneNode& node = scene.GetNode(renderer.GetSceneHandle());
    ASSERT_FALSE(node.boundsDirty);

    TransformOf(renderer.GetGameObject()).SetLocalPosition(Vector3f(4, 0, 0));
    EXPECT_TRUE(node.boundsDirty);
    EXPECT_TRUE(renderer.IsTransformInfoDirty());
    scene.RecalculateDirtyBounds();
    // Bounds are indexed by the same handle as the nodes. With no mesh the box is a point, so its
    // centre is simply the new position.
    EXPECT_EQ(Vector3f(4, 0, 0), scene.GetBounds()[renderer.GetSceneHandle()].GetCenter());

    renderer.GetGameObject().SetLayer(9);
    // The new layer reaches the node at once, with no update in between.
    EXPECT_EQ(9, node.layer);
}

TEST_F(RendererBase, AStaticallyBatchedRendererWithoutItsRootIsPlacedByTheHiddenFallback)
{
    MeshRenderer& renderer = MakeRenderer();
    TransformOf(renderer.GetGameObject()).SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(&TransformOf(renderer.GetGameObject()), renderer.GetTransform());

    renderer.SetMaterialCount(1);
    // Setting a sub-set number, even the 0 that the slot would get anyway, creates the array, and
    // from then on the renderer counts as statically batched.
    renderer.SetSubsetIndex(0, 0);
    // The transform info is cached, so it has to be marked dirty before the change of placing can
    // show.
    renderer.SetTransformDirty();
    Transform* fallback = renderer.GetTransform();
    ASSERT_NE(nullptr, fallback);
    EXPECT_NE(&TransformOf(renderer.GetGameObject()), fallback);
    EXPECT_EQ(61, fallback->GetGameObject().GetHideFlags());
    // The fallback sits at the origin, so the object's own position (1, 2, 3) no longer counts.
    // The vertices of a static batch are already placed relative to its root, and applying that
    // position would move them twice.
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetTransformInfo().worldMatrix.GetPosition());

    Transform& root = TransformOf(MakeObject("root"));
    root.SetLocalPosition(Vector3f(0, 7, 0));
    // With a root set, the root's transform takes the place of the fallback; the object's own
    // transform is still not used.
    renderer.SetStaticBatchRoot(&root);
    renderer.SetTransformDirty();
    EXPECT_EQ(Vector3f(0, 7, 0), renderer.GetTransformInfo().worldMatrix.GetPosition());
}

TEST_F(RendererBase, ThePropertyBlockIsOwnedCopiedAndCleared)
{
    MeshRenderer& renderer = MakeRenderer();
    MaterialPropertyBlock out(kMemTempAlloc);
    // The block starts with a property, so that finding it empty below shows that GetPropertyBlock
    // clears the caller's block when the renderer has none.
    out.AddPropertyFloat(Tintral::FastPropertyName("_Stale"), 1.0f);
    renderer.GetPropertyBlock(out);
    EXPECT_TRUE(out.IsEmpty());
    // Without a block the hash is 0.
    EXPECT_EQ(0u, renderer.GetCustomPropertiesHash());

    MaterialPropertyBlock given(kMemTempAlloc);
    given.AddPropertyFloat(Tintral::FastPropertyName("_Glow"), 2.0f);
    renderer.SetPropertyBlock(given);
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    // A different address means that the renderer keeps a copy, so the caller's block may go out
    // of scope or change afterwards.
    EXPECT_NE(&given, renderer.GetCustomProperties());
    // The caller's block is hashed here only for the comparison; the renderer must have the hash
    // of its copy ready without being asked to compute it.
    given.ComputeHash();
    EXPECT_EQ(given.GetHash(), renderer.GetCustomPropertiesHash());
    renderer.GetPropertyBlock(out);
    EXPECT_FALSE(out.IsEmpty());

    renderer.ClearPropertyBlock();
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
}

TEST_F(RendererBase, TheLightProbePositionIsTheAnchorThenFiniteBoundsThenTheOrigin)
{
    MeshRenderer& renderer = MakeRenderer();
    TransformOf(renderer.GetGameObject()).SetLocalPosition(Vector3f(2, 0, 0));
    // With no anchor the centre of the bounds is used, which for a renderer without a mesh is its
    // position.
    EXPECT_EQ(Vector3f(2, 0, 0), renderer.GetLightProbeInterpolationPosition());
    Transform& anchor = TransformOf(MakeObject("anchor"));
    anchor.SetLocalPosition(Vector3f(0, 0, 9));
    renderer.SetProbeAnchor(&anchor);
    // The anchor wins although the bounds are finite and lie elsewhere.
    EXPECT_EQ(Vector3f(0, 0, 9), renderer.GetLightProbeInterpolationPosition());
    // The anchor has to go first, because with it set the infinite bounds below would not be
    // looked at.
    renderer.SetProbeAnchor(PPtr<Transform>());
    TransformOf(renderer.GetGameObject()).SetLocalPosition(Vector3f(INFINITY, 0, 0));
    // An infinite position makes the bounds infinite too, and the origin is returned so that
    // callers still get finite numbers.
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetLightProbeInterpolationPosition());
}

// --- The stored form ---

// Values only (kCopyValuesOnly): the owner link stays with each renderer's own game object.
template<bool kSwap> void CopyStoredRenderer(MeshRenderer& from, MeshRenderer& to)
{
    // kSwap selects the byte order and must be the same for writing and reading.
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(from, kCopyValuesOnly);
    // The reader must use up exactly the bytes written, which catches a field that is written but
    // not read, or read with another size.
    EXPECT_EQ(bytes.size(), TransferTest::ReadValue<kSwap>(bytes, to, kCopyValuesOnly));
}

// Sets the values that ExpectStoredRendererRead looks for, so the two functions have to be changed
// together. The static and the dynamic lightmap get different indices and offsets (4 and 9, for
// example), so that mixing up the two slots would show.
void FillStoredRenderer(MeshRenderer& renderer, Transform& root)
{
    renderer.SetEnabled(false);
    renderer.SetShadowCastingMode(kShadowCastingTwoSided);
    renderer.SetReceiveShadows(false);
    renderer.SetLightmapIndexInt(4, kStaticLightmap);
    renderer.SetLightmapIndexInt(9, kDynamicLightmap);
    renderer.SetLightmapST(Vector4f(0.5f, 0.25f, 0.125f, 1), kStaticLightmap);
    renderer.SetLightmapST(Vector4f(2, 3, 4, 5), kDynamicLightmap);
    renderer.SetMaterialCount(2);
    // With two materials this creates the sub-set array {0, 6}, so both the array and its changed
    // entry are stored.
    renderer.SetSubsetIndex(1, 6);
    renderer.SetStaticBatchRoot(&root);
    renderer.SetReflectionProbeUsage(kReflectionProbesSimple);
    renderer.SetProbeAnchor(&root);
    // The stored form holds the layer's ID, not its sorting value, so no sorting layers need to be
    // installed for this test.
    renderer.SetSortingLayerID(3);
    renderer.SetSortingOrder(-12);
}

// Plain values are compared with the numbers from FillStoredRenderer. The source is needed only
// for the two transform references, which must point at the same object in the copy.
void ExpectStoredRendererRead(MeshRenderer& source, MeshRenderer& copy)
{
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_EQ(kShadowCastingTwoSided, copy.GetShadowCastingMode());
    EXPECT_FALSE(copy.GetReceiveShadows());
    EXPECT_EQ(4, copy.GetLightmapIndexInt(kStaticLightmap));
    EXPECT_EQ(9, copy.GetLightmapIndexInt(kDynamicLightmap));
    EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.125f, 1), copy.GetLightmapST(kStaticLightmap));
    EXPECT_EQ(Vector4f(2, 3, 4, 5), copy.GetLightmapST(kDynamicLightmap));
    EXPECT_EQ(2, copy.GetMaterialCount());
    EXPECT_EQ(6, copy.GetSubsetIndex(1));
    EXPECT_EQ(source.GetStaticBatchRoot(), copy.GetStaticBatchRoot());
    EXPECT_EQ(int(kReflectionProbesSimple), copy.GetReflectionProbeUsage());
    EXPECT_EQ(source.GetProbeAnchor(), copy.GetProbeAnchor());
    EXPECT_EQ(3, copy.GetSortingLayerID());
    EXPECT_EQ(-12, copy.GetSortingOrder());
}

TEST_F(RendererBase, TheStoredFormRoundTripsInBothByteOrdersAndKeepsOnlyBlendedProbes)
{
    Transform& root = TransformOf(MakeObject("root"));
    MeshRenderer& source = MakeRenderer("source");
    FillStoredRenderer(source, root);
    MeshRenderer& little = MakeRenderer("little");
    MeshRenderer& big = MakeRenderer("big");
    // One copy is written and read in each byte order, and both must end up with the same values.
    CopyStoredRenderer<false>(source, little);
    CopyStoredRenderer<true>(source, big);
    ExpectStoredRendererRead(source, little);
    ExpectStoredRendererRead(source, big);

    struct Case
    {
        int mode;
        int readBack;
    };
    // The stored form has a single bool for the probes, m_UseLightProbes, so it can tell blending
    // from off and nothing more. The specified mode therefore comes back as off.
    const Case cases[] = {{kLightProbeModeOff, kLightProbeModeOff},
                          {kLightProbeModeBlend, kLightProbeModeBlend},
                          {kLightProbeModeSpecified, kLightProbeModeOff}};
    for (const Case& c : cases)
    {
        source.SetLightProbeModeInternal(c.mode);
        // The same copy is read into again for each mode, so the value checked next replaces the
        // one left by the previous case.
        CopyStoredRenderer<false>(source, little);
        EXPECT_EQ(c.readBack, little.GetLightProbeMode()) << c.mode;
        // Writing is not free of side effects: a source in the specified mode is itself at off
        // once it has been stored.
        EXPECT_EQ(c.readBack, source.GetLightProbeMode()) << "the writer converts its own mode too";
    }
}

// The first half compares the full type tree with a fixed list of names and types; the second half
// uses a tree to read stored bytes back by field name.
TEST_F(RendererBase, TheTypeTreeListsTheFieldsInOrderAndReadsThemBackByName)
{
    Transform& root = TransformOf(MakeObject("root"));
    MeshRenderer& source = MakeRenderer("source");
    FillStoredRenderer(source, root);
    TypeTree tree;
    BuildTypeTree(source, tree);
    EXPECT_STREQ("MeshRenderer", tree.Root().Type());
    struct Field
    {
        const char* name;
        const char* type;
    };
    // This list spells out the stored format. A field that is added, moved or given another type
    // in the renderer's transfer code changes the tree and must be changed here as well.
    const Field expected[] = {{"m_GameObject", "PPtr<GameObject>"},
                              {"m_Enabled", "bool"},
                              {"m_CastShadows", "UInt8"},
                              {"m_ReceiveShadows", "bool"},
                              {"m_LightmapIndex", "UInt16"},
                              {"m_LightmapIndexDynamic", "UInt16"},
                              {"m_LightmapTilingOffset", "Vector4f"},
                              {"m_LightmapTilingOffsetDynamic", "Vector4f"},
                              {"m_Materials", "vector"},
                              {"m_SubsetIndices", "vector"},
                              {"m_StaticBatchRoot", "PPtr<Transform>"},
                              {"m_UseLightProbes", "bool"},
                              {"m_ReflectionProbeUsage", "int"},
                              {"m_ProbeAnchor", "PPtr<Transform>"},
                              {"m_SortingLayerID", "int"},
                              {"m_SortingOrder", "SInt16"},
                              {"m_AdditionalVertexStreams", "PPtr<Mesh>"}};
    size_t index = 0;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next(), ++index)
    {
        // Stops the test before a longer tree could read past the end of the list. A tree with too
        // few fields is caught by the count after the loop.
        ASSERT_LT(index, std::size(expected));
        EXPECT_STREQ(expected[index].name, field.Name());
        EXPECT_STREQ(expected[index].type, field.Type()) << field.Name();
    }
    EXPECT_EQ(std::size(expected), index);

    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(source, kCopyValuesOnly);
    MeshRenderer& copy = MakeRenderer("copy");
    TypeTree valuesTree;
    // The bytes were written with kCopyValuesOnly, so the tree that describes them must be built
    // with the same flag. Fields listed in the tree but absent from the bytes would shift the
    // position of what follows.
    BuildTypeTree(source, valuesTree, kCopyValuesOnly);
    ArrayCacheReader reader(bytes);
    SafeBinaryRead read;
    // The reader is given the tree, the flags and the whole byte range, starting at offset 0 in
    // both calls.
    read.Init(valuesTree.Root(), 0, bytes.size(), kCopyValuesOnly, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    // Each field is looked up in the tree by its name instead of being taken from the next
    // position in the bytes, so this covers another reading path than CopyStoredRenderer.
    copy.VirtualRedirectTransfer(read);
    read.GetCachedReader().EndReading();
    ExpectStoredRendererRead(source, copy);
}
} // namespace
