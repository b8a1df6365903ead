// 2D physics written by the game builder: the settings, 2D physics materials and 2D rigid bodies
// read back by the persistent manager into the engine's own classes, the layouts those classes
// describe, and the faults of a description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
const char* const kGame2D = R"({"companyName": "Studio", "productName": "Platforms",
    "physicsMaterials2D": [{"path": "Physics2D/Ice", "friction": 0.05},
                           {"path": "Physics2D/Rubber", "friction": 1, "bounciness": 0.9}],
    "physics2D": {"gravity": [0, -20], "defaultMaterial": "Physics2D/Rubber", "velocityIterations": 10,
                  "positionIterations": 4, "maxAngularCorrection": 4, "minPenetrationForPenalty": 0.02,
                  "timeToSleep": 1, "raycastsHitTriggers": false, "changeStopsCallbacks": true,
                  "ignoreLayerCollisions": [[8, 9], [3, 3]]},
    "scenes": [{"name": "Main", "objects": [
        {"name": "Hero", "components": [{"type": "Rigidbody2D", "mass": 2, "drag": 0.5, "angularDrag": 1,
            "gravityScale": -0.5, "fixedAngle": true, "interpolation": "extrapolate", "sleepMode": "neverSleep",
            "collisionDetection": "continuous"}]},
        {"name": "Crate", "components": [{"type": "Rigidbody2D", "isKinematic": true}]}]}]})";

class Physics2DWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kGame2D);
    }

    Rigidbody2D* LoadBody(const char* name)
    {
        return dynamic_pptr_cast<Rigidbody2D>(LoadComponentOf(ClassID(Rigidbody2D), name));
    }
};
} // namespace

TEST_F(Physics2DWritersTest, SettingsComeBackWithTheirDefaultMaterialAndLayerMatrix)
{
    auto* settings = dynamic_pptr_cast<Physics2DSettings>(LoadFirst(ClassID(Physics2DSettings)));
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(Vector2f(0, -20), settings->GetGravity());
    const Physics2D::Physics2DSolverSettings& solver = settings->GetSolverSettings();
    EXPECT_EQ(10, solver.velocityIterations);
    EXPECT_EQ(4, solver.positionIterations);
    EXPECT_EQ(4.0f, solver.maxAngularCorrection);
    EXPECT_EQ(0.02f, solver.minPenetrationForPenalty);
    EXPECT_EQ(1.0f, solver.timeToSleep);
    // Values not given keep the defaults.
    EXPECT_EQ(1.0f, solver.velocityThreshold);
    EXPECT_EQ(0.75f, solver.baumgarteTimeOfImpactScale);
    EXPECT_FALSE(settings->GetRaycastsHitTriggers());
    EXPECT_TRUE(settings->GetRaycastsStartInColliders());
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(9, 8));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(8, 10));
    PhysicsMaterial2D* material = settings->GetDefaultMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Rubber", material->GetName());
    EXPECT_EQ(1.0f, material->GetFriction());
    EXPECT_EQ(0.9f, material->GetBounciness());
}

TEST_F(Physics2DWritersTest, MaterialsAndBodiesComeBackAsWritten)
{
    auto* ice = dynamic_pptr_cast<PhysicsMaterial2D>(LoadFirst(ClassID(PhysicsMaterial2D), "resources.assets"));
    ASSERT_NE(nullptr, ice);
    EXPECT_STREQ("Ice", ice->GetName());
    EXPECT_EQ(0.05f, ice->GetFriction());
    EXPECT_EQ(0.0f, ice->GetBounciness());

    Rigidbody2D* hero = LoadBody("Hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(2.0f, hero->GetMass());
    EXPECT_EQ(0.5f, hero->GetDrag());
    EXPECT_EQ(1.0f, hero->GetAngularDrag());
    EXPECT_EQ(-0.5f, hero->GetGravityScale());
    EXPECT_TRUE(hero->GetFixedAngle());
    EXPECT_FALSE(hero->GetIsKinematic());
    EXPECT_EQ(Rigidbody2D::kExtrapolate, hero->GetInterpolation());
    EXPECT_EQ(Rigidbody2D::kNeverSleep, hero->GetSleepingMode());
    EXPECT_EQ(Rigidbody2D::kContinuous, hero->GetCollisionDetection());

    Rigidbody2D* crate = LoadBody("Crate");
    ASSERT_NE(nullptr, crate);
    EXPECT_TRUE(crate->GetIsKinematic());
    EXPECT_EQ(1.0f, crate->GetMass());
    EXPECT_EQ(0.05f, crate->GetAngularDrag());
    EXPECT_EQ(Rigidbody2D::kStartAwake, crate->GetSleepingMode());
}

TEST_F(Physics2DWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    LoadFirst(ClassID(Rigidbody2D));
    LoadFirst(ClassID(PhysicsMaterial2D), "resources.assets");
    ExpectEngineLayouts("mainData", {ClassID(Physics2DSettings), ClassID(Rigidbody2D)});
    ExpectEngineLayouts("resources.assets", {ClassID(PhysicsMaterial2D)});
}

TEST(Physics2DDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    const struct
    {
        const char* what;
        const char* body;     // the keys of a Rigidbody2D on the scene's one object, or empty
        const char* gameKeys; // further keys of the game, or empty
        const char* message;
    } cases[] = {
        {"no mass", R"("mass": 0)", "",
         "game.json: scene 'Main', object 'Hero', component Rigidbody2D: field 'mass' must be a number from 0.0001 to"},
        {"unknown sleep mode", R"("sleepMode": "doze")", "",
         "component Rigidbody2D: field 'sleepMode' is 'doze', which is not one of"},
        {"three-dimensional gravity", "", R"("physics2D": {"gravity": [0, -9.81, 0]})", "'physics2D': field 'gravity'"},
        {"no iterations", "", R"("physics2D": {"velocityIterations": 0})",
         "'physics2D': field 'velocityIterations' must be an integer from 1 to"},
        {"a thick skin", "", R"("physics2D": {"minPenetrationForPenalty": 2})",
         "'physics2D': field 'minPenetrationForPenalty' must be a number from 0.0001 to 1"},
        {"an unknown material", "", R"("physics2D": {"defaultMaterial": "Physics2D/Ic"})",
         "'physics2D': field 'defaultMaterial' names 'Physics2D/Ic', which is not the path of one of the game's 2D "
         "physics materials"},
        {"layer 32", "", R"("physics2D": {"ignoreLayerCollisions": [[1, 32]]})",
         "'physics2D': field 'ignoreLayerCollisions' must name layers 0 to 31"},
        {"negative friction", "", R"("physicsMaterials2D": [{"path": "Physics2D/Ice", "friction": -1}])",
         "2D physics material #1 ('Physics2D/Ice'): field 'friction' must be a number from 0 to 100000"},
        {"a path taken twice", "", R"("physicsMaterials2D": [{"path": "Physics2D/Ice"}, {"path": "Physics2D/Ice"}])",
         "2D physics material #2"},
    };
    for (const auto& c : cases)
    {
        std::string text = R"({"companyName": "Studio", "productName": "Platforms", )";
        if (*c.gameKeys != '\0')
            text += std::string(c.gameKeys) + ", ";
        text += R"("scenes": [{"name": "Main", "objects": [{"name": "Hero", "components": [)";
        if (*c.body != '\0')
            text += std::string(R"({"type": "Rigidbody2D", )") + c.body + "}";
        text += "]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
