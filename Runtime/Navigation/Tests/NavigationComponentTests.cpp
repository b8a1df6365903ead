// The agent, obstacle and off-mesh link components on game objects: settings kept in range and
// handed to the crowd, an agent walking to its destination and writing its transform, operations
// refused outside the crowd, obstacles deciding whether they move, links making their connection,
// and their stored forms.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "External/NavigationKit/NavGeometry.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "External/NavigationKit/ObstacleShape.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Support/LogCapture.h"

using namespace NavTest;
using KavriTestSupport::LogCapture;

namespace
{
// Headings and Euler angles are in radians in these tests, while SetAngularSpeed takes degrees per
// second.
constexpr float kPiF = 3.14159265f;

// The difference of two angles in (-pi, pi].
float AngleOff(float angle, float expected) { return std::remainder(angle - expected, 2 * kPiF); }

// Two tiles side by side (x 0 to 20, z 0 to 10), loaded while the world plays.
class NavigationComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        // IsWorldPlaying is a global, so its value is saved here and given back in TearDown, which
        // also runs when the assertion below fails.
        m_WasPlaying = Kavri::IsWorldPlaying;
        Kavri::IsWorldPlaying = true;
        ASSERT_NE(Manager().LoadData(*m_Data), 0);
    }
    void TearDown() override
    {
        // The objects go before the mesh, so components are destroyed while the manager still has
        // the mesh and crowd they joined.
        for (Kavri::GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        Manager().CleanupNavMesh();
        Kavri::IsWorldPlaying = m_WasPlaying;
    }
    static NavMeshManager& Manager() { return *GetNavMeshManager(); }

    // Makes a game object with a Transform and one component, and keeps it for TearDown to
    // destroy. component must name the class T, because the result of QueryComponent is
    // dereferenced unchecked. The position is set after the object is made, so it is not there yet
    // when the component is created.
    template<class T> T& Make(const char* component, const Vector3f& position)
    {
        Kavri::GameObject& object = CreateGameObject("navigation test", "Transform", component, nullptr);
        m_Objects.push_back(&object);
        object.QueryComponent<Transform>()->SetPosition(position);
        return *object.QueryComponent<T>();
    }
    // Warp puts the agent itself at the position, which was given to the transform only after the
    // component was made. Its result is ignored, so the caller has to check IsOnNavMesh; one test
    // wants an agent off the mesh.
    NavMeshAgent& MakeAgent(const Vector3f& position)
    {
        NavMeshAgent& agent = Make<NavMeshAgent>("NavMeshAgent", position);
        agent.Warp(position);
        return agent;
    }

    ScopedNavMeshData m_Data{{GridTile(0, 0, 3), GridTile(1, 0, 3)}};
    std::vector<Kavri::GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace

TEST_F(NavigationComponentTest, AgentSettingsStayInRangeAndReachTheCrowd)
{
    struct Case
    {
        const char* name;
        void (*set)(NavMeshAgent&);
        float (*read)(const NavMeshAgent&);
        float stored;
    };
    // Out-of-range values are clamped to the nearest limit (120 becomes 99, 1e30 becomes 1e15),
    // but NaN has no nearest limit and falls back to the default.
    const Case cases[] = {
        {"priority above 99", [](NavMeshAgent& a) { a.SetAvoidancePriority(120); },
         [](const NavMeshAgent& a) { return float(a.GetAvoidancePriority()); }, 99.0f},
        {"negative speed", [](NavMeshAgent& a) { a.SetSpeed(-3.0f); },
         [](const NavMeshAgent& a) { return a.GetSpeed(); }, 0.0f},
        {"huge speed", [](NavMeshAgent& a) { a.SetSpeed(1e30f); }, [](const NavMeshAgent& a) { return a.GetSpeed(); },
         1e15f},
        {"zero radius", [](NavMeshAgent& a) { a.SetRadius(0.0f); }, [](const NavMeshAgent& a) { return a.GetRadius(); },
         1e-5f},
        {"NaN height (the default, with a warning)", [](NavMeshAgent& a) { a.SetHeight(std::nanf("")); },
         [](const NavMeshAgent& a) { return a.GetHeight(); }, 2.0f},
        {"negative stopping distance", [](NavMeshAgent& a) { a.SetStoppingDistance(-1.0f); },
         [](const NavMeshAgent& a) { return a.GetStoppingDistance(); }, 0.0f},
    };
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 5));
    ASSERT_TRUE(agent.IsOnNavMesh());
    // The cases share one agent and their settings stay on it. The crowd checks after the loop
    // need the first case to leave priority 99 and the huge speed to come after the negative one.
    for (const Case& c : cases)
    {
        c.set(agent);
        EXPECT_FLOAT_EQ(c.read(agent), c.stored) << c.name;
    }
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(agent.GetCrowdHandle())->params.avoidancePriority, 0)
        << "priority 99 is the crowd's most important";
    EXPECT_EQ(Manager().GetCrowd()->GetAgent(agent.GetCrowdHandle())->params.maxSpeed, 1e15f);

    agent.SetRadius(0.5f);
    agent.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 1, 3));
    // 0.5 x max(2, 3) = 1.5; the y scale of 1 plays no part in the radius.
    EXPECT_FLOAT_EQ(agent.FillCrowdParams().radius, 1.5f) << "scaled by the larger of x and z";
    EXPECT_FLOAT_EQ(Manager().GetCrowd()->GetAgent(agent.GetCrowdHandle())->params.radius, 1.5f)
        << "a scale change reaches the crowd";
}

