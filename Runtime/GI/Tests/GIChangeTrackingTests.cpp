// What realtime GI notices of the scene: the light hash (which moves and turns count for which
// kind of light), the light state's keys (two equal lights stay two), the environment hash of each
// ambient mode, the material hash, and the sorted hash sets with their differences.
#include <gtest/gtest.h>

#include <vector>
#include "Runtime/GI/GIHashSets.h"
#include "Runtime/GI/GIChangeHashes.h"
#include "Runtime/GI/GIManagerList.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Builds a hash from its two 64-bit halves. The high half defaults to 0, so H(5) is enough where a
// test needs a handful of distinct keys.
Hash128 H(uint64_t low, uint64_t high = 0) { return Hash128(low, high); }

// The component is dereferenced without a check, so the lamp's object must carry a Transform.
Transform& TransformOf(LightingTests::ScopedLamp& lamp) { return *lamp.gameObject().QueryComponent<Transform>(); }
} // namespace

TEST(GIHashes, ALightsHashFollowsWhatLightsTheSceneForItsType)
{
    GITests::EnsureGIClassesRegistered();
    // A row gives the light type, what is done to the light, and whether its hash must differ
    // afterwards. The moved directional light is the row where the hash has to stay: its position
    // lights nothing differently.
    const struct
    {
        const char* what;
        int type;
        bool move, turn;
        bool changes;
    } cases[] = {
        {"moving a point light", 2, true, false, true},
        {"moving a directional light", 1, true, false, false},
        {"turning a directional light", 1, false, true, true},
        {"moving a spot light", 0, true, false, true},
    };
    for (const auto& c : cases)
    {
        LightingTests::ScopedLamp lamp;
        lamp.light().SetType(c.type);
        // Taken after SetType, so that from here on the transform is the one thing that differs
        // between two hashes of a row.
        const Hash128 before = ComputeLightHash(lamp.light());
        EXPECT_EQ(before, ComputeLightHash(lamp.light())) << c.what << ": the same values give the same hash";
        if (c.move)
            TransformOf(lamp).SetPosition(Vector3f(3, 1, 2));
        if (c.turn)
            TransformOf(lamp).SetRotation(EulerToQuaternion(Vector3f(0.5f, 0, 0)));
        // Compares two truth values. For the moved directional light c.changes is false, so the
        // hashes must be equal; for the other rows they must differ.
        EXPECT_EQ(c.changes, before != ComputeLightHash(lamp.light())) << c.what;
        // Both parts go back, whichever the row changed. This gives the first hash again because a
        // new lamp stands at the origin without rotation, which the test relies on.
        TransformOf(lamp).SetPosition(Vector3f(0, 0, 0));
        TransformOf(lamp).SetRotation(Quaternionf::identity());
        EXPECT_EQ(before, ComputeLightHash(lamp.light())) << c.what << ": back where it was, the same hash";
    }
}

TEST(GIHashes, TwoLightsWithEqualValuesAreTwoLightsOfTheLightState)
{
    GITests::EnsureGIClassesRegistered();
    LightingTests::ScopedLamp a, b;
    // The precondition of the test: with equal light hashes, the instance ID mixed into the key is
    // what can keep the two entries apart. Without it a size of 2 would prove nothing.
    ASSERT_EQ(ComputeLightHash(a.light()), ComputeLightHash(b.light()));
    GILightState state;
    for (const LightingTests::ScopedLamp* lamp : {&a, &b})
        state.Add({ComputeLightStateKey(ComputeLightHash(lamp->light()), lamp->light().GetInstanceID()),
                   lamp->light().GetInstanceID()});
    EXPECT_EQ(2u, state.Size()) << "each light keeps its own key (and its own GUID in the kit)";
}

