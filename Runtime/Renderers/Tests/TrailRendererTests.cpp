// The trail renderer: points recorded by distance and aged out by the game clock, the padded
// world bounds, the ribbon drawn from the object back to the oldest point, and the stored layout.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace RenderersTests;

namespace
{
// The clock is handed over as a plain function pointer, which cannot carry a fixture with it, so
// the time lives at file level. SetUp puts it back to 100 so that no test inherits the time of
// another.
double s_TrailClockNow = 0.0;
double TrailTestClock() { return s_TrailClockNow; }

// A time manager on a clock the test advances: each Frame moves the game clock by the seconds.
class TrailRendering : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        m_SavedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        s_TrailClockNow = 100.0;
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->SetClock(&TrailTestClock);
        m_Time->ResetTime(true);
        m_Time->Update();
        m_Time->Update();
        // The manager is put in the context only after its clock is set and it has been updated,
        // so the trail never reads a half-prepared one.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The former manager goes back before the test's own is destroyed, so the context does not
        // point at a dead object.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_SavedTime);
        DestroySingleObject(m_Time);
        RenderersFixture::TearDown();
    }

    void AdvanceGameTime(double seconds)
    {
        // The clock has to move before Update, because Update is what carries the new time into
        // the game time the trail reads.
        s_TrailClockNow += seconds;
        m_Time->Update();
    }

    TrailRenderer& MakeTrail()
    {
        TrailRenderer& trail = *MakeObject("trail", {ClassID(TrailRenderer)}).QueryComponent<TrailRenderer>();
        trail.AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        return trail;
    }

    TimeManager* m_Time = nullptr;
    Object* m_SavedTime = nullptr;
};

TEST_F(TrailRendering, PointsAreAddedByDistanceAndForgottenByAge)
{
    TrailRenderer& trail = MakeTrail();
    Transform& transform = TransformOf(trail.GetGameObject());
    trail.SetTime(1.0f);
    trail.UpdateRenderer();
    ASSERT_EQ(1u, trail.GetPoints().size()) << "the first update records the start";

    // 0.06 per frame: the squared distance to the newest point must exceed 0.01.
    struct Step
    {
        float x;
        size_t points;
    };
    // Distances are measured from the newest recorded point, not from the last frame. At 0.06 the
    // square is 0.0036, too little; at 0.12 it is 0.0144 and a point is added. 0.18 is again only
    // 0.06 away, 0.24 is 0.12 away from the point at 0.12, and the repeated 0.24 has not moved.
    const Step steps[] = {{0.06f, 1}, {0.12f, 2}, {0.18f, 2}, {0.24f, 3}, {0.24f, 3}};
    for (const Step& step : steps)
    {
        AdvanceGameTime(0.1);
        transform.SetLocalPosition(Vector3f(step.x, 0, 0));
        trail.UpdateRenderer();
        EXPECT_EQ(step.points, trail.GetPoints().size()) << step.x;
    }
    EXPECT_EQ(Vector3f(0.24f, 0, 0), trail.GetPoints().front()) << "newest first";
    EXPECT_EQ(trail.GetPoints().size(), trail.GetPointTimes().size());

    // Recorded at 0.0, 0.2 and 0.4 seconds after the start, the clock now at 0.5; a point goes
    // once the clock is past its time plus the trail's time (steps below the frame's maximum).
    struct Age
    {
        double advance;
        size_t points;
    };
    // With a trail time of 1 second the clock reads 0.8, 1.05, 1.25 and 1.45. The points expire
    // after 1.0, 1.2 and 1.4, so 3, 2, 1 and 0 remain. The object stands still meanwhile, so the
    // emptied list is not filled again.
    const Age ages[] = {{0.3, 3}, {0.25, 2}, {0.2, 1}, {0.2, 0}};
    for (const Age& age : ages)
    {
        AdvanceGameTime(age.advance);
        trail.UpdateRenderer();
        EXPECT_EQ(age.points, trail.GetPoints().size()) << age.advance;
    }
    EXPECT_TRUE(trail.IsInUpdateList()) << "a trail stays in the update list";
}