TEST_F(NavigationComponentTest, AnAgentWalksToItsDestinationAndTurnsTowardIt)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 5));
    agent.SetBaseOffset(1.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(18, 0, 5)));
    // Setting the destination only asks for a path; the search runs in the updates that follow.
    EXPECT_TRUE(agent.IsPathPending());
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
    for (int frame = 0; frame < 100; ++frame)
        Manager().UpdateAgents(0.1f);
    EXPECT_FALSE(agent.IsPathPending());
    EXPECT_NEAR(Magnitude(transform.GetPosition() - Vector3f(18, 1, 5)), 0.0f, 1e-4f)
        << "the base point, 1 below the origin, stands on the target";
    EXPECT_NEAR(agent.GetRemainingDistance(), 0.0f, 1e-4f);
    EXPECT_EQ(agent.GetPathStatus(), 0);
    // Headings count from +z toward +x, so +x is pi/2 and, in the next test, -x is -pi/2.
    EXPECT_NEAR(AngleOff(agent.GetHeading(), kPiF / 2), 0.0f, 1e-3f) << "facing +x";

    // A frame of delta time 0 moves nothing.
    ASSERT_TRUE(agent.SetDestination(Vector3f(2, 0, 5)));
    Manager().UpdateAgents(0.0f);
    EXPECT_NEAR(Magnitude(transform.GetPosition() - Vector3f(18, 1, 5)), 0.0f, 1e-4f);

    // Moving the transform moves the crowd agent.
    agent.ResetPath();
    // The y of 1 is the base offset: the origin is 1 above the base point, which thus stays on the
    // mesh at 0.
    transform.SetPosition(Vector3f(10, 1, 3));
    EXPECT_NEAR(Magnitude(agent.GetNextPosition() - Vector3f(10, 1, 3)), 0.0f, 1e-4f);
}

TEST_F(NavigationComponentTest, AgentTurnsAtItsAngularSpeed)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 2));
    agent.SetAngularSpeed(90.0f);
    agent.GetGameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, -kPiF / 2, 0)));
    // The target lies straight along +z (heading 0), a quarter turn from the start heading. At 90
    // degrees a second one 0.1 s frame allows 9 degrees, so the limit, not the target, sets the
    // result.
    ASSERT_TRUE(agent.SetDestination(Vector3f(5, 0, 9)));
    Manager().UpdateAgents(0.1f);
    // From facing -x toward +z: a quarter turn a second at most, so 0.1 s turns pi/20.
    EXPECT_NEAR(AngleOff(agent.GetHeading(), -kPiF / 2 + kPiF / 20), 0.0f, 1e-3f);

    // Infinity marks a heading that is not known yet. Turning rotation updates off and on drops
    // the stored one.
    agent.SetUpdateRotation(false);
    agent.SetUpdateRotation(true);
    EXPECT_TRUE(std::isinf(agent.GetHeading())) << "switching rotation back on reads the transform again";
}

