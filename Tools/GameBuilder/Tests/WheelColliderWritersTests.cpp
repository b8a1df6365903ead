// Wheel colliders written by the game builder: read back by the persistent manager into the
// engine's own class, the layout the engine's class describes, and the faults of a description,
// each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The wheel is stored switched off, so loading it looks for no body (the tests run no physics).
const char* const kWheelGame = R"({"companyName": "Studio", "productName": "Kart", "scenes": [{"name": "Main",
    "objects": [{"name": "Kart", "components": [{"type": "Rigidbody", "mass": 300}]},
                {"name": "Wheel", "parent": "Kart", "components": [{"type": "WheelCollider", "enabled": false,
                    "center": [0, 0.1, 0], "radius": 0.3, "suspensionDistance": 0.2,
                    "suspensionSpring": {"spring": 20000, "damper": 2000, "targetPosition": 0.25},
                    "forceAppPointDistance": 0.05, "mass": 12, "wheelDampingRate": 0.5,
                    "forwardFriction": {"extremumSlip": 0.3, "extremumValue": 1.2, "asymptoteSlip": 0.9,
                                        "asymptoteValue": 0.6, "stiffness": 2},
                    "sidewaysFriction": {"stiffness": 0.5}}]}]}]})";

// The tests start from data files already on disk: SetUp turns kWheelGame into a game.json, reads
// it back as a description and writes the game's files into the inherited m_Folder, from which
// LoadFirst then loads.
class WheelColliderWritersTest : public WrittenResourcesTest
{
protected:
    // A fatal assertion here keeps the test body from running, so no test goes looking for a wheel
    // in files that were not written. The reader's or writer's own error text is printed with the
    // failure.
    void SetUp() override
    {
        // Comes first because the base registers the player's core classes and sets up the
        // persistent manager.
        WrittenResourcesTest::SetUp();
        // The description goes through a real file and ReadGameDescriptionFile, where the base's
        // WriteGame would parse the text in memory.
        TemporaryFolder::WriteFile(m_Source / "game.json", kWheelGame);
        GameDescription game;
        std::string error;
        ASSERT_TRUE(ReadGameDescriptionFile(m_Source / "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // Holds the input alone, apart from the folder the built files go to.
    TemporaryFolder m_Source;
};
} // namespace

TEST_F(WheelColliderWritersTest, WheelsComeBackWithTheirSuspensionAndCurves)
{
    auto* wheel = dynamic_pptr_cast<WheelCollider>(LoadFirst(ClassID(WheelCollider)));
    // Fatal, because LoadFirst gives null when the file holds no wheel and every line below
    // dereferences the pointer.
    ASSERT_NE(nullptr, wheel);
    EXPECT_STREQ("Wheel", wheel->GetGameObject().GetName());
    EXPECT_FALSE(wheel->GetEnabled());
    // The comparisons are exact on purpose: 0.1 in the JSON has to arrive as the same float as the
    // literal 0.1f, so precision lost on the way through the file fails the test.
    EXPECT_EQ(Vector3f(0, 0.1f, 0), wheel->GetCenter());
    EXPECT_EQ(0.3f, wheel->GetRadius());
    EXPECT_EQ(0.2f, wheel->GetSuspensionDistance());
    EXPECT_EQ(20000.0f, wheel->GetSuspensionSpring().spring);
    EXPECT_EQ(2000.0f, wheel->GetSuspensionSpring().damper);
    EXPECT_EQ(0.25f, wheel->GetSuspensionSpring().targetPosition);
    EXPECT_EQ(0.05f, wheel->GetForceAppPointDistance());
    EXPECT_EQ(12.0f, wheel->GetMass());
    EXPECT_EQ(0.5f, wheel->GetWheelDampingRate());
    const WheelFrictionCurve& forward = wheel->GetForwardFriction();
    // The five forward values differ from one another, so two fields swapped in the stored order
    // would show up here.
    EXPECT_EQ(0.3f, forward.extremumSlip);
    EXPECT_EQ(1.2f, forward.extremumValue);
    EXPECT_EQ(0.9f, forward.asymptoteSlip);
    EXPECT_EQ(0.6f, forward.asymptoteValue);
    EXPECT_EQ(2.0f, forward.stiffness);
    // Fields not given keep the defaults.
    EXPECT_EQ(0.2f, wheel->GetSidewaysFriction().extremumSlip);
    EXPECT_EQ(0.75f, wheel->GetSidewaysFriction().asymptoteValue);
    // The one sideways value the description gives; 0.5 here against 2 in the forward curve also
    // shows that the two curves are not mixed up.
    EXPECT_EQ(0.5f, wheel->GetSidewaysFriction().stiffness);
}

TEST_F(WheelColliderWritersTest, TheWrittenLayoutIsTheEnginesOwn)
{
    // The returned wheel is dropped: the call is made for its effect of loading the wheel from
    // mainData before the layouts are compared.
    LoadFirst(ClassID(WheelCollider));
    ExpectEngineLayouts("mainData", {ClassID(WheelCollider)});
}

// Needs no fixture, since the description is refused while it is read and nothing gets written.
TEST(WheelColliderDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        // Label of the case, printed when an expectation fails.
        const char* what;
        // JSON members placed after "type" in an otherwise sound wheel.
        const char* wheel;
        // Part of the expected error. The first case spells out the path from the file name down;
        // the others start at the component, and some stop before the upper limit.
        const char* message;
    } cases[] = {
        {"no radius", R"("radius": 0)",
         "game.json: scene 'Main', object 'Wheel', component WheelCollider: field 'radius' must be a number from "
         "1e-05 to 1e+06"},
        {"negative travel", R"("suspensionDistance": -0.1)",
         "component WheelCollider: field 'suspensionDistance' must be a number from 0 to 1e+06"},
        {"target beyond the travel", R"("suspensionSpring": {"targetPosition": 1.5})",
         "component WheelCollider, field 'suspensionSpring': field 'targetPosition' must be a number from 0 to 1"},
        {"negative damper", R"("suspensionSpring": {"damper": -1})",
         "component WheelCollider, field 'suspensionSpring': field 'damper' must be a number from 0 to"},
        {"asymptote before the extremum", R"("forwardFriction": {"extremumSlip": 0.5, "asymptoteSlip": 0.2})",
         "component WheelCollider, field 'forwardFriction': field 'asymptoteSlip' must not be below \"extremumSlip\""},
        {"negative grip", R"("sidewaysFriction": {"extremumValue": -1})",
         "component WheelCollider, field 'sidewaysFriction': field 'extremumValue' must be a number from 0 to"},
        {"a material", R"("material": "Rubber")", "component WheelCollider: unknown field 'material'"},
        {"no mass", R"("mass": 0)", "component WheelCollider: field 'mass' must be a number from 1e-05 to"},
    };
    for (const auto& c : cases)
    {
        // The closing brackets end the component, its list, the object, its list, the scene, its
        // list and the game, in that order.
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Kart", "scenes": [{"name": "Main", "objects": [
                {"name": "Wheel", "components": [{"type": "WheelCollider", )") +
            c.wheel + "}]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Checking the text as well as the refusal proves that the intended field was at fault,
        // and not a slip in the JSON put together above.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
