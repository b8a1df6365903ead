// Scripts query the navigation mesh through the navigation bindings on the real runtime: failure
// values without a mesh, and points, rays, walls and paths on a baked floor.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunNavMeshTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.NavMeshTests::") + method).c_str());
}

// A 10 x 10 m floor baked and loaded into the navigation manager while the holder lives.
class LoadedFloor
{
public:
    LoadedFloor()
    {
        NavMeshBakeInput input;
        input.vertices = {0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0};
        input.triangles = {0, 1, 2, 0, 2, 3};
        input.areas = {0, 0};
        NavMeshBakeResult baked;
        std::string error;
        EXPECT_TRUE(BakeNavMesh(input, NavMeshBakeSettings(), baked, error)) << error;
        m_Data = static_cast<NavMeshData*>(Object::Produce(ClassID(NavMeshData)));
        m_Data->SetParams(baked.params);
        for (std::vector<unsigned char>& tile : baked.tiles)
            m_Data->GetTiles().push_back(NavMeshTileData{std::vector<uint8_t>(tile.begin(), tile.end())});
        NavMeshManager* manager = GetNavMeshManager();
        EXPECT_NE(manager, nullptr);
        if (manager)
            EXPECT_NE(manager->LoadData(*m_Data), 0);
    }
    ~LoadedFloor() { DestroySingleObject(m_Data); }
    LoadedFloor(const LoadedFloor&) = delete;
    LoadedFloor& operator=(const LoadedFloor&) = delete;

private:
    NavMeshData* m_Data;
};
} // namespace

TEST(NavMeshBindings, ScriptsGetFailureValuesWithoutAMesh)
{
    EXPECT_EQ("False inf False False False PathInvalid 0", RunNavMeshTest("WithoutAMesh"));
}

TEST(NavMeshBindings, ScriptsQueryTheLoadedFloor)
{
    LoadedFloor floor;
    // The bake keeps the agent's radius from the floor's edges (its walls stand at about 0.67 and
    // 9.33) and lays the surface a cell height above the floor.
    EXPECT_EQ("True (5.0 5.0) 0.9 | True (9.3 5.0) (-1.0 0.0) | True 1.3 (0.0 1.0) | True PathComplete 2 (8.0 8.0) "
              "| False",
              RunNavMeshTest("OnTheFloor"));
}

namespace
{
std::string RunAgentTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.NavMeshAgentTests::") + method).c_str());
}
} // namespace

TEST(NavMeshAgentBindings, AScriptSendsAnAgentAcrossTheFloor)
{
    LoadedFloor floor;
    EXPECT_EQ("True True True (8.0 8.0)", RunAgentTest("SendWalker"));
    // 8.5 m at 5 m/s, starting and braking at 8 m/s2: four seconds of frames are plenty.
    for (int frame = 0; frame < 40; ++frame)
        GetNavMeshManager()->UpdateAgents(0.1f);
    EXPECT_EQ("(8.0 8.0) 0.0 False PathComplete | True PathComplete | True 1.3 | False", RunAgentTest("WalkerArrived"));
}

// NaN and infinite settings of an agent, an obstacle and a link: each refused with one error
// naming the component and the field; negative and huge ones clamped with one warning.
TEST(NavMeshAgentBindings, HostileSettingsAreRefusedOrClamped)
{
    LoadedFloor floor;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("2.0 0.5 2.0 8.0 120.0 1.0 0.5 1.0 3.0 4.0 | 1000000.0 0.0 0.0", RunAgentTest("HostileSettings"));
    for (const char* field :
         {"speed", "radius", "height", "acceleration", "angularSpeed", "stoppingDistance", "baseOffset"})
        EXPECT_EQ(3, log.Count(std::string("NavMeshAgent 'hostile': ") + field + " must be a finite number, not "))
            << field << "\n"
            << log.Text();
    for (const char* field : {"NavMeshObstacle 'hostile': radius", "NavMeshObstacle 'hostile': height",
                              "NavMeshObstacle 'hostile': size", "OffMeshLink 'hostile': costOverride"})
        EXPECT_EQ(3, log.Count(std::string(field) + " must be a finite number, not ")) << field << "\n" << log.Text();
    for (const char* clamped :
         {"NavMeshAgent 'hostile': baseOffset of 1e+30 is outside -1e+06 to 1e+06; 1e+06 is used.",
          "NavMeshAgent 'hostile': speed of -3 is outside 0 to 1e+15; 0 is used.",
          "NavMeshObstacle 'hostile': radius of -1 is outside 0 to 1e+06; 0 is used."})
        EXPECT_EQ(1, log.Count(clamped)) << clamped << "\n" << log.Text();
}

TEST(NavMeshAgentBindings, SettingsAndRefusals)
{
    LoadedFloor floor;
    EXPECT_EQ("99 0.0 True 5 4.5 4.5 | 0 0", RunAgentTest("Settings"));
    EXPECT_EQ("False False inf PathInvalid False True True", RunAgentTest("OffTheMesh"));
    EXPECT_EQ("1 4 Box 1 2 False | True 2 2 True False True -1", RunAgentTest("ObstacleAndLink"));
}