TEST_F(NavigationComponentTest, AgentOperationsOutsideTheCrowdAreRefused)
{
    LogCapture log;
    NavMeshAgent& agent = MakeAgent(Vector3f(50, 0, 50));
    EXPECT_TRUE(log.Contains("Failed to create agent because it is not close enough to the NavMesh"));
    EXPECT_FALSE(agent.IsOnNavMesh());

    struct Case
    {
        const char* operation;
        void (*call)(NavMeshAgent&);
    };
    const Case cases[] = {
        {"SetDestination", [](NavMeshAgent& a) { EXPECT_FALSE(a.SetDestination(Vector3f(1, 0, 1))); }},
        {"GetRemainingDistance", [](NavMeshAgent& a) { EXPECT_TRUE(std::isinf(a.GetRemainingDistance())); }},
        {"Stop", [](NavMeshAgent& a) { a.Stop(); }},
        {"ResetPath", [](NavMeshAgent& a) { a.ResetPath(); }},
        {"Move", [](NavMeshAgent& a) { a.Move(Vector3f(1, 0, 0)); }},
        {"GetAreaCost", [](NavMeshAgent& a) { EXPECT_EQ(a.GetAreaCost(3), 0.0f); }},
    };
    // Each call gets a capture of its own, so a message logged by an earlier operation cannot
    // satisfy the check for this one.
    for (const Case& c : cases)
    {
        LogCapture refused;
        c.call(agent);
        EXPECT_TRUE(refused.Contains(std::string("\"") + c.operation +
                                     "\" can only be called on an active agent that has been placed on a NavMesh."))
            << c.operation;
    }
    // Area indices run from 0 to 31. 32 is reported as out of bounds, even though this agent is
    // also outside the crowd.
    LogCapture bounds;
    agent.SetAreaCost(32, 1.0f);
    EXPECT_TRUE(bounds.Contains("Area index out of bounds"));
    EXPECT_TRUE(std::isinf(agent.GetDestination().x));
    EXPECT_EQ(agent.GetPathEndPosition(), Vector3f(50, 0, 50)) << "no path end: where the agent stands, not infinity";
    // 2 is the status without a usable path; an agent that arrived reports 0.
    EXPECT_EQ(agent.GetPathStatus(), 2);
    OffMeshLinkData data;
    EXPECT_FALSE(agent.GetNextOffMeshLinkData(data));

    EXPECT_TRUE(agent.Warp(Vector3f(3, 0, 3))) << "a warp onto the mesh joins the crowd";
}

