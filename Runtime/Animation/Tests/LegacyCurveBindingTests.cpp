// Legacy curve binding: the identifier hash and numbering, and binding a small hierarchy's
// transforms and active states with the affected transforms and the change mask.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
LegacyCurveIdentifier Identifier(const char* path, int classID, const char* attribute, int script = 0)
{
    LegacyCurveIdentifier identifier;
    identifier.path = path;
    identifier.classID = classID;
    identifier.attribute = attribute;
    identifier.script = script;
    identifier.hash = HashLegacyCurveIdentifier(path, attribute);
    return identifier;
}

TEST(LegacyCurveIdentifiers, HashAndNumberingFollowFirstAppearance)
{
    // The ELF hash of "a" is 0x61, of "" is 0: 0x61 ^ 0 ^ 4.
    EXPECT_EQ(HashLegacyCurveIdentifier("a", ""), 0x65u);
    // Equal texts cancel; the xor with 4 keeps the result clear of the set's reserved 0 and 1.
    EXPECT_EQ(HashLegacyCurveIdentifier("x", "x"), 4u);
    EXPECT_GE(HashLegacyCurveIdentifier("", "\x04"), 2u);
    LegacyCurveIdentifierSet set;
    std::string sameText = "Arm";
    EXPECT_EQ(set.Add(Identifier("Arm", 4, "m_LocalPosition")), 0);
    EXPECT_EQ(set.Add(Identifier("Leg", 4, "m_LocalPosition")), 1);
    EXPECT_EQ(set.Add(Identifier(sameText.c_str(), 4, "m_LocalPosition")), 0); // compared by text
    EXPECT_EQ(set.Add(Identifier("Arm", 114, "m_LocalPosition")), 2);
    EXPECT_EQ(set.Add(Identifier("Arm", 114, "m_LocalPosition", 7)), 3);
    EXPECT_EQ(set.GetCount(), 4u);
}

class LegacyBinding : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RunStaticInitializers();
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterAnimationClasses();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
    }

    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kDefaultParentingOptions);
        else
            m_Made.push_back(&gameObject);
        return transform;
    }

    std::vector<Kavri::GameObject*> m_Made;
};

TEST_F(LegacyBinding, TransformsAndActiveStatesBindWithTheHighestAnimatedTransforms)
{
    Transform& root = Make("Root");
    Transform& arm = Make("Arm", &root);
    Transform& hand = Make("Hand", &arm);
    Transform& leg = Make("Leg", &root);
    LegacyCurveIdentifierSet set;
    set.Add(Identifier("Arm", 4, "m_LocalRotation"));
    set.Add(Identifier("Arm/Hand", 4, "m_LocalScale"));
    set.Add(Identifier("Leg", 4, "m_LocalPosition.x")); // a float field inside the transform
    set.Add(Identifier("Leg", 1, "m_IsActive"));
    set.Add(Identifier("Tail", 4, "m_LocalPosition")); // no such path
    set.Add(Identifier("", 1, "m_Name"));              // no such property
    std::vector<AnimationBoundCurve> records;
    std::vector<Transform*> affected;
    uint32_t changes = 0;
    BindLegacyCurves(set, root, records, affected, changes);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].bindType, kLegacyBindLocalRotation);
    EXPECT_EQ(records[0].targetObject, &arm);
    EXPECT_EQ(records[1].bindType, kLegacyBindLocalScale);
    EXPECT_EQ(records[1].targetObject, &hand);
    EXPECT_EQ(records[2].bindType, kLegacyBindFloat);
    EXPECT_EQ(records[2].targetObject, &leg);
    EXPECT_EQ(records[3].bindType, kLegacyBindGameObjectActive);
    EXPECT_EQ(records[4].targetObject, nullptr);
    EXPECT_EQ(records[5].bindType, kLegacyBindNone);
    // A float curve on one component of a transform field counts as animating that field.
    EXPECT_EQ(affected, std::vector<Transform*>({&arm, &leg}));
    EXPECT_EQ(changes, uint32_t(kLegacyChangesRotation | kLegacyChangesScale | kLegacyChangesPosition));
    EXPECT_TRUE(SetLegacyBoundFloat(records[2], 2.5f));
    EXPECT_EQ(leg.GetLocalPosition().x, 2.5f);

    EXPECT_TRUE(SetLegacyBoundFloat(records[3], 0.0005f));
    EXPECT_FALSE(leg.GetGameObject().IsSelfActive());
    EXPECT_TRUE(SetLegacyBoundFloat(records[3], -0.002f));
    EXPECT_TRUE(leg.GetGameObject().IsSelfActive());
    EXPECT_FALSE(SetLegacyBoundFloat(records[0], 1.0f));

    // The root animated: it alone is affected.
    set.Add(Identifier("", 4, "m_LocalPosition"));
    BindLegacyCurves(set, root, records, affected, changes);
    EXPECT_EQ(affected, std::vector<Transform*>({&root}));
    EXPECT_EQ(changes, uint32_t(kLegacyChangesRotation | kLegacyChangesScale | kLegacyChangesPosition));
}

