/*
 * Checks how a rectangle's anchors, size delta, pivot and anchored position combine with the
 * parent's rectangle into a local position and a rectangle, and how changes flow back and are
 * announced. The tests build small hierarchies, set layout values and compare the results with
 * numbers worked out by hand. Messages go to a recorder whose log is static, so tests that read it
 * clear it after their set-up to see just what the step under test sends.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Tests/TransformTestSupport.h"

using TransformTests::Hierarchy;
using TransformTests::MessageRecorder;
using TransformTests::Near;
using TransformTests::Received;

namespace
{
const char* const kDimensionsChange = "OnRectTransformDimensionsChange";

::testing::AssertionResult SameRect(const Rectf& expected, const Rectf& actual)
{
    if (std::fabs(expected.x - actual.x) < 1e-4f && std::fabs(expected.y - actual.y) < 1e-4f &&
        std::fabs(expected.width - actual.width) < 1e-4f && std::fabs(expected.height - actual.height) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.width
                                         << ", " << expected.height << ") got (" << actual.x << ", " << actual.y << ", "
                                         << actual.width << ", " << actual.height << ")";
}

class RectTransformTest : public ::testing::Test
{
protected:
    // Declared before the hierarchy, so it is destroyed after it and still exists while the
    // hierarchy is taken down.
    MessageRecorder recorder;
    Hierarchy h;
};
} // namespace

TEST_F(RectTransformTest, DefaultsUnderAPlainTransform)
{
    Transform& parent = h.Make("parent");
    RectTransform& rect = h.MakeRect("rect", &parent);
    // This move bypasses the layout, so the anchored position stays 0; the layout then sets x and
    // y back to 0 and leaves z at 5.
    rect.SetLocalPositionWithoutNotification(Vector3f(3, 4, 5));
    EXPECT_TRUE(SameRect(Rectf(-50, -50, 100, 100), rect.GetRect()));
    EXPECT_EQ(Vector3f(0, 0, 5), rect.GetLocalPosition());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchoredPosition());
}

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInTheParent)
{
    struct Case
    {
        const char* name;
        Vector2f anchorMin, anchorMax, sizeDelta, pivot, anchoredPosition;
        Rectf inParent;
        Vector2f localPosition;
        Rectf rect;
    };
    // The parent's rectangle is (-100, -50, 200, 100).
    const Case cases[] = {
        {"stretched",
         {0, 0},
         {1, 1},
         {0, 0},
         {0.5f, 0.5f},
         {0, 0},
         {-100, -50, 200, 100},
         {0, 0},
         {-100, -50, 200, 100}},
        {"lower left corner", {0, 0}, {0, 0}, {20, 10}, {0, 0}, {5, 5}, {-95, -45, 20, 10}, {-95, -45}, {0, 0, 20, 10}},
        {"upper right corner",
         {1, 1},
         {1, 1},
         {20, 10},
         {1, 1},
         {0, 0},
         {80, 40, 20, 10},
         {100, 50},
         {-20, -10, 20, 10}},
        {"band with inset",
         {0.25f, 0},
         {0.75f, 1},
         {-10, 0},
         {0.5f, 0},
         {0, 0},
         {-45, -50, 90, 100},
         {0, -50},
         {-45, 0, 90, 100}},
    };
    RectTransform& parent = h.MakeRect("parent");
    parent.SetSizeDelta(Vector2f(200, 100));
    parent.SetPivot(Vector2f(0.5f, 0.5f));
    ASSERT_TRUE(SameRect(Rectf(-100, -50, 200, 100), parent.GetRect()));
    for (const Case& c : cases)
    {
        RectTransform& rect = h.MakeRect(c.name, &parent);
        // Band with inset, across: the anchors span -50 to 50, so the width is 100 - 10 = 90 and
        // the centred pivot puts the left edge at -45. Upward: the anchors span -50 to 50 and the
        // pivot is 0, so the local y is -50 and the rectangle's own y starts at 0.
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetSizeDelta(c.sizeDelta);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.anchoredPosition);
        EXPECT_TRUE(SameRect(c.inParent, rect.GetRectInParentSpace())) << c.name;
        EXPECT_TRUE(Near(Vector3f(c.localPosition.x, c.localPosition.y, 0), rect.GetLocalPosition())) << c.name;
        EXPECT_TRUE(SameRect(c.rect, rect.GetRect())) << c.name;
    }
}

TEST_F(RectTransformTest, SettersIgnoreValuesWithinTheTolerance)
{
    RectTransform& rect = h.MakeRect("rect");
    rect.GetRect();
    MessageRecorder::Clear();
    // Both values differ from the stored ones as floats, but too little to count, so nothing is
    // stored or announced.
    rect.SetSizeDelta(Vector2f(100.00005f, 100));
    rect.SetAnchoredPosition(Vector2f(0.00007f, 0));
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchoredPosition());
    EXPECT_TRUE(MessageRecorder::Log().empty());

    struct Case
    {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: near 0 a gap of 0.00009 counts as a change, while at a
    // million 0.5 does not and 2 does.
    const Case cases[] = {
        {0, 0.00007f, true},     {0, 0.00009f, false},  {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2, false}, {-5, -5.0001f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, RectTransform::ApproximatelyEqual(c.a, c.b)) << c.a << " " << c.b;
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& parent = h.MakeRect("parent");
    RectTransform& rect = h.MakeRect("rect", &parent);
    rect.SetAnchoredPosition(Vector2f(1, 2));
    rect.SetLocalPosition(Vector3f(11, 7, 3));
    EXPECT_TRUE(Near(Vector3f(11, 7, 3), rect.GetLocalPosition()));
    EXPECT_EQ(Vector2f(11, 7), rect.GetAnchoredPosition());

    // The world position setter is an outside move too.
    rect.SetPosition(Vector3f(-4, 0, 3));
    EXPECT_EQ(Vector2f(-4, 0), rect.GetAnchoredPosition());
}

TEST_F(RectTransformTest, StretchingAParentTellsTheChangedRectanglesDeepestFirst)
{
    RectTransform& parent = h.MakeRect("parent");
    RectTransform& stretched = h.MakeRect("stretched", &parent);
    RectTransform& inner = h.MakeRect("inner", &stretched);
    RectTransform& fixed = h.MakeRect("fixed", &parent);
    for (RectTransform* r : {&stretched, &inner})
    {
        r->SetAnchorMin(Vector2f(0, 0));
        r->SetAnchorMax(Vector2f(1, 1));
        r->SetSizeDelta(Vector2f(0, 0));
    }
    fixed.GetRect();
    MessageRecorder::Clear();

    parent.SetSizeDelta(Vector2f(300, 200));
    EXPECT_EQ((std::vector<Received>{{"inner", kDimensionsChange, -1},
                                     {"stretched", kDimensionsChange, -1},
                                     {"parent", kDimensionsChange, -1}}),
              MessageRecorder::Of(kOnRectTransformDimensionsChange));
    EXPECT_TRUE(SameRect(Rectf(-150, -100, 300, 200), inner.GetRect()));
    // Its anchors meet in one point, so the parent's size does not enter and no message is due;
    // the stretched ones take the full 300 by 200.
    EXPECT_TRUE(SameRect(Rectf(-50, -50, 100, 100), fixed.GetRect()));
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangle)
{
    RectTransform& from = h.MakeRect("from");
    RectTransform& to = h.MakeRect("to");
    to.SetSizeDelta(Vector2f(300, 300));
    to.SetLocalPosition(Vector3f(30, 0, 0));
    RectTransform& rect = h.MakeRect("rect", &from);
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));
    rect.SetSizeDelta(Vector2f(0, 0));
    ASSERT_TRUE(SameRect(Rectf(-50, -50, 100, 100), rect.GetRect()));

    ASSERT_TRUE(rect.SetParent(&to, Transform::kKeepWorldPose));
    EXPECT_TRUE(Near(Vector3f::zero, rect.GetPosition()));
    EXPECT_TRUE(SameRect(Rectf(-50, -50, 100, 100), rect.GetRect()));
    // The stretched size is the parent's size plus the size delta: to stay 100 wide under a parent
    // of 300, the delta becomes 100 - 300 = -200.
    EXPECT_EQ(Vector2f(-200, -200), rect.GetSizeDelta());
    EXPECT_TRUE(Near(Vector3f(-30, 0, 0), Vector3f(rect.GetAnchoredPosition().x, rect.GetAnchoredPosition().y, 0)));

    // Without keeping the pose the layout values stay and the rectangle follows the new parent.
    ASSERT_TRUE(rect.SetParent(&from, Transform::kDefaultParentingOptions));
    EXPECT_EQ(Vector2f(-200, -200), rect.GetSizeDelta());
    // 100 - 200 gives a size of -100, and minus pivot times size is then +50: a negative size is
    // kept, not clamped.
    EXPECT_TRUE(SameRect(Rectf(50, 50, -100, -100), rect.GetRect()));
    EXPECT_TRUE(Near(Vector3f(-30, 0, 0), rect.GetLocalPosition()));
}

TEST_F(RectTransformTest, DestroyingTheComponentTellsTheSubtree)
{
    RectTransform& rect = h.MakeRect("rect");
    h.Make("child", &rect);
    MessageRecorder::Clear();
    rect.Deactivate(kDeactivateNormal);
    EXPECT_TRUE(MessageRecorder::Of(kOnRectTransformRemoved).empty());
    rect.Deactivate(kDeactivateDestroyComponent);
    // The removal is told from the top down, the reverse of the dimension message's order, and it
    // reaches the child although that is a plain Transform.
    EXPECT_EQ((std::vector<Received>{{"rect", "OnRectTransformRemoved", -1}, {"child", "OnRectTransformRemoved", -1}}),
              MessageRecorder::Of(kOnRectTransformRemoved));
}

namespace
{
bool FakeSprite(Kavri::Component&, RectTransform::SpriteInfo& info)
{
    info.rectSize = Vector2f(200, 100);
    info.pixelsPerUnit = 100;
    info.boundsCenter = Vector3f(0.5f, 0, 0);
    info.boundsExtent = Vector3f(1, 0.5f, 0);
    return true;
}
} // namespace

TEST_F(RectTransformTest, SmartResetFitsASpriteRenderer)
{
    RectTransform& plain = h.MakeRect("plain");
    plain.SmartReset();
    EXPECT_EQ(Vector2f(100, 100), plain.GetSizeDelta());

    RectTransform& rect = h.MakeRect("sprite");
    Kavri::Component* renderer = static_cast<Kavri::Component*>(Object::Produce(ClassID(SpriteRenderer)));
    Kavri::GameObject::AddComponentInternal(rect.GetGameObject(), *renderer);
    rect.SmartReset();
    // Before the sprite function is set, a sprite renderer gets a size of 1 by 1 instead of the
    // plain 100 by 100.
    EXPECT_EQ(Vector2f(1, 1), rect.GetSizeDelta());

    RectTransform::SetGetSpriteInfoFunction(&FakeSprite);
    rect.SmartReset();
    // The function is set for the class, not for one object, so it is taken out before later
    // tests.
    RectTransform::SetGetSpriteInfoFunction(nullptr);
    // 200 / 100 and 100 / 100 pixels per unit give 2 by 1. The bounds run from 0.5 - 1 = -0.5 to
    // 1.5 across, so the origin lies 0.5 / 2 = 0.25 of the way along; vertically it is in the
    // middle.
    EXPECT_EQ(Vector2f(2, 1), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.25f, 0.5f), rect.GetPivot());

    // Taken off the game object first, so that it does not keep a destroyed component in its list.
    Kavri::GameObject::RemoveComponentFromGameObjectInternal(*renderer);
    DestroySingleObject(renderer);
}