TEST_F(NavigationComponentTest, ObstaclesDecideWhetherTheyMove)
{
    struct Case
    {
        const char* name;
        bool carveOnlyStationary;
        float stepPerFrame;
        int frames;
        bool moving;
        int versionRaises;
    };
    // Threshold 0.1, time to stationary 0.5, frames of 0.1 s.
    const Case cases[] = {
        {"small steps stay below the threshold", false, 0.02f, 4, false, 0},
        {"steps past the threshold raise the version", false, 0.04f, 6, false, 2},
        {"carve only stationary: moving", true, 0.05f, 4, true, 1},
        {"standing still", true, 0.0f, 4, false, 0},
    };
    // Movement is measured from the last position that raised the version. Steps of 0.04 pass 0.1
    // at the third frame (0.12) and again at the sixth (0.24), hence 2 raises; four steps of 0.02
    // reach only 0.08. In the third case 4 frames are 0.4 s, too short to count as stationary
    // again.
    for (const Case& c : cases)
    {
        NavMeshObstacle& obstacle = Make<NavMeshObstacle>("NavMeshObstacle", Vector3f(5, 0, 5));
        obstacle.SetCarving(true);
        obstacle.SetCarveOnlyStationary(c.carveOnlyStationary);
        Transform& transform = *obstacle.GetGameObject().QueryComponent<Transform>();
        // The first update takes in the starting position and the carving switch. The version is
        // read after it, so the difference below counts just what the steps cause.
        Manager().UpdateObstaclesAndCarving(0.1f);
        const int version = obstacle.GetCarvingVersion();
        for (int frame = 1; frame <= c.frames; ++frame)
        {
            transform.SetPosition(Vector3f(5 + c.stepPerFrame * float(frame), 0, 5));
            Manager().UpdateObstaclesAndCarving(0.1f);
        }
        EXPECT_EQ(obstacle.IsMoving(), c.moving) << c.name;
        EXPECT_EQ(obstacle.GetCarvingVersion() - version, c.versionRaises) << c.name;
    }

    NavMeshObstacle& stopping = Make<NavMeshObstacle>("NavMeshObstacle", Vector3f(5, 0, 5));
    stopping.SetCarving(true);
    Manager().UpdateObstaclesAndCarving(0.1f);
    stopping.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(6, 0, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    ASSERT_TRUE(stopping.IsMoving());
    // Five still frames add up to 0.5 s, the limit itself, and the comparison is strict; the sixth
    // frame makes it 0.6 s.
    for (int frame = 0; frame < 5; ++frame)
        Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_TRUE(stopping.IsMoving()) << "still for exactly the time to stationary";
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_FALSE(stopping.IsMoving()) << "still for longer: it carves again";
}

TEST_F(NavigationComponentTest, ObstacleShapesAndTheirSizes)
{
    NavMeshObstacle& obstacle = Make<NavMeshObstacle>("NavMeshObstacle", Vector3f(5, 0, 5));
    obstacle.SetHeight(2.0f);
    EXPECT_FLOAT_EQ(obstacle.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(obstacle.GetSize().y, 2.0f);
    // Extents are half the size: radius 0.5 makes x and z 1 and leaves the height of 2 alone.
    obstacle.SetRadius(0.5f);
    EXPECT_EQ(obstacle.GetSize(), Vector3f(1, 2, 1));
    obstacle.SetSize(Vector3f(2, 4, 6));
    EXPECT_EQ(obstacle.GetSize(), Vector3f(2, 4, 6));
    // The radius read back is half of x (2 / 2 = 1), not half of the larger z (6 / 2 = 3).
    EXPECT_FLOAT_EQ(obstacle.GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(obstacle.GetHeight(), 4.0f);

    obstacle.SetShape(NavMeshObstacle::kCapsule);
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 1.0f, 0.5f)) << "refitted without renderer bounds";
    obstacle.SetRadius(1.0f);
    obstacle.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 1, 2));
    // x and z take the larger of their two scales, 3, so the cross-section stays round; y keeps
    // its own scale of 1.
    EXPECT_EQ(obstacle.GetScaledExtents(), Vector3f(3, 1, 3));
    // Radius 1 differs from the refitted 0.5, so a second refit would show here.
    const Vector3f before = obstacle.GetExtents();
    obstacle.SetShape(NavMeshObstacle::kCapsule);
    EXPECT_EQ(obstacle.GetExtents(), before) << "the same shape changes nothing";

    CarveShape carve;
    obstacle.GetCarveShape(carve);
    EXPECT_EQ(carve.shape, NavMeshObstacle::kCapsule);
    EXPECT_EQ(carve.extents, Vector3f(3, 1, 3));
    EXPECT_EQ(carve.center, Vector3f(5, 0, 5));
    // The half height of 1 is less than the radius of 3, so the radius decides the height too: y
    // runs from 0 - 3 to 0 + 3, and x and z from 5 - 3 to 5 + 3.
    EXPECT_EQ(carve.boundsMin, Vector3f(2, -3, 2)) << "a capsule of radius 3 is a sphere";
    EXPECT_EQ(carve.boundsMax, Vector3f(8, 3, 8));

    LogCapture log;
    obstacle.SetShape(7);
    EXPECT_TRUE(log.Contains("Unknown NavMeshObstacle shape"));
}