// Attributes other than the transform's and the game object's own are dotted paths to fields the
// component of the identifier's class stores in itself: floats and one-byte booleans bind, other
// types, missing parts and missing components do not; a destroyed target is not written.
TEST_F(LegacyBinding, ComponentFieldsBindByTheirStoredPath)
{
    Kavri::GameObject& rig = CreateGameObject("Rig", "Transform", "Animation", nullptr);
    m_Made.push_back(&rig);
    Transform& root = *static_cast<Transform*>(rig.QueryComponentTransform());
    Transform& arm = Make("Arm", &root);
    Animation& animation = *rig.QueryComponent<Animation>();
    animation.SetPlayAutomatically(true);
    struct Case
    {
        const char* path;
        int classID;
        const char* attribute;
        int32_t bindType;
        Object* target;
    };
    const Case cases[] = {
        {"", ClassID(Animation), "m_PlayAutomatically", kLegacyBindBool, &animation},
        {"Arm", ClassID(Transform), "m_LocalScale.z", kLegacyBindFloat, &arm},
        {"", ClassID(Animation), "m_WrapMode", kLegacyBindNone, nullptr},             // an int
        {"", ClassID(Animation), "m_Nothing", kLegacyBindNone, nullptr},              // no such field
        {"Arm", ClassID(Transform), "m_LocalScale.q", kLegacyBindNone, nullptr},      // no such part
        {"Arm", ClassID(Animation), "m_PlayAutomatically", kLegacyBindNone, nullptr}, // no such component
        {"", ClassID(Material), "_Color.r", kLegacyBindNone, nullptr},                // no renderer
        {"", ClassID(MonoBehaviour), "speed", kLegacyBindNone, nullptr},              // no script
    };
    for (const Case& c : cases)
    {
        AnimationBoundCurve record;
        const bool bound = BindLegacyCurve(Identifier(c.path, c.classID, c.attribute), root, record);
        EXPECT_EQ(bound, c.bindType != kLegacyBindNone) << c.path << " " << c.attribute;
        EXPECT_EQ(record.bindType, c.bindType) << c.attribute;
        EXPECT_EQ(record.targetObject, c.target) << c.attribute;
    }

    AnimationBoundCurve flag;
    ASSERT_TRUE(BindLegacyCurve(Identifier("", ClassID(Animation), "m_PlayAutomatically"), root, flag));
    EXPECT_TRUE(SetLegacyBoundFloat(flag, 0.0005f)); // within 0.001 of 0: false
    EXPECT_FALSE(animation.GetPlayAutomatically());
    EXPECT_TRUE(SetLegacyBoundFloat(flag, -0.002f));
    EXPECT_TRUE(animation.GetPlayAutomatically());
    AnimationBoundCurve scale;
    ASSERT_TRUE(BindLegacyCurve(Identifier("Arm", ClassID(Transform), "m_LocalScale.z"), root, scale));
    EXPECT_TRUE(SetLegacyBoundFloat(scale, 3.0f));
    EXPECT_EQ(arm.GetLocalScale().z, 3.0f);

    DestroyObjectHighLevel(&arm.GetGameObject());
    EXPECT_FALSE(SetLegacyBoundFloat(scale, 4.0f));
}
} // namespace