TEST(GIHashes, TheEnvironmentHashWatchesTheAmbientLightOfEachMode)
{
    GITests::EnsureGIClassesRegistered();
    LightingTests::ScopedObject<RenderSettings> settings;
    RenderSettings& s = *settings;
    s.SetAmbientMode(3);
    s.SetAmbientIntensity(1.0f);
    s.SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
    const Hash128 flat = ComputeAmbientEnvironmentHash(s, false, false);
    EXPECT_TRUE(flat.IsValid());

    // The colour channels decide, not the alpha: 0.7 in alpha does not make a black sky colour
    // count as ambient light.
    s.SetAmbientSkyColor(ColorRGBAf(0, 0, 0, 0.7f));
    EXPECT_FALSE(ComputeAmbientEnvironmentHash(s, false, false).IsValid()) << "a black flat colour, any alpha";
    s.SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
    // The sky colour is back to a visible one, so the intensity alone makes these hashes invalid,
    // in each of the three modes and with both flags set.
    for (const int mode : {0, 1, 3})
    {
        s.SetAmbientMode(mode);
        s.SetAmbientIntensity(0.0f);
        EXPECT_FALSE(ComputeAmbientEnvironmentHash(s, true, true).IsValid()) << "intensity 0, mode " << mode;
        s.SetAmbientIntensity(-1.0f);
        EXPECT_FALSE(ComputeAmbientEnvironmentHash(s, true, true).IsValid()) << "intensity below 0, mode " << mode;
    }
    s.SetAmbientIntensity(1.0f);

    // Mode 1 has gradient colours beside the sky colour. The first flag chooses whether they
    // count: base is hashed without them and full with them, before the ground colour changes.
    s.SetAmbientMode(1);
    const Hash128 base = ComputeAmbientEnvironmentHash(s, false, false);
    const Hash128 full = ComputeAmbientEnvironmentHash(s, true, false);
    s.SetAmbientGroundColor(ColorRGBAf(0.9f, 0.1f, 0.1f, 1));
    EXPECT_EQ(base, ComputeAmbientEnvironmentHash(s, false, false)) << "without the gradient's colours";
    EXPECT_NE(full, ComputeAmbientEnvironmentHash(s, true, false)) << "with them";
    // flat was taken in mode 3 and base in mode 1, with the same sky colour and intensity 1. Their
    // equality shows that the mode number itself is not part of the base hash.
    EXPECT_EQ(flat, base) << "the base watches the sky colour alone, as the flat mode";
}

TEST(GIHashes, AMaterialsHashIgnoresItsTexturesButNotItsValues)
{
    GITests::EnsureGIClassesRegistered();
    EXPECT_FALSE(ComputeMaterialPropertiesHash(nullptr).IsValid());
    LightingTests::ScopedObject<Kavri::Material> material;
    KavriPropertySheet& properties = material->GetSavedProperties();
    properties.GetTexEnv(Tintral::FastPropertyName("_MainTex")).m_Scale = Vector2f(2, 2);
    properties.m_Floats[Tintral::FastPropertyName("_Glossiness")] = 0.5f;
    const Hash128 before = ComputeMaterialPropertiesHash(&*material);

    // The texture reference changes while the scale stays at (2, 2), so the hash taken above must
    // still hold.
    properties.GetTexEnv(Tintral::FastPropertyName("_MainTex")).m_Texture.instanceID = 1234;
    EXPECT_EQ(before, ComputeMaterialPropertiesHash(&*material)) << "another texture, same scales and offsets";
    const struct
    {
        const char* what;
        void (*change)(Kavri::Material&);
    } changes[] = {
        {"a texture's offset",
         [](Kavri::Material& m) {
             m.GetSavedProperties().GetTexEnv(Tintral::FastPropertyName("_MainTex")).m_Offset = Vector2f(0.5f, 0);
         }},
        {"a float",
         [](Kavri::Material& m) { m.GetSavedProperties().m_Floats[Tintral::FastPropertyName("_Glossiness")] = 0.25f; }},
        {"a colour",
         [](Kavri::Material& m) {
             m.GetSavedProperties().m_Colors[Tintral::FastPropertyName("_Color")] = ColorRGBAf(1, 0, 0, 1);
         }},
        {"the GI flags", [](Kavri::Material& m) { m.SetGlobalIlluminationFlags(2); }},
    };
    // Each change goes onto a fresh copy, so changes do not add up and a row cannot pass because
    // of the one before it. The GI flags are copied by their own call, as they are not part of the
    // property sheet.
    for (const auto& c : changes)
    {
        LightingTests::ScopedObject<Kavri::Material> changed;
        changed->GetSavedProperties() = material->GetSavedProperties();
        changed->SetGlobalIlluminationFlags(material->GetGlobalIlluminationFlags());
        // The copy also carries the texture reference 1234, set after the first hash was taken,
        // and must hash alike all the same. Only then does a difference below come from the row's
        // change.
        EXPECT_EQ(before, ComputeMaterialPropertiesHash(&*changed)) << c.what << ": a copy hashes alike";
        c.change(*changed);
        EXPECT_NE(before, ComputeMaterialPropertiesHash(&*changed)) << c.what;
    }
}