TEST_F(NavigationComponentTest, LinksMakeTheirConnectionWhenTheyCan)
{
    struct Case
    {
        const char* name;
        bool withEnd;
        uint32_t area;
        bool connected;
    };
    const Case cases[] = {
        {"both ends", true, 0, true},
        {"only one end", false, 0, false},
        {"the not walkable area", true, 1, false},
        {"another area", true, 2, true},
    };
    for (const Case& c : cases)
    {
        // Started before the link is made, so that the silence covers creation and each setter,
        // also in the cases that make no connection.
        LogCapture log;
        OffMeshLink& link = Make<OffMeshLink>("OffMeshLink", Vector3f(2, 0, 2));
        Kavri::GameObject& end = CreateGameObject("end", "Transform", nullptr);
        m_Objects.push_back(&end);
        end.QueryComponent<Transform>()->SetPosition(Vector3f(18, 0, 8));
        link.SetStartTransform(PPtr<Transform>(link.GetGameObject().QueryComponent<Transform>()));
        if (c.withEnd)
            link.SetEndTransform(PPtr<Transform>(end.QueryComponent<Transform>()));
        link.SetArea(c.area);
        link.UpdatePositions();
        EXPECT_EQ(link.GetConnectionRef() != 0, c.connected) << c.name;
        EXPECT_EQ(log.GetText(), "") << c.name << ": never logs";
        if (!c.connected)
            continue;
        // The area picks one flag bit: area 0 gives 1, area 2 gives 4.
        const uint32_t flags = Manager().GetNavMesh()->PolyFlags(link.GetConnectionRef());
        EXPECT_EQ(flags, 1u << c.area) << c.name;
        link.SetActivated(false);
        EXPECT_EQ(Manager().GetNavMesh()->PolyFlags(link.GetConnectionRef()), 0u) << c.name << ": kept, flags 0";
        link.SetActivated(true);

        // With automatic updates, an end moved by less than the radius keeps the connection.
        link.SetAutoUpdatePositions(true);
        // Refs are compared because a remade connection gets a new one. The end moves 0.2 first,
        // then to 17, which is 1 from where the connection was made.
        const PolyRef ref = link.GetConnectionRef();
        end.QueryComponent<Transform>()->SetPosition(Vector3f(18.2f, 0, 8));
        link.UpdateAuto();
        EXPECT_EQ(link.GetConnectionRef(), ref) << c.name;
        end.QueryComponent<Transform>()->SetPosition(Vector3f(17, 0, 8));
        link.UpdateAuto();
        EXPECT_NE(link.GetConnectionRef(), ref) << c.name << ": remade";
    }
}

TEST_F(NavigationComponentTest, AgentsCrossLinksOnTheirWay)
{
    // A second pair of tiles beyond a gap (x 30 to 50), joined by a link from (18, 0, 5) to
    // (32, 0, 5).
    ScopedNavMeshData far({GridTile(3, 0, 3), GridTile(4, 0, 3)});
    ASSERT_NE(Manager().LoadData(*far), 0);
    OffMeshLink& link = Make<OffMeshLink>("OffMeshLink", Vector3f(18, 0, 5));
    Kavri::GameObject& end = CreateGameObject("end", "Transform", nullptr);
    m_Objects.push_back(&end);
    end.QueryComponent<Transform>()->SetPosition(Vector3f(32, 0, 5));
    link.SetStartTransform(PPtr<Transform>(link.GetGameObject().QueryComponent<Transform>()));
    link.SetEndTransform(PPtr<Transform>(end.QueryComponent<Transform>()));
    link.UpdatePositions();
    ASSERT_NE(link.GetConnectionRef(), 0u);

    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 5));
    // x 20 to 30 has no mesh, so the target at 40 can be reached only over the link.
    ASSERT_TRUE(agent.SetDestination(Vector3f(40, 0, 5)));
    // One update has to pass first: the path, and with it the next link, is not there until then.
    Manager().UpdateAgents(0.1f);
    OffMeshLinkData next;
    ASSERT_TRUE(agent.GetNextOffMeshLinkData(next));
    EXPECT_EQ(next.instanceID, link.GetInstanceID());
    bool crossed = false;
    // The walk ends when the agent drops its path; 200 frames, 20 s, are the limit if it never
    // does.
    for (int frame = 0; frame < 200 && agent.HasPath(); ++frame)
    {
        Manager().UpdateAgents(0.1f);
        if (agent.IsOnOffMeshLink())
        {
            // The checks in this block run only while the agent is on the link, so the flag is
            // needed to show that they ran at all.
            crossed = true;
            EXPECT_TRUE(link.GetOccupied());
            OffMeshLinkData current;
            EXPECT_TRUE(agent.GetCurrentOffMeshLinkData(current));
            EXPECT_EQ(current.activated, 1);
        }
    }
    EXPECT_TRUE(crossed);
    EXPECT_NEAR(Magnitude(agent.GetNextPosition() - Vector3f(40, 0, 5)), 0.0f, 1e-3f);
}

