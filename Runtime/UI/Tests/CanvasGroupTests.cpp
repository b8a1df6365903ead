// Canvas groups: the alpha product from a renderer up to its canvas (disabled groups, groups
// that ignore their parents, the group on the canvas itself), announcements only on changes,
// and the clamp of a loaded alpha.
#include <cmath>
#include "Runtime/UI/Tests/UITestSupport.h"

using namespace UITests;

namespace
{
// Builds small hierarchies of canvas groups and reads the resulting alpha at three points: from
// ComputeGroupAlpha called directly, from the canvas's own alpha, and from the element a renderer
// fills when it is synced. The tests that read elements play the gathering by hand: clear the
// batch data, add the renderer to the canvas, then sync it, so that elements[0] belongs to that
// renderer. The last test needs no canvas and drives one group through its setter and
// CheckConsistency.
class CanvasGroupTest : public UIFixture
{
};
} // namespace

TEST_F(CanvasGroupTest, GroupAlphaIsTheProductOfTheEnabledGroupsUpToTheStop)
{
    struct Group
    {
        float alpha;
        bool enabled;
        bool ignoreParents;
    };
    struct Case
    {
        const char* name;
        Group outer, inner; // on the parent and on the element
        float expected;     // from the element up to the top, applied to 0.8
    };
    // The start is multiplied in only when the walk reaches the top: both groups counting gives
    // 0.8 * 0.5 * 0.5 = 0.2. An enabled group that ignores its parents ends the walk and drops the
    // start, so the last two rows give 0.5 and 0.5 * 0.5 = 0.25 instead of 0.4 and 0.2. A disabled
    // group neither multiplies nor stops, whatever its flag says.
    const Case cases[] = {
        {"both count", {0.5f, true, false}, {0.5f, true, false}, 0.8f * 0.25f},
        {"disabled inner", {0.5f, true, false}, {0.25f, false, false}, 0.8f * 0.5f},
        {"disabled inner that ignores parents does not stop", {0.5f, true, false}, {0.25f, false, true}, 0.4f},
        {"inner ignores parents: its alpha alone, without the start", {0.5f, true, false}, {0.5f, true, true}, 0.5f},
        {"outer ignores parents: both, without the start", {0.5f, true, true}, {0.5f, true, false}, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kavri::GameObject& outer = Make("outer");
        Kavri::GameObject& inner = Make("inner", &outer);
        for (auto [gameObject, group] : {std::pair{&outer, c.outer}, std::pair{&inner, c.inner}})
        {
            CanvasGroup& component = Add<CanvasGroup>(*gameObject);
            component.SetAlpha(group.alpha);
            component.SetIgnoreParentGroups(group.ignoreParents);
            component.SetEnabled(group.enabled);
        }
        // A null stop lets the walk run past the outer object to the top of the hierarchy.
        EXPECT_FLOAT_EQ(c.expected, ComputeGroupAlpha(inner.QueryComponent<Transform>(), nullptr, 0.8f));
        // Stopping at the element itself: no group counts.
        EXPECT_FLOAT_EQ(0.8f,
                        ComputeGroupAlpha(inner.QueryComponent<Transform>(), inner.QueryComponent<Transform>(), 0.8f));
    }
}

// Both groups hold 0.5, so a walk that wrongly included the canvas's group would leave 0.25 in the
// element instead of 0.5.
TEST_F(CanvasGroupTest, TheGroupOnTheCanvasCountsForTheCanvasNotForItsRenderers)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Add<CanvasGroup>(canvas.GetGameObject()).SetAlpha(0.5f);
    Kavri::GameObject& element = Make("element", &canvas.GetGameObject());
    Add<CanvasGroup>(element).SetAlpha(0.5f);
    CanvasRenderer& renderer = Add<CanvasRenderer>(element);

    EXPECT_FLOAT_EQ(0.5f, canvas.GetCanvasAlpha());
    canvas.GetBatchData().Clear();
    renderer.AddToCanvas(canvas, 1);
    renderer.SyncDirtyData();
    EXPECT_FLOAT_EQ(0.5f, canvas.GetBatchData().elements[0].groupAlpha);
}

TEST_F(CanvasGroupTest, ChangesAreAnnouncedToTheRenderersBelowOnlyWhenAValueChanges)
{
    Canvas& canvas = MakeCanvas("canvas", Canvas::kScreenSpaceOverlay);
    Kavri::GameObject& panel = Make("panel", &canvas.GetGameObject());
    CanvasGroup& group = Add<CanvasGroup>(panel);
    CanvasRenderer& renderer = Add<CanvasRenderer>(Make("image", &panel));

    using Setter = void (*)(CanvasGroup&);
    // Each setter has to move its property away from the value it holds, or the first call would
    // announce nothing. The same group is used throughout, so earlier changes stay in force in
    // later rounds.
    const std::pair<const char*, Setter> setters[] = {
        {"alpha", [](CanvasGroup& g) { g.SetAlpha(0.3f); }},
        {"interactable", [](CanvasGroup& g) { g.SetInteractable(false); }},
        {"blocks raycasts", [](CanvasGroup& g) { g.SetBlocksRaycasts(false); }},
        {"ignore parent groups", [](CanvasGroup& g) { g.SetIgnoreParentGroups(true); }},
    };
    for (const auto& [name, set] : setters)
    {
        SCOPED_TRACE(name);
        renderer.SyncDirtyData();
        // Empties the manager's list for this canvas, so that the HasDirtyRenderers check below
        // can only be met by the setter.
        GetCanvasManager()->UpdateDirtyRenderers(&canvas);
        canvas.GetBatchData().Clear();
        renderer.AddToCanvas(canvas, 1);
        renderer.SyncDirtyData();
        ASSERT_EQ(0, renderer.GetDirtyBits());
        set(group);
        EXPECT_EQ(CanvasRenderer::kDirtyGroupAlpha, renderer.GetDirtyBits());
        EXPECT_TRUE(GetCanvasManager()->HasDirtyRenderers(&canvas));
        // Takes the bits away again; without this the repeated call could not be told from the
        // first one.
        renderer.SyncDirtyData();
        set(group); // the same value again
        EXPECT_EQ(0, renderer.GetDirtyBits());
    }
    // Only the first round touched the alpha, so the elements rebuilt in the later rounds must
    // still carry 0.3.
    EXPECT_FLOAT_EQ(0.3f, canvas.GetBatchData().elements[0].groupAlpha);
}

TEST_F(CanvasGroupTest, LoadedAlphaIsClampedAndSettersDoNotClamp)
{
    CanvasGroup& group = Add<CanvasGroup>(Make("group"));
    // Values outside 0..1 go to the nearer end, so 1.5 becomes 1 and minus infinity becomes 0; NaN
    // ends up as 1, which leaves the group visible.
    const std::pair<float, float> cases[] = {{1.5f, 1}, {-0.5f, 0}, {0.25f, 0.25f}, {NAN, 1}, {-INFINITY, 0}};
    for (const auto& [given, loaded] : cases)
    {
        group.SetAlpha(given);
        // NaN equals nothing, itself included, so the comparison would fail even when the setter
        // stored it unchanged.
        if (!std::isnan(given))
            EXPECT_FLOAT_EQ(given, group.GetAlpha());
        group.CheckConsistency();
        EXPECT_FLOAT_EQ(loaded, group.GetAlpha());
    }
}