TEST_F(TrailRendering, TheWorldBoundsArePaddedByHalfTheWiderWidth)
{
    TrailRenderer& trail = MakeTrail();
    TransformOf(trail.GetGameObject()).SetLocalPosition(Vector3f(3, 0, 0));
    // The wider width is 2, so the padding is 1. The point at x = 3 adds the corners (4, 1, 1) and
    // (2, -1, -1) to a box that starts as the origin alone, and the centre on x becomes (0 + 4) /
    // 2 = 2.
    trail.SetWidths(0.5f, 2.0f);
    trail.UpdateRenderer();
    const MinMaxAABB& bounds = trail.GetTrailWorldBounds();
    EXPECT_EQ(Vector3f(0, -1, -1), bounds.GetMin()) << "grown from the starting box at the origin";
    EXPECT_EQ(Vector3f(4, 1, 1), bounds.GetMax());
    AABB world;
    trail.GetWorldAABB(world);
    EXPECT_EQ(Vector3f(2, 0, 0), world.GetCenter());
}

TEST_F(TrailRendering, TheRibbonRunsFromTheObjectToTheOldestPoint)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Render returns without drawing when there is no current camera.
    MakeCurrentCamera();

    TrailRenderer& trail = MakeTrail();
    Transform& transform = TransformOf(trail.GetGameObject());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    trail.UpdateRenderer();
    trail.Render(0, channels);
    EXPECT_TRUE(device.draws.empty()) << "one point draws nothing";

    for (float x : {1.0f, 2.0f})
    {
        AdvanceGameTime(0.1);
        transform.SetLocalPosition(Vector3f(x, 0, 0));
        trail.UpdateRenderer();
    }
    // UpdateRenderer is not called after this move, so only Render can bring the new place into
    // the ribbon.
    transform.SetLocalPosition(Vector3f(2.05f, 0, 0)); // moved less than the minimum distance
    trail.Render(0, channels);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, device.draws[0].range.topology);
    // Three points are recorded, at 0, 1 and 2, and each gives two vertices. The newest is drawn
    // at 2.05 instead of 2, so with the default widths the box ends at 2.05 + 0.5 = 2.55.
    EXPECT_EQ(6u, device.draws[0].range.vertexCount);
    // The drawn points (the object's current place first) give the new bounds, padded by 0.5.
    EXPECT_EQ(Vector3f(-0.5f, -0.5f, -0.5f), trail.GetTrailWorldBounds().GetMin());
    EXPECT_EQ(Vector3f(2.55f, 0.5f, 0.5f), trail.GetTrailWorldBounds().GetMax());
    // Camera and device are global, and the device is a local of this test, so both are unset
    // before it ends.
    GetRenderManager().SetCurrentCamera(nullptr);
    SetGfxDevice(nullptr);
}

TEST_F(TrailRendering, TheStoredLayoutFollowsTheRendererFields)
{
    TrailRenderer& trail = MakeTrail();
    EXPECT_FLOAT_EQ(5.0f, trail.GetTime());
    EXPECT_FLOAT_EQ(0.1f, trail.GetMinVertexDistance());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), trail.GetColors()[4]);
    TypeTree tree;
    BuildTypeTree(trail, tree);
    std::vector<std::string> tail;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        tail.push_back(field.Name());
    ASSERT_GE(tail.size(), 6u);
    // Only the last six names are compared, so the fields of the base renderer can change without
    // touching this test.
    EXPECT_EQ((std::vector<std::string>{"m_Time", "m_StartWidth", "m_EndWidth", "m_Colors", "m_MinVertexDistance",
                                        "m_Autodestruct"}),
              std::vector<std::string>(tail.end() - 6, tail.end()));
    TypeTreeIterator colors = tree.Root().Children();
    while (std::string(colors.Name()) != "m_Colors")
        colors = colors.Next();
    EXPECT_STREQ("Gradient", colors.Type());
    // The colours must appear as five separate fields of the gradient, not as an array.
    int count = 0;
    for (TypeTreeIterator field = colors.Children(); field; field = field.Next(), ++count)
        EXPECT_STREQ("ColorRGBA", field.Type());
    EXPECT_EQ(5, count);
}
} // namespace