TEST(NavigationComponentStoredForm, FieldsFollowTheStoredOrder)
{
    EnsureNavigationClassesRegistered();
    struct Case
    {
        int classID;
        // The tail of the field list, as name:type. Fields in front of it are not compared, so
        // changes there leave this test unaffected.
        std::vector<std::string> last;
    };
    const Case cases[] = {
        {ClassID(NavMeshAgent),
         {"m_Radius:float", "m_Speed:float", "m_Acceleration:float", "avoidancePriority:int", "m_AngularSpeed:float",
          "m_StoppingDistance:float", "m_AutoTraverseOffMeshLink:bool", "m_AutoBraking:bool", "m_AutoRepath:bool",
          "m_Height:float", "m_BaseOffset:float", "m_WalkableMask:unsigned int", "m_ObstacleAvoidanceType:int"}},
        {ClassID(NavMeshObstacle),
         {"m_Shape:int", "m_Extents:Vector3f", "m_MoveThreshold:float", "m_Carve:bool", "m_CarveOnlyStationary:bool",
          "m_Center:Vector3f", "m_TimeToStationary:float"}},
        {ClassID(OffMeshLink),
         {"m_AreaIndex:unsigned int", "m_Start:PPtr<Transform>", "m_End:PPtr<Transform>", "m_CostOverride:float",
          "m_BiDirectional:bool", "m_Activated:bool", "m_AutoUpdatePositions:bool"}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID);
        TypeTree tree;
        BuildTypeTree(*object, tree);
        std::vector<std::string> names;
        for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
            names.push_back(std::string(field.Name()) + ":" + std::string(field.Type()));
        DestroySingleObject(object);
        // Without this stop a shorter list would make names.end() minus the expected count point
        // before its beginning.
        ASSERT_GE(names.size(), c.last.size()) << c.classID;
        EXPECT_EQ(std::vector<std::string>(names.end() - std::ptrdiff_t(c.last.size()), names.end()), c.last)
            << c.classID;
    }
}

namespace
{
// A version-1 obstacle as it was stored: a capsule of a radius and a height.
struct StoredObstacleV1
{
    uint8_t enabled = 1;
    float radius = 0.3f, height = 2.0f;
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "m_Enabled");
        // The flag is a single byte, so the stream is padded before the floats; the stored layout
        // depends on this call.
        transfer.Align();
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
};
} // namespace

TEST(NavigationComponentStoredForm, OldObstaclesBecomeCapsules)
{
    EnsureNavigationClassesRegistered();
    auto* obstacle = static_cast<NavMeshObstacle*>(Object::Produce(ClassID(NavMeshObstacle)));
    StoredObstacleV1 stored;
    TransferTest::ReadStoredThroughTypeTree(stored, *obstacle);
    EXPECT_EQ(obstacle->GetShape(), NavMeshObstacle::kCapsule);
    // The radius of 0.3 fills x and z, and half the height, 2 / 2 = 1, fills y. The center moves
    // up by that same 1, so the capsule spans y 0 to 2 and stands on the origin.
    EXPECT_EQ(obstacle->GetExtents(), Vector3f(0.3f, 1.0f, 0.3f));
    EXPECT_FLOAT_EQ(obstacle->GetCenter().y, 1.0f);
    EXPECT_FALSE(obstacle->GetCarveOnlyStationary());
    DestroySingleObject(obstacle);
}

