/*
 * Exercises transforms from both sides: the math that turns local position, rotation and scale
 * into world values and back, and the parent, child and sibling links along with the path searches
 * over them. Many expected values are written out by hand or built with the math library, so that
 * a mistake in the transform's own walk up its parents cannot hide in both sides of a comparison.
 * Every test takes its objects from a Hierarchy, which must outlive the references it hands out
 * because its destructor destroys the transforms. Near and SameRotation are used where rounding or
 * a quaternion's sign may differ, and plain equality where a value has to come back unchanged.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include "Runtime/ObjectModel/Tests/TransformTestSupport.h"

using TransformTests::Hierarchy;
using TransformTests::Near;
using TransformTests::SameRotation;

namespace
{
// Normalises the axis first, so callers can pass directions such as (1, 1, 0); an axis of length
// zero has no direction and must not be passed. The angle is converted to radians, so 90 degrees
// becomes about 1.5708.
Quaternionf AboutAxis(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(Normalize(axis), degrees * 0.0174532924f);
}

// Joins the names in child order without a separator, so one string compare checks both membership
// and order. Children a, b and c give "abc", and a parent without children gives an empty string.
std::string ChildNames(const Transform& parent)
{
    std::string names;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
        names += parent.GetChild(i).GetName();
    return names;
}

// The local matrix from its parts, through the math library alone.
Matrix4x4f LocalMatrix(const Transform& t)
{
    Matrix4x4f m;
    // Parents play no part here, so callers must multiply the results themselves, with the
    // ancestor on the left.
    m.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
}
} // namespace

// Checks both the type a transform reports after its setter and the static calculation. The
// tolerance lies between the two near-one cases: being off by 0.00005 still counts as no scale,
// being off by 0.0002 does not. Mirroring depends on the number of negative components, so one or
// three set the flag and two do not. Equal negative components are classed as non-uniform, while
// three zeros are uniform.
TEST(Transform, ScaleTypesOfLocalScales)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    const Case cases[] = {
        {Vector3f(1, 1, 1), kScaleNone},
        {Vector3f(1.00005f, 1, 1), kScaleNone}, // within the tolerance
        {Vector3f(1.0002f, 1, 1), kScaleNonUniform},
        {Vector3f(2, 2, 2), kScaleUniform},
        {Vector3f(-1, -1, -1), kScaleNonUniform | kScaleMirrored},
        {Vector3f(-2, -2, -2), kScaleNonUniform | kScaleMirrored},
        {Vector3f(-1, 1, 1), kScaleNonUniform | kScaleMirrored},
        {Vector3f(-1, -1, 1), kScaleNonUniform}, // two mirrorings cancel
        {Vector3f(0, 1, 1), kScaleNonUniform},
        {Vector3f(0, 0, 0), kScaleUniform},
    };
    Hierarchy h;
    // The same transform goes through all cases, so a flag left over from an earlier scale would
    // show. The mirrored flag of (-1, 1, 1), for example, must be gone again for (-1, -1, 1).
    Transform& t = h.Make("t");
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        EXPECT_EQ(c.type, t.GetInternalTransformType()) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_EQ(c.type, Transform::CalculateScaleType(c.scale));
    }
}

// A non-uniform scale anywhere in the chain wins over a uniform one, and two mirrored links
// cancel. In the first case the parent has three negative components and the child one, four in
// all, so the result is non-uniform without the mirrored flag.
TEST(Transform, CombinedTypesOfAChainUseParityForMirroring)
{
    struct Case
    {
        Vector3f parent;
        Vector3f child;
        int combined;
    };
    const Case cases[] = {
        {Vector3f(-1, -1, -1), Vector3f(-1, 1, 1), kScaleNonUniform}, // mirrorings cancel; uniform cleared
        {Vector3f(2, 2, 2), Vector3f(1, 1, 1), kScaleUniform},
        {Vector3f(1, 2, 1), Vector3f(2, 2, 2), kScaleNonUniform},
        {Vector3f(-1, 1, 1), Vector3f(1, 1, 1), kScaleNonUniform | kScaleMirrored},
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), kScaleNone},
    };
    for (const Case& c : cases)
    {
        Hierarchy h;
        Transform& parent = h.Make("parent");
        Transform& child = h.Make("child", &parent);
        parent.SetLocalScale(c.parent);
        child.SetLocalScale(c.child);
        Matrix4x4f m;
        // The matrix query and the position and rotation query both return the combined flags, and
        // callers may use either, so the two must agree.
        EXPECT_EQ(c.combined, child.CalculateTransformMatrix(m));
        Vector3f p;
        Quaternionf q;
        EXPECT_EQ(c.combined, child.GetPositionAndRotationWithTransformType(p, q));
    }
}

// A chain of three with a different kind of scale at each level: uniform at the root, non-uniform
// and mirrored in the middle, none at the leaf. Because the leaf is turned by -40 degrees below
// the middle's unequal x and y scales, its world matrix is skewed, which a plain position,
// rotation and scale cannot express.
class TransformSpaces : public ::testing::Test
{
protected:
    TransformSpaces() : root(h.Make("root")), middle(h.Make("middle", &root)), leaf(h.Make("leaf", &middle))
    {
        root.SetLocalTRS(Vector3f(1, 2, 3), AboutAxis(Vector3f(0, 1, 0), 30), Vector3f(2, 2, 2));
        middle.SetLocalTRS(Vector3f(-4, 0.5f, 2), AboutAxis(Vector3f(1, 1, 0), 75), Vector3f(1, 3, -0.5f));
        leaf.SetLocalTRS(Vector3f(0.25f, -1, 7), AboutAxis(Vector3f(0, 0, 1), -40), Vector3f(1, 1, 1));
    }

    // Must stay the first member, and the references must stay in the order root, middle, leaf.
    // Members are initialised in declaration order, and each initialiser uses h and the transform
    // before it.
    Hierarchy h;
    Transform& root;
    Transform& middle;
    Transform& leaf;
};

TEST_F(TransformSpaces, WorldQueriesAgreeWithTheProductOfLocalMatrices)
{
    Matrix4x4f rootMiddle, expected;
    // The parent's matrix goes on the left, so a point is taken through the leaf's values first
    // and the root's last.
    MultiplyMatrices4x4(LocalMatrix(root), LocalMatrix(middle), rootMiddle);
    MultiplyMatrices4x4(rootMiddle, LocalMatrix(leaf), expected);

    EXPECT_TRUE(Near(expected, leaf.GetLocalToWorldMatrix()));
    EXPECT_TRUE(Near(expected.GetPosition(), leaf.GetPosition()));
    const Vector3f p(0.5f, -2, 4);
    EXPECT_TRUE(Near(expected.MultiplyPoint3(p), leaf.TransformPoint(p)));
    EXPECT_TRUE(Near(expected.MultiplyVector3(p), leaf.TransformVector(p)));
    // No scale enters the expected rotation, not even the middle's negative z. TransformDirection
    // is held to this rotation alone and keeps the length of its input, whereas TransformVector
    // above includes the scales.
    const Quaternionf rotation = root.GetLocalRotation() * middle.GetLocalRotation() * leaf.GetLocalRotation();
    EXPECT_TRUE(SameRotation(rotation, leaf.GetRotation()));
    EXPECT_TRUE(Near(RotateVectorByQuat(rotation, p), leaf.TransformDirection(p)));

    Vector3f position;
    Quaternionf both;
    leaf.GetPositionAndRotation(position, both);
    EXPECT_TRUE(Near(leaf.GetPosition(), position));
    EXPECT_TRUE(SameRotation(rotation, both));
}

TEST_F(TransformSpaces, AWorldPositionReadAgainFollowsEveryChangeAboveIt)
{
    // The leaf's world position is read (and may be remembered), then something above it or
    // the leaf itself changes in each way local values can change; the position read again must
    // be the one a fresh walk up the parents gives (the one GetPositionAndRotation computes).
    Transform& other = h.Make("other");
    other.SetLocalTRS(Vector3f(10, -3, 1), AboutAxis(Vector3f(1, 0, 0), 20), Vector3f(1, 1, 1));
    const Quaternionf turn = AboutAxis(Vector3f(0, 1, 1), 25);
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    // The changes add up and have to run in this order. The snapping needs the 7.000001 left by
    // the silent setter just before it, and clearing the parent links only reaches the middle
    // because the entry before made it a child of other.
    const Change changes[] = {
        {"root local position", [&] { root.SetLocalPosition(Vector3f(5, 5, 5)); }},
        {"middle local rotation", [&] { middle.SetLocalRotation(turn); }},
        {"root local scale", [&] { root.SetLocalScale(Vector3f(3, 1, 2)); }},
        {"leaf local position", [&] { leaf.SetLocalPosition(Vector3f(1, 1, 1)); }},
        {"root world position", [&] { root.SetPosition(Vector3f(-2, 0, 9)); }},
        // Read once more between them: the snapping moves what the silent setter left.
        {"silent root position", [&] { root.SetLocalPositionWithoutNotification(Vector3f(0, 7.000001f, 0)); }},
        {"snapped values", [&] { root.MakeEditorValuesLookNice(); }},
        {"silent middle rotation",
         [&] { middle.SetLocalRotationWithoutNotification(AboutAxis(Vector3f(1, 0, 0), 5)); }},
        {"silent middle scale", [&] { middle.SetLocalScaleWithoutNotification(Vector3f(2, 2, 2)); }},
        {"silent world pose", [&] { middle.SetPositionAndRotationWithoutNotification(Vector3f(1, 2, 3), turn); }},
        {"silent world rotation and scale",
         [&] { middle.SetWorldRotationAndScaleWithoutNotification(Matrix3x3f::identity); }},
        {"copied values", [&] { root.CopyTRSNoNotification(other); }},
        {"reset", [&] { middle.Reset(); }},
        {"new parent", [&] { middle.SetParent(&other); }},
        {"parent links cleared", [&] { other.ClearChildrenParentPointer(); }},
    };
    for (const Change& change : changes)
    {
        leaf.GetPosition();
        change.apply();
        Vector3f walked;
        Quaternionf rotation;
        leaf.GetPositionAndRotation(walked, rotation);
        // Near would be too coarse here: snapping 7.000001 to 7 moves the root by about 0.000001,
        // far below its tolerance of 0.0001, so a stale position would pass.
        EXPECT_EQ(walked, leaf.GetPosition()) << change.name;
    }
    EXPECT_EQ(nullptr, middle.GetParent());
}

// The round trips rely on every scale in the chain being non-zero. Points and vectors pass through
// the scales twice and get a wider tolerance, while directions are only rotated and keep the
// default one.
TEST_F(TransformSpaces, InverseConversionsUndoTheForwardOnes)
{
    const Vector3f p(3, -1, 0.5f);
    EXPECT_TRUE(Near(p, leaf.InverseTransformPoint(leaf.TransformPoint(p)), 1e-3f));
    EXPECT_TRUE(Near(p, leaf.InverseTransformVector(leaf.TransformVector(p)), 1e-3f));
    EXPECT_TRUE(Near(p, leaf.InverseTransformDirection(leaf.TransformDirection(p))));
    EXPECT_TRUE(Near(leaf.InverseTransformPoint(p), leaf.GetWorldToLocalMatrix().MultiplyPoint3(p), 1e-3f));

    // Only the leaf's axes lose their scale in this matrix. Its position still contains the effect
    // of the parents' scales, which is why it must equal GetPosition. The second matrix has to be
    // the exact counterpart, so the product is the identity.
    Matrix4x4f noScale;
    leaf.GetLocalToWorldMatrixNoScale(noScale);
    EXPECT_TRUE(Near(leaf.GetPosition(), noScale.GetPosition()));
    Matrix4x4f inverseNoScale, product;
    leaf.GetWorldToLocalMatrixNoScale(inverseNoScale);
    MultiplyMatrices4x4(noScale, inverseNoScale, product);
    EXPECT_TRUE(Near(Matrix4x4f::identity, product));
}

// The parents move, turn, scale and mirror, so a setter that stored the world value directly as
// the local one would fail when the value is read back.
TEST_F(TransformSpaces, WorldSettersStoreTheLocalValuesThatGiveThem)
{
    const Vector3f target(10, -3, 2);
    const Quaternionf rotation = AboutAxis(Vector3f(1, 0, 1), 50);
    leaf.SetPosition(target);
    EXPECT_TRUE(Near(target, leaf.GetPosition(), 1e-3f));
    leaf.SetRotationSafe(rotation);
    EXPECT_TRUE(SameRotation(rotation, leaf.GetRotation()));
    leaf.SetPositionAndRotation(Vector3f::zero, Quaternionf::identity());
    EXPECT_TRUE(Near(Vector3f::zero, leaf.GetPosition(), 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), leaf.GetRotation()));

    // The local point offset lands on the world point.
    const Vector3f offset(1, 2, 3);
    leaf.SetPositionWithLocalOffset(target, offset);
    EXPECT_TRUE(Near(target, leaf.TransformPoint(offset), 1e-3f));
}

TEST_F(TransformSpaces, WorldRotationAndScaleRoundTrip)
{
    // Without skew the lossy world scale is the product of the scales.
    Hierarchy plain;
    Transform& a = plain.Make("a");
    Transform& b = plain.Make("b", &a);
    a.SetLocalScale(Vector3f(2, 3, 4));
    b.SetLocalScale(Vector3f(0.5f, 2, -1));
    EXPECT_TRUE(Near(Vector3f(1, 6, -4), b.GetWorldScaleLossy()));

    // Setting the world matrix of the leaf back gives the same local scale.
    const Vector3f before = leaf.GetLocalScale();
    const Matrix3x3f world = leaf.GetWorldRotationAndScale();
    // Overwrites the scale with a wrong value first, so that a setter doing nothing could not
    // pass.
    leaf.SetLocalScale(Vector3f(5, 5, 5));
    leaf.SetWorldRotationAndScale(world);
    EXPECT_TRUE(Near(before, leaf.GetLocalScale(), 1e-3f));
}

// A zero scale has no inverse. Dividing 5 by the parent's x scale of 0 would give infinity, which
// would then spread through later math, so x has to come back as exactly 0 for points and at least
// finite for vectors.
TEST(Transform, ZeroScaleMapsEveryPointToTheLocalOrigin)
{
    Hierarchy h;
    Transform& parent = h.Make("parent");
    Transform& child = h.Make("child", &parent);
    parent.SetLocalScale(Vector3f(0, 1, 1));
    for (const Vector3f& p : {Vector3f(5, 1, 2), Vector3f(-3, 0, 0), Vector3f(1e6f, 2, 3)})
    {
        EXPECT_EQ(0.0f, child.InverseTransformPoint(p).x);
        EXPECT_TRUE(std::isfinite(child.InverseTransformVector(p).x));
    }
}

TEST(Transform, LongChainsMatchTheProductOfTheirLocalMatrices)
{
    Hierarchy h;
    Transform& leaf = h.MakeChain(40);
    // Counts from the leaf upwards, giving each level its own values: the leaf turns by 3 degrees
    // at x = 0, the root by 42 degrees at x = 3.9.
    int i = 0;
    for (Transform* t = &leaf; t != nullptr; t = t->GetParent(), ++i)
        t->SetLocalTRS(Vector3f(0.1f * i, 1, 0), AboutAxis(Vector3f(0, 0, 1), 3.0f + i), Vector3f(1.01f, 1, 0.99f));

    Matrix4x4f expected;
    for (Transform* t = &leaf; t != nullptr; t = t->GetParent())
    {
        Matrix4x4f product;
        // The loop climbs towards the root, so each new matrix belongs on the left of the product
        // gathered so far.
        MultiplyMatrices4x4(LocalMatrix(*t), expected, product);
        expected = product;
    }
    EXPECT_TRUE(Near(expected, leaf.GetLocalToWorldMatrix(), 1e-3f));
    // Depth counts the ancestors, so the last of 40 transforms is at 39 and the root at 0.
    EXPECT_EQ(39, GetTransformDepth(leaf));

    // Every ancestor's cache became valid on the way; a change near the top reaches the leaf.
    Transform& root = leaf.GetRoot();
    root.SetLocalPosition(Vector3f(100, 0, 0));
    EXPECT_TRUE(Near(leaf.GetPosition(), leaf.GetLocalToWorldMatrix().GetPosition(), 1e-3f));
}

TEST(Transform, LocalSettersCompareAndKeepWhatTheyAreGiven)
{
    Hierarchy h;
    Transform& t = h.Make("t");
    // Length 2 on purpose. The plain setter stores it as given, the safe one scales it to length
    // 1, and an all-zero quaternion, which cannot be normalised, becomes the identity.
    const Quaternionf unnormalized(0, 0, 2, 0);
    t.SetLocalRotation(unnormalized);
    EXPECT_EQ(unnormalized, t.GetLocalRotation());
    t.SetLocalRotationSafe(unnormalized);
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), t.GetLocalRotation());
    t.SetLocalRotationSafe(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity(), t.GetLocalRotation());

    t.SetLocalEulerAngles(Vector3f(10, 20, 30));
    EXPECT_TRUE(Near(Vector3f(10, 20, 30), t.GetLocalEulerAngles(), 1e-2f));
    // Angles are derived from the stored quaternion, not remembered, so -90 comes back as the
    // equivalent 270.
    t.SetLocalEulerAngles(Vector3f(-90, 0, 0));
    EXPECT_TRUE(Near(Vector3f(270, 0, 0), t.GetLocalEulerAngles(), 1e-2f));

    // Setting all three at once normalises the rotation, from w = 2 to the identity, and must
    // refresh the scale type as the single setter does.
    t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 2), Vector3f(2, 2, 2));
    EXPECT_EQ(Quaternionf::identity(), t.GetLocalRotation());
    EXPECT_EQ(kScaleUniform, t.GetInternalTransformType());
}

TEST(Transform, RotateOperationsTurnAboutLocalAndWorldAxes)
{
    Hierarchy h;
    Transform& parent = h.Make("parent");
    Transform& t = h.Make("t", &parent);
    // The turned parent makes local and world axes differ; without it, mixing up the two kinds of
    // rotation would go unnoticed.
    parent.SetLocalRotation(AboutAxis(Vector3f(0, 1, 0), 90));
    const float quarter = 1.57079637f;

    t.RotateAroundLocal(Vector3f(0, 0, 1), quarter);
    EXPECT_TRUE(SameRotation(AboutAxis(Vector3f(0, 0, 1), 90), t.GetLocalRotation()));

    // A world axis: after the turn the transform's x axis points along world -y.
    t.SetLocalRotation(Quaternionf::identity());
    // A world turn is multiplied on the left of the old world rotation, which is just the parent's
    // because the local rotation was reset.
    t.RotateAround(Vector3f(1, 0, 0), quarter);
    EXPECT_TRUE(SameRotation(AboutAxis(Vector3f(1, 0, 0), 90) * parent.GetLocalRotation(), t.GetRotation()));

    // The safe forms normalise the axis and ignore a degenerate one.
    t.SetLocalRotation(Quaternionf::identity());
    t.RotateAroundLocalSafe(Vector3f(0, 0, 10), quarter);
    EXPECT_TRUE(SameRotation(AboutAxis(Vector3f(0, 0, 1), 90), t.GetLocalRotation()));
    // Exact equality is wanted below: an axis as short as 0.001, or zero, must leave the stored
    // rotation untouched rather than nearly the same.
    const Quaternionf kept = t.GetLocalRotation();
    t.RotateAroundLocalSafe(Vector3f(0, 0, 0.001f), quarter);
    t.RotateAroundSafe(Vector3f::zero, quarter);
    EXPECT_EQ(kept, t.GetLocalRotation());
}

TEST(TransformHierarchy, ReparentingKeepsOrMovesTheWorldPose)
{
    Hierarchy h;
    Transform& parent = h.Make("parent");
    Transform& kept = h.Make("kept");
    Transform& moved = h.Make("moved");
    // The scale is uniform, so a child's world pose can be kept exactly by local values. A
    // non-uniform scale combined with the rotations could need skew.
    parent.SetLocalTRS(Vector3f(5, 0, 0), AboutAxis(Vector3f(0, 1, 0), 45), Vector3f(2, 2, 2));
    for (Transform* t : {&kept, &moved})
        t->SetLocalTRS(Vector3f(1, 2, 3), AboutAxis(Vector3f(1, 0, 0), 20), Vector3f::one);
    const Quaternionf worldRotation = kept.GetRotation();

    ASSERT_TRUE(kept.SetParent(&parent, Transform::kKeepWorldPose));
    EXPECT_EQ(&parent, kept.GetParent());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), kept.GetPosition(), 1e-3f));
    EXPECT_TRUE(SameRotation(worldRotation, kept.GetRotation()));
    // The world scale stays 1 below a parent scaled by 2, so the local scale becomes 1 / 2 = 0.5.
    EXPECT_TRUE(Near(Vector3f(0.5f, 0.5f, 0.5f), kept.GetLocalScale(), 1e-4f));
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), kept.GetLocalToWorldMatrix().GetPosition(), 1e-3f));

    // The default options keep the local values instead, so the same numbers are now read in the
    // parent's space and the world position changes.
    ASSERT_TRUE(moved.SetParent(&parent, Transform::kDefaultParentingOptions));
    EXPECT_EQ(Vector3f(1, 2, 3), moved.GetLocalPosition());
    EXPECT_EQ(Vector3f::one, moved.GetLocalScale());
    EXPECT_TRUE(Near(parent.TransformPoint(Vector3f(1, 2, 3)), moved.GetPosition(), 1e-3f));

    // Back to the root keeps the world pose again; the old father forgets the child.
    ASSERT_TRUE(kept.SetParent(nullptr, Transform::kKeepWorldPose));
    EXPECT_EQ(nullptr, kept.GetParent());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), kept.GetLocalPosition(), 1e-3f));
    EXPECT_EQ("moved", ChildNames(parent));

    // With kNoNotifications the world pose is not restored even when asked.
    ASSERT_TRUE(
        kept.SetParent(&parent, Transform::SetParentOption(Transform::kKeepWorldPose | Transform::kNoNotifications)));
    // Keeping the world pose would have needed different numbers, since the parent sits at (5, 0,
    // 0) with scale 2. Unchanged local values show that only the link was made.
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), kept.GetLocalPosition(), 1e-3f));
}

TEST(TransformHierarchy, ReparentingIsRefusedWhereItWouldBreakTheHierarchy)
{
    Hierarchy h;
    Transform& root = h.Make("root");
    Transform& child = h.Make("child", &root);
    Transform& grandchild = h.Make("grandchild", &child);
    Transform& other = h.Make("other");

    // Either link would close a loop, and a walk up the parents would then never reach a root.
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(nullptr, root.GetParent());
    EXPECT_TRUE(child.SetParent(&root)); // unchanged: true at once
    // Setting the same parent again must not enter the child a second time.
    EXPECT_EQ("child", ChildNames(root));

    // An object marked for destruction can neither get a new parent nor take children. A refusal
    // also has to leave the old links on both sides as they were, which the last two checks
    // confirm.
    other.GetGameObject().WillDestroyGameObject();
    EXPECT_FALSE(other.SetParent(&root));
    EXPECT_FALSE(grandchild.SetParent(&other));
    EXPECT_EQ(&child, grandchild.GetParent());
    EXPECT_EQ("grandchild", ChildNames(child));
}

TEST(TransformHierarchy, SiblingOrder)
{
    Hierarchy h;
    Transform& parent = h.Make("parent");
    Transform& a = h.Make("a", &parent);
    Transform& b = h.Make("b", &parent);
    Transform& c = h.Make("c", &parent);
    EXPECT_EQ("abc", ChildNames(parent));
    EXPECT_EQ(2, c.GetOrder());
    EXPECT_EQ(&b, c.FindPreviousSibling());
    EXPECT_EQ(nullptr, a.FindPreviousSibling());
    EXPECT_EQ(0, parent.GetOrder());

    struct Step
    {
        Transform* t;
        int index;
        const char* order;
    };
    // Each step starts from the order the previous one left. The index is the place in the
    // finished list: in the last step a is taken out of "bca", leaving "bc", and put in at 1,
    // giving "bac".
    const Step steps[] = {
        {&a, -1, "bca"},                 // negative indices count as very large: last
        {&b, 5, "cab"},                  // beyond the end: last
        {&b, 0, "bca"},  {&c, 1, "bca"}, // already there
        {&a, 1, "bac"},
    };
    for (const Step& s : steps)
    {
        s.t->SetSiblingIndex(s.index);
        EXPECT_EQ(s.order, ChildNames(parent)) << s.t->GetName() << " to " << s.index;
    }
    c.SetAsFirstSibling();
    EXPECT_EQ("cba", ChildNames(parent));
    c.SetAsLastSibling();
    EXPECT_EQ("bac", ChildNames(parent));

    // Puts the transform directly behind the given sibling, with null meaning the front. From
    // "bac", b behind c gives "acb".
    b.MoveAfter(&c);
    EXPECT_EQ("acb", ChildNames(parent));
    b.MoveAfter(nullptr);
    EXPECT_EQ("bac", ChildNames(parent));
    c.MoveAfter(&a); // after its own predecessor: unchanged
    EXPECT_EQ("bac", ChildNames(parent));
    a.MoveAfter(&a);
    EXPECT_EQ("bac", ChildNames(parent));
    // A transform that is not among the children yields end(), so callers must compare before
    // using the result.
    EXPECT_EQ(parent.end(), parent.Find(&parent));
    EXPECT_EQ(parent.begin() + 1, parent.Find(&a));
}

// The link between parent and child is stored on both sides, and these calls each cut one side.
// RemoveFromParent takes the child out of the list but leaves its parent pointer, while
// ClearChildrenParentPointer resets the pointers and leaves the list, so a caller needs both for a
// complete separation.
TEST(TransformHierarchy, UnlinkingForDestruction)
{
    Hierarchy h;
    Transform& parent = h.Make("parent");
    Transform& a = h.Make("a", &parent);
    Transform& b = h.Make("b", &parent);
    Transform& c = h.Make("c", &parent);

    c.RemoveFromParent(false); // the last element
    EXPECT_EQ("ab", ChildNames(parent));
    EXPECT_EQ(&parent, c.GetParent()); // the father link stays for the destroyer
    a.RemoveFromParent(true);
    EXPECT_EQ("b", ChildNames(parent));

    parent.ClearChild(&a); // not present: nothing
    parent.ClearChildrenParentPointer();
    EXPECT_EQ(nullptr, b.GetParent());
    EXPECT_EQ("b", ChildNames(parent));
    parent.ClearChild(&b);
    EXPECT_EQ(0, parent.GetChildrenCount());
}

TEST(TransformHierarchy, NamesAndPaths)
{
    Hierarchy h;
    Transform& root = h.Make("Root");
    // Two siblings share a name and only the second has a child, so a search that settled for the
    // first match would miss "A/B".
    Transform& first = h.Make("A", &root);
    Transform& second = h.Make("A", &root);
    Transform& b = h.Make("B", &second);
    Transform& sibling = h.Make("Sibling", &root);

    EXPECT_EQ("Root/A/B", std::string(CalculateTransformPath(b, nullptr).c_str()));
    // The given ancestor is left out of the path, so the result can be searched for from that
    // ancestor again. With null the path starts at the root's own name.
    EXPECT_EQ("A/B", std::string(CalculateTransformPath(b, &root).c_str()));
    EXPECT_EQ("", std::string(CalculateTransformPath(root, &root).c_str()));

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* found;
    };
    // Names must match a whole segment, so "AB" finds nothing. Two dots step to the parent, and
    // from a root they lead nowhere, whatever follows.
    const Case cases[] = {
        {&root, "", &root},
        {&root, "A", &first},
        {&root, "A/B", &b}, // the first A has no B: the second is searched
        {&root, "A/C", nullptr},
        {&root, "AB", nullptr},
        {&first, "../Sibling", &sibling},
        {&first, "..", &root},
        {&root, "..", nullptr},
        {&root, "../x", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindRelativeTransformWithPath(*c.from, c.path, false)) << c.path;

    EXPECT_EQ(&b, FindTransformInHierarchy(root, "B"));
    EXPECT_EQ(&first, FindTransformInHierarchy(root, "A"));
    EXPECT_EQ(nullptr, FindTransformInHierarchy(first, "B"));

    KavriStr path;
    // The first component gets no slash in front because the path is still empty.
    AppendPathComponent(path, "x");
    AppendPathComponent(path, "y");
    EXPECT_EQ("x/y", std::string(path.c_str()));
}

TEST(TransformHierarchy, PathSearchesStopAtTheNestingLimit)
{
    Hierarchy h;
    Transform& root = h.Make("root");
    // The chain has 2001 levels below the root, so the longer path does name an existing
    // transform. Its search fails because of the limit and not because the hierarchy ends.
    Transform& leaf = h.MakeChain(2001, "n", &root);
    std::string path = "n";
    // Starts at 1 because the path already holds one segment, which makes 2000 after the loop.
    for (int i = 1; i < 2000; ++i)
        path += "/n";
    EXPECT_NE(nullptr, FindRelativeTransformWithPath(root, path.c_str(), false));
    path += "/n"; // 2001 segments: one nesting level too many
    EXPECT_EQ(2001, GetTransformDepth(leaf));
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, path.c_str(), false));
}

TEST(Transform, EditorValuesSnapOntoNearbyIntegers)
{
    struct Case
    {
        float in;
        float out;
    };
    // The snapping distance lies between the cases: 1.000001 moves to 1, but 1.0001 stays. The
    // last value is 2 to the power of 25, where every float is already an integer, so it must pass
    // through unchanged.
    const Case cases[] = {
        {1.000001f, 1.0f}, {-2.999999f, -3.0f},        {0.5f, 0.5f}, {1.0001f, 1.0001f}, {1e-8f, 0.0f},
        {-1e-8f, 0.0f},    {33554432.0f, 33554432.0f},
    };
    Hierarchy h;
    Transform& t = h.Make("t");
    for (const Case& c : cases)
    {
        t.SetLocalPosition(Vector3f(c.in, 0, 0));
        t.SetLocalScale(Vector3f(1, c.in, 1));
        t.MakeEditorValuesLookNice();
        EXPECT_EQ(c.out, t.GetLocalPosition().x) << c.in;
        EXPECT_EQ(c.out, t.GetLocalScale().y) << c.in;
    }
}

TEST(TransformHierarchy, RootedPathsSearchTheActiveGameObjects)
{
    Hierarchy h;
    Transform& holder = h.Make("Holder");
    Transform& nestedRoot = h.Make("Root", &holder); // named Root, but not a root
    Transform& nestedChild = h.Make("Child", &nestedRoot);
    Transform& root = h.Make("Root");
    Transform& child = h.Make("Child", &root);
    Transform& x = h.Make("X", &root);
    Transform& xChild = h.Make("Child", &x);
    h.Make("Lonely"); // never activated
    // Active in this order, so the nested Root comes first in the list.
    for (Transform* t : {&holder, &nestedRoot, &nestedChild, &root, &child, &x, &xChild})
    {
        // Setting the bit comes first, then the node update enters the object in the list that
        // rooted searches walk. The order of these calls decides which of two equal names is
        // found.
        t->GetGameObject().SetActiveBitInternal(true);
        t->GetGameObject().UpdateActiveGONode();
    }

    struct Case
    {
        const char* path;
        Transform* found;
    };
    const Case cases[] = {
        {"/Root/Child", &child},      // the nested Root has a father
        {"Root/Child", &nestedChild}, // without the slash it is accepted
        {"/Root", &root},
        {"/RootX/Child", nullptr}, // the whole first segment must be the name
        {"/Root/X/Child", &xChild},
        {"/Lonely", nullptr},
        {"/", nullptr},
        {"", nullptr},
        {"/Nothing", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindTransformByRootedPath(c.path)) << c.path;
    // A leading slash makes the search ignore its starting point: x has a Child of its own, yet
    // the one below the root is returned.
    EXPECT_EQ(&child, FindRelativeTransformWithPath(x, "/Root/Child", false));

    // Tagged game objects are tried before untagged ones, whatever their activation order.
    Transform& tagged = h.Make("Root");
    tagged.GetGameObject().SetActiveBitInternal(true);
    tagged.GetGameObject().SetTag(5);
    EXPECT_EQ(&tagged, FindTransformByRootedPath("/Root"));
    // The tagged Root is tried first but has no Child, so the search goes on to the next match
    // instead of giving up.
    EXPECT_EQ(&nestedChild, FindTransformByRootedPath("Root/Child"));
}