TEST(GIHashSets, SetsSortDropDuplicatesAndHashTheirKeys)
{
    SortedHashSet a, b;
    EXPECT_FALSE(a.ContentHash().IsValid()) << "an empty set hashes to zero";
    // a receives 5, 1, 3, 1 and b receives 3, 5, 1. Both must end as 1, 3, 5, and so with the same
    // content hash.
    for (const uint64_t v : {5, 1, 3, 1})
        a.Add(H(v));
    for (const uint64_t v : {3, 5, 1})
        b.Add(H(v));
    EXPECT_EQ((std::vector<Hash128>{H(1), H(3), H(5)}), a.Entries()) << "sorted, the duplicate dropped";
    EXPECT_EQ(a.ContentHash(), b.ContentHash()) << "the order they came in does not count";
    EXPECT_TRUE(a.Erase(H(3)));
    // The key went with the call before, so a second erase reports that it found nothing.
    EXPECT_FALSE(a.Erase(H(3)));
    EXPECT_EQ((std::vector<Hash128>{H(1), H(5)}), a.Entries());
    EXPECT_NE(a.ContentHash(), b.ContentHash());
    // The low half is compared first: (0, 1) and (0, 2) come before (2, 0). Comparing the high
    // half first would put (2, 0) at the front.
    SortedHashSet high;
    high.Add(H(0, 1));
    high.Add(H(2, 0));
    high.Add(H(0, 2));
    EXPECT_EQ((std::vector<Hash128>{H(0, 1), H(0, 2), H(2, 0)}), high.Entries())
        << "by the first eight bytes, then the last";
}

TEST(GIHashSets, TheLightStateDiffListsOnlyRealChanges)
{
    const auto state = [](std::vector<GILightStateEntry> entries) {
        GILightState s;
        for (const GILightStateEntry& e : entries)
            s.Add(e);
        return s;
    };
    // An entry is a key with an instance ID, and the difference goes by key. A light whose key
    // went from 1 to 3 therefore counts as one added and one removed, though its instance ID is
    // still 10.
    const struct
    {
        const char* what;
        std::vector<GILightStateEntry> before, after;
        size_t added, removed;
    } cases[] = {
        {"unchanged", {{H(1), 10}, {H(2), 20}}, {{H(2), 20}, {H(1), 10}}, 0, 0},
        {"same keys, other instance IDs", {{H(1), 10}}, {{H(1), 11}}, 0, 0},
        {"one light came", {{H(1), 10}}, {{H(1), 10}, {H(2), 20}}, 1, 0},
        {"one light went", {{H(1), 10}, {H(2), 20}}, {{H(2), 20}}, 0, 1},
        {"a light changed (its key with it)", {{H(1), 10}}, {{H(3), 10}}, 1, 1},
        {"all gone", {{H(1), 10}, {H(2), 20}}, {}, 0, 2},
    };
    for (const auto& c : cases)
    {
        GILightState before = state(c.before), after = state(c.after);
        const GILightChanges changes = DiffLightStates(before, after);
        EXPECT_EQ(c.added, changes.added.size()) << c.what;
        EXPECT_EQ(c.removed, changes.removed.size()) << c.what;
        // A manager starts with the old state and applies the changes. In the row with other
        // instance IDs there is nothing to apply, so it keeps ID 10 where the new state has 11;
        // the content hashes agree because they cover the keys alone.
        GIRuntimeManagerBase manager;
        for (const GILightStateEntry& e : c.before)
            manager.GetLightState().Add(e);
        manager.OnLightsChanged(changes, int(c.after.size()));
        EXPECT_EQ(after.ContentHash(), manager.GetLightState().ContentHash())
            << c.what << ": applying the changes gives the new state";
    }
}

namespace
{
// A manager whose order is fixed when it is made, so that a test can choose where the list has to
// put it.
class OrderedManager : public GIRuntimeManagerBase
{
public:
    explicit OrderedManager(int order) : m_Order(order) {}
    int GetOrder() const override { return m_Order; }

private:
    int m_Order;
};
} // namespace

TEST(GIManagerList, ManagersAreKeptInTheirOrder)
{
    // Added in the order 9, 1, 5, they must be listed as 1, 5, 9.
    OrderedManager late(9), early(1), middle(5);
    GIManagerList list;
    for (GIRuntimeManagerBase* m :
         {static_cast<GIRuntimeManagerBase*>(&late), static_cast<GIRuntimeManagerBase*>(&early),
          static_cast<GIRuntimeManagerBase*>(&middle)})
        list.Add(m);
    EXPECT_EQ((std::vector<GIRuntimeManagerBase*>{&early, &middle, &late}), list.GetManagers());
    list.Remove(&middle);
    // Removing a manager that is no longer listed must leave the other two in place.
    list.Remove(&middle);
    EXPECT_EQ((std::vector<GIRuntimeManagerBase*>{&early, &late}), list.GetManagers());
}