TEST(NavigationComponentStoredForm, ComponentsComeBackFromEitherByteOrder)
{
    EnsureNavigationClassesRegistered();
    auto* agent = static_cast<NavMeshAgent*>(Object::Produce(ClassID(NavMeshAgent)));
    agent->SetSpeed(6.5f);
    agent->SetWalkableMask(0x5u);
    agent->SetAutoBraking(false);
    agent->SetBaseOffset(0.25f);
    // The byte order is a template argument, so each value needs its own branch. Each pass reads
    // into a new object, so nothing carries over from the first.
    for (bool swap : {false, true})
    {
        auto* read = static_cast<NavMeshAgent*>(Object::Produce(ClassID(NavMeshAgent)));
        if (swap)
            TransferTest::ReadValue<true>(TransferTest::WriteValue<true>(*agent), *read);
        else
            TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(*agent), *read);
        EXPECT_FLOAT_EQ(read->GetSpeed(), 6.5f) << swap;
        EXPECT_EQ(read->GetWalkableMask(), 0x5u) << swap;
        EXPECT_FALSE(read->GetAutoBraking()) << swap;
        EXPECT_FLOAT_EQ(read->GetBaseOffset(), 0.25f) << swap;
        DestroySingleObject(read);
    }
    DestroySingleObject(agent);
}

TEST_F(NavigationComponentTest, ObstaclesEitherCarveOrAreAvoidedByTheCrowd)
{
    // At y 0.5 with half extents of 0.5 the box stands on the mesh.
    NavMeshObstacle& obstacle = Make<NavMeshObstacle>("NavMeshObstacle", Vector3f(5, 0.5f, 5));
    // Looked up anew on each call, since updates change the handle: -1 means the crowd does not
    // know the obstacle.
    const auto crowdHandle = [&] { return Manager().Obstacles()[size_t(obstacle.ManagerIndex())].crowdHandle; };
    Manager().UpdateObstaclesAndCarving(0.1f);
    ASSERT_NE(crowdHandle(), -1) << "an obstacle that does not carve is avoided";
    const CrowdObstacle* record = Manager().GetCrowd()->GetObstacle(crowdHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->position, Vector3f(5, 0.5f, 5));
    EXPECT_EQ(record->kind, 2) << "a box";

    obstacle.SetCarving(true);
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_EQ(crowdHandle(), -1) << "a carving obstacle standing still cuts the mesh instead";
    obstacle.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(7, 0.5f, 5));
    Manager().UpdateObstaclesAndCarving(0.1f);
    EXPECT_NE(crowdHandle(), -1) << "moving, it is avoided again";

    // An agent sent through it walks around it, never into its footprint.
    NavMeshAgent& agent = MakeAgent(Vector3f(2, 0, 5));
    // The straight line from (2, 0, 5) to (12, 0, 5) runs through the middle of the box, which
    // covers x 6.5 to 7.5 and z 4.5 to 5.5.
    ASSERT_TRUE(agent.SetDestination(Vector3f(12, 0, 5)));
    Vector3f corners[8];
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    OrientedBoxCorners(Vector3f(7, 0.5f, 5), Vector3f(0.5f, 0.5f, 0.5f), axes, corners);
    // UpdateObstaclesAndCarving is not called in this loop, as still frames counted there would
    // turn the obstacle back to carving and out of the crowd.
    for (int frame = 0; frame < 80; ++frame)
    {
        Manager().UpdateAgents(0.1f);
        // Set to 0 again for each frame, so a frame without overlap passes; an overlap below 0.1
        // with an agent of radius 0.5 is accepted.
        float depth = 0.0f;
        BoxFootprintPenetration(corners, 8, agent.GetNextPosition(), 0.5f, 0.0f, 2.0f, depth);
        EXPECT_LT(depth, 0.1f) << frame;
    }
    EXPECT_NEAR(Magnitude(agent.GetNextPosition() - Vector3f(12, 0, 5)), 0.0f, 1e-3f) << "it arrived";
}
