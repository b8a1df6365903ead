// 2D physics written by the game builder: the settings, 2D physics materials, 2D rigid bodies,
// colliders (given, or fitting their sprite) and constant forces read back by the persistent
// manager into the engine's own classes, the layouts those classes describe, and the faults of a
// description, each naming file, scene, object, component and field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// A 64 x 32 picture: the sprite drawn from it (32 pixels a unit, pivot at its lower left) is 2 x 1
// units with its centre at (1, 0.5).
std::string SpritePicture()
{
    // Four bytes a pixel, each 255, make the picture opaque white. The opacity matters: the
    // polygon collider test expects one outline around the whole rectangle, which transparent
    // pixels could break up or shrink.
    std::vector<uint8_t> pixels(64 * 32 * 4, 255);
    // The row pitch of 256 bytes is 64 pixels times 4 bytes, with no padding between rows, so it
    // must change together with the width.
    const ImageReference image(64, 32, 256, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(image, bytes));
    // The length is passed along because PNG data holds zero bytes; a string built from the
    // pointer alone would end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// One game serves the tests of the fixture. Hero gives most fields, Crate gives only isKinematic
// so that the other body fields show their defaults, Slope gives explicit points and paths, Plain
// has a polygon with neither paths nor sprite, and Sprite has colliders that must take their shape
// from the sprite beside them. Changing a value here means changing the matching expectation
// below.
const char* const kGame2D = R"({"companyName": "Studio", "productName": "Platforms",
    "textures": [{"file": "hero.png", "path": "Art/Hero"}],
    "sprites": [{"path": "Art/HeroSprite", "texture": "Art/Hero", "pixelsPerUnit": 32, "pivot": [0, 0]}],
    "physicsMaterials2D": [{"path": "Physics2D/Ice", "friction": 0.05},
                           {"path": "Physics2D/Rubber", "friction": 1, "bounciness": 0.9}],
    "physics2D": {"gravity": [0, -20], "defaultMaterial": "Physics2D/Rubber", "velocityIterations": 10,
                  "positionIterations": 4, "maxAngularCorrection": 4, "minPenetrationForPenalty": 0.02,
                  "timeToSleep": 1, "raycastsHitTriggers": false, "changeStopsCallbacks": true,
                  "ignoreLayerCollisions": [[8, 9], [3, 3]]},
    "scenes": [{"name": "Main", "objects": [
        {"name": "Hero", "components": [{"type": "Rigidbody2D", "mass": 2, "drag": 0.5, "angularDrag": 1,
            "gravityScale": -0.5, "fixedAngle": true, "interpolation": "extrapolate", "sleepMode": "neverSleep",
            "collisionDetection": "continuous"},
            {"type": "BoxCollider2D", "size": [0.5, 2], "offset": [0, 1], "material": "Physics2D/Ice",
             "usedByEffector": true},
            {"type": "CircleCollider2D", "radius": 0.25, "isTrigger": true, "enabled": false},
            {"type": "ConstantForce2D", "force": [1, 2], "relativeForce": [0, -3], "torque": 45}]},
        {"name": "Crate", "components": [{"type": "Rigidbody2D", "isKinematic": true}]},
        {"name": "Slope", "components": [{"type": "EdgeCollider2D", "points": [[0, 0], [4, 1], [8, 1]]},
            {"type": "PolygonCollider2D", "offset": [0, 1],
             "paths": [[[-2, -2], [2, -2], [2, 2], [-2, 2]], [[-1, -1], [1, -1], [0, 1]]]}]},
        {"name": "Plain", "components": [{"type": "PolygonCollider2D"}]},
        {"name": "Sprite", "components": [{"type": "SpriteRenderer", "sprite": "Art/HeroSprite"},
            {"type": "BoxCollider2D"}, {"type": "CircleCollider2D", "offset": [0, 0]}, {"type": "EdgeCollider2D"},
            {"type": "PolygonCollider2D"}]}]}]})";

// Writes the game of kGame2D afresh for each test and hands out the loaded components by object
// name. The tests compare what the engine's classes hold after loading, so an error in the reader,
// in the writers or in the stored layout can show up as a wrong value.
class Physics2DWritersTest : public WrittenResourcesTest
{
protected:
    // A failed ASSERT here is a fatal failure in SetUp, so the test framework skips the test's
    // body and nothing tries to load files that were not written.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        // The description names its texture as plain "hero.png", so the picture goes into the
        // folder of game.json, and both are there before the description is read.
        TemporaryFolder::WriteFile(m_Source / "hero.png", SpritePicture());
        TemporaryFolder::WriteFile(m_Source / "game.json", kGame2D);
        GameDescription game;
        std::string error;
        // Reading and writing are separate steps with their own error text: a failure here means
        // that the description was refused, one on the next step that the files could not be
        // produced from it.
        ASSERT_TRUE(ReadGameDescriptionFile(m_Source / "game.json", game, error)) << error;
        ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;
    }

    // Takes the class ID to look up from T itself, so the lookup and the cast cannot ask for
    // different types. The result can be null, and callers check it before use. An object with
    // several colliders, such as Hero, is told apart by class alone, so a description should not
    // give one object two colliders of the same class.
    template<class T> T* LoadOf(const char* name)
    {
        return dynamic_pptr_cast<T>(LoadComponentOf(T::GetClassIDStatic(), name));
    }

    // Holds the inputs, the picture and the description, apart from m_Folder, where the written
    // game goes.
    TemporaryFolder m_Source;

    // Does for rigid bodies what LoadOf does for a type given as template argument, and can return
    // null in the same way.
    Rigidbody2D* LoadBody(const char* name)
    {
        return dynamic_pptr_cast<Rigidbody2D>(LoadComponentOf(ClassID(Rigidbody2D), name));
    }
};
} // namespace

TEST_F(Physics2DWritersTest, SettingsComeBackWithTheirDefaultMaterialAndLayerMatrix)
{
    auto* settings = dynamic_pptr_cast<Physics2DSettings>(LoadFirst(ClassID(Physics2DSettings)));
    // ASSERT rather than EXPECT, since the lines below go through the pointer and a null must end
    // the test here.
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(Vector2f(0, -20), settings->GetGravity());
    const Physics2D::Physics2DSolverSettings& solver = settings->GetSolverSettings();
    EXPECT_EQ(10, solver.velocityIterations);
    EXPECT_EQ(4, solver.positionIterations);
    EXPECT_EQ(4.0f, solver.maxAngularCorrection);
    // 0.02 has no exact binary form. The equality still holds because the stored value is expected
    // to be the same nearest float as the literal, unchanged by writing and loading.
    EXPECT_EQ(0.02f, solver.minPenetrationForPenalty);
    EXPECT_EQ(1.0f, solver.timeToSleep);
    // Values not given keep the defaults.
    EXPECT_EQ(1.0f, solver.velocityThreshold);
    EXPECT_EQ(0.75f, solver.baumgarteTimeOfImpactScale);
    EXPECT_FALSE(settings->GetRaycastsHitTriggers());
    // The description leaves this one out, so it shows the default of true between two neighbours
    // that were given.
    EXPECT_TRUE(settings->GetRaycastsStartInColliders());
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());
    // The description lists the pair once, as [8, 9]. Both orders must read as ignored, since a
    // collision has no first and second layer; a writer that set only one half of the matrix would
    // fail on the next line.
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(9, 8));
    // A layer may be paired with itself, which stops objects within layer 3 from colliding with
    // each other.
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 3));
    // A pair that was not listed still collides, so ignoring 8 with 9 did not clear the rest of
    // the row of layer 8.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(8, 10));
    // The settings are stored in mainData and the material in resources.assets, so this follows a
    // reference from one file into another. Rubber is the second material of the description, so a
    // reference that merely took the first one would come back as Ice.
    PhysicsMaterial2D* material = settings->GetDefaultMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Rubber", material->GetName());
    EXPECT_EQ(1.0f, material->GetFriction());
    EXPECT_EQ(0.9f, material->GetBounciness());
}

TEST_F(Physics2DWritersTest, MaterialsAndBodiesComeBackAsWritten)
{
    // Ice is listed first among the 2D materials, and the test counts on the first one loaded
    // being Ice; reordering them in kGame2D would break it.
    auto* ice = dynamic_pptr_cast<PhysicsMaterial2D>(LoadFirst(ClassID(PhysicsMaterial2D), "resources.assets"));
    ASSERT_NE(nullptr, ice);
    EXPECT_STREQ("Ice", ice->GetName());
    EXPECT_EQ(0.05f, ice->GetFriction());
    // Ice gives no bounciness, so this is the default.
    EXPECT_EQ(0.0f, ice->GetBounciness());

    Rigidbody2D* hero = LoadBody("Hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(2.0f, hero->GetMass());
    EXPECT_EQ(0.5f, hero->GetDrag());
    EXPECT_EQ(1.0f, hero->GetAngularDrag());
    // A negative scale must keep its sign: it makes the body rise against gravity and is not a
    // fault.
    EXPECT_EQ(-0.5f, hero->GetGravityScale());
    EXPECT_TRUE(hero->GetFixedAngle());
    // Hero does not give isKinematic, so the default of false is seen here, against the true of
    // Crate below.
    EXPECT_FALSE(hero->GetIsKinematic());
    EXPECT_EQ(Rigidbody2D::kExtrapolate, hero->GetInterpolation());
    EXPECT_EQ(Rigidbody2D::kNeverSleep, hero->GetSleepingMode());
    EXPECT_EQ(Rigidbody2D::kContinuous, hero->GetCollisionDetection());

    // Crate gives only isKinematic. Mass 1, angular drag 0.05 and starting awake are therefore
    // defaults, each different from what Hero was given.
    Rigidbody2D* crate = LoadBody("Crate");
    ASSERT_NE(nullptr, crate);
    EXPECT_TRUE(crate->GetIsKinematic());
    EXPECT_EQ(1.0f, crate->GetMass());
    EXPECT_EQ(0.05f, crate->GetAngularDrag());
    EXPECT_EQ(Rigidbody2D::kStartAwake, crate->GetSleepingMode());
}

TEST_F(Physics2DWritersTest, CollidersAndConstantForcesComeBackAsWritten)
{
    auto* box = LoadOf<BoxCollider2D>("Hero");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(Vector2f(0.5f, 2), box->GetSize());
    EXPECT_EQ(Vector2f(0, 1), box->GetOffset());
    EXPECT_TRUE(box->GetUsedByEffector());
    EXPECT_FALSE(box->GetIsTrigger());
    // The box names its own material, so it refers to Ice and not to the Rubber of the settings.
    PhysicsMaterial2D* ice = box->GetSharedMaterial();
    ASSERT_NE(nullptr, ice);
    EXPECT_STREQ("Ice", ice->GetName());

    auto* circle = LoadOf<CircleCollider2D>("Hero");
    ASSERT_NE(nullptr, circle);
    EXPECT_EQ(0.25f, circle->GetRadius());
    EXPECT_TRUE(circle->GetIsTrigger());
    // A disabled component is still written and loaded; only its enabled flag differs.
    EXPECT_FALSE(circle->GetEnabled());
    // A collider that names no material stores no reference, even though the settings have a
    // default: Rubber is not copied into it. The cast turns the reference into a plain pointer
    // that can be compared with null.
    EXPECT_EQ(nullptr, static_cast<PhysicsMaterial2D*>(circle->GetSharedMaterial()));

    auto* slope = LoadOf<EdgeCollider2D>("Slope");
    ASSERT_NE(nullptr, slope);
    // The extra parentheses keep the macro from taking the commas within the braces as separators
    // between its arguments.
    EXPECT_EQ((std::vector<Vector2f>{Vector2f(0, 0), Vector2f(4, 1), Vector2f(8, 1)}), slope->GetPoints());

    auto* outline = LoadOf<PolygonCollider2D>("Slope");
    ASSERT_NE(nullptr, outline);
    EXPECT_EQ(Vector2f(0, 1), outline->GetOffset());
    const Polygon2D& paths = outline->GetPolygon();
    // The counts are asserted before any indexing, so a missing path or point ends the test
    // instead of reading past the end.
    ASSERT_EQ(2u, paths.GetPathCount());
    ASSERT_EQ(4u, paths.GetPath(0).size());
    ASSERT_EQ(3u, paths.GetPath(1).size());
    // One point from inside each path shows that the points kept their order and stayed in their
    // own path. They are as given, without the collider's offset of (0, 1) added.
    EXPECT_EQ(Vector2f(2, -2), paths.GetPath(0)[1]);
    EXPECT_EQ(Vector2f(0, 1), paths.GetPath(1)[2]);
    // Without paths or a sprite: the pentagon of radius 1, straight up first.
    auto* plain = LoadOf<PolygonCollider2D>("Plain");
    ASSERT_NE(nullptr, plain);
    ASSERT_EQ(1u, plain->GetPolygon().GetPathCount());
    ASSERT_EQ(5u, plain->GetPolygon().GetPath(0).size());
    EXPECT_EQ(Vector2f(0, 1), plain->GetPolygon().GetPath(0)[0]);
    // The third corner lies two fifths of a turn, 144 degrees, from straight up, so its y is
    // cos(144°) = -0.809017. It is the same whichever way round the corners run, and the tolerance
    // allows for rounding in the trigonometry.
    EXPECT_NEAR(-0.809017f, plain->GetPolygon().GetPath(0)[2].y, 1e-6);

    auto* push = LoadOf<ConstantForce2D>("Hero");
    ASSERT_NE(nullptr, push);
    EXPECT_EQ(Vector2f(1, 2), push->GetForce());
    EXPECT_EQ(Vector2f(0, -3), push->GetRelativeForce());
    EXPECT_EQ(45.0f, push->GetTorque());
    EXPECT_TRUE(push->GetEnabled());
}

TEST_F(Physics2DWritersTest, CollidersWithoutAShapeFitTheirSprite)
{
    // The sprite is 2 x 1 with its centre at (1, 0.5): the box takes both, the circle the larger
    // half side (its offset given), the edge runs across the middle.
    auto* box = LoadOf<BoxCollider2D>("Sprite");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(Vector2f(2, 1), box->GetSize());
    EXPECT_EQ(Vector2f(1, 0.5f), box->GetOffset());
    auto* circle = LoadOf<CircleCollider2D>("Sprite");
    ASSERT_NE(nullptr, circle);
    EXPECT_EQ(1.0f, circle->GetRadius());
    EXPECT_EQ(Vector2f(0, 0), circle->GetOffset());
    auto* edge = LoadOf<EdgeCollider2D>("Sprite");
    ASSERT_NE(nullptr, edge);
    // The points are relative to the offset checked below: (-1, 0) and (1, 0) around (1, 0.5) run
    // from (0, 0.5) to (2, 0.5), the full width of the sprite at half its height.
    EXPECT_EQ((std::vector<Vector2f>{Vector2f(-1, 0), Vector2f(1, 0)}), edge->GetPoints());
    EXPECT_EQ(Vector2f(1, 0.5f), edge->GetOffset());
    // The polygon takes the opaque picture's outline: one path around the 2 x 1 rectangle (the
    // outline may reach a pixel beyond it), at no offset.
    auto* polygon = LoadOf<PolygonCollider2D>("Sprite");
    ASSERT_NE(nullptr, polygon);
    EXPECT_EQ(Vector2f(0, 0), polygon->GetOffset());
    ASSERT_EQ(1u, polygon->GetPolygon().GetPathCount());
    const Polygon2D::Path& path = polygon->GetPolygon().GetPath(0);
    // At least four, not exactly four, because a traced outline may hold more points than the
    // corners of the rectangle. The bounds below judge the shape instead.
    ASSERT_GE(path.size(), 4u);
    // The bounds start inside out, low far above and high far below any point of the sprite, so
    // the first point replaces both.
    Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (const Vector2f& point : path)
    {
        low = Vector2f(std::min(low.x, point.x), std::min(low.y, point.y));
        high = Vector2f(std::max(high.x, point.x), std::max(high.y, point.y));
    }
    // At 32 pixels a unit one pixel is 0.03125 units, so the right side, for example, may lie
    // anywhere from 1.96875 to 2.03125.
    const float pixel = 1.0f / 32;
    EXPECT_NEAR(0, low.x, pixel);
    EXPECT_NEAR(0, low.y, pixel);
    EXPECT_NEAR(2, high.x, pixel);
    EXPECT_NEAR(1, high.y, pixel);
}

TEST_F(Physics2DWritersTest, TheWrittenLayoutsAreTheEnginesOwn)
{
    for (int classID : {ClassID(Rigidbody2D), ClassID(BoxCollider2D), ClassID(CircleCollider2D),
                        ClassID(EdgeCollider2D), ClassID(PolygonCollider2D), ClassID(ConstantForce2D)})
        LoadFirst(classID);
    LoadFirst(ClassID(PhysicsMaterial2D), "resources.assets");
    // The settings and the scene's components are compared in mainData, the material in
    // resources.assets, where assets with a path are written. A class added to the writers belongs
    // in the list of the file that holds it.
    ExpectEngineLayouts("mainData", {ClassID(Physics2DSettings), ClassID(Rigidbody2D), ClassID(BoxCollider2D),
                                     ClassID(CircleCollider2D), ClassID(EdgeCollider2D), ClassID(PolygonCollider2D),
                                     ClassID(ConstantForce2D)});
    ExpectEngineLayouts("resources.assets", {ClassID(PhysicsMaterial2D)});
}

TEST(Physics2DDescriptions, FaultsNameTheFileSceneObjectComponentAndField)
{
    // Point lists one point past the bound: every segment of an edge is a shape in the world.
    const auto pointList = [](size_t count) {
        // Writes count points that differ from one another and stay far within the coordinate
        // limit: point 999 is [999, 0], point 1000 is [0, 1] and point 10000 is [0, 10]. The
        // number of points is then the only thing wrong with the list.
        std::string list = "[";
        for (size_t i = 0; i < count; ++i)
            list += std::string(i == 0 ? "" : ", ") + "[" + std::to_string(i % 1000) + ", " + std::to_string(i / 1000) +
                    "]";
        return list + "]";
    };
    const std::string longEdge = R"("points": )" + pointList(10001);
    // Neither path alone exceeds 10000, but 6000 + 4001 = 10001 does, so the case fails only if
    // the points of all paths are added up.
    const std::string longPolygon = R"("paths": [)" + pointList(6000) + ", " + pointList(4001) + "]";
    // Each row holds one fault in an otherwise valid game, either in a component or in the keys of
    // the game. The table keeps plain pointers, so the two long strings above must be named
    // variables that outlive it.
    const struct
    {
        const char* what;
        const char* type;     // the component on the scene's one object, or empty
        const char* keys;     // the component's keys after its type
        const char* gameKeys; // further keys of the game, or empty
        // A part of the expected error, which may stand anywhere in it. Some rows stop before an
        // upper limit or a list of choices, so these can change without touching the test.
        const char* message;
    } cases[] = {
        {"no mass", "Rigidbody2D", R"("mass": 0)", "",
         "game.json: scene 'Main', object 'Hero', component Rigidbody2D: field 'mass' must be a number from 0.0001 to"},
        {"unknown sleep mode", "Rigidbody2D", R"("sleepMode": "doze")", "",
         "component Rigidbody2D: field 'sleepMode' is 'doze', which is not one of"},
        {"three-dimensional gravity", "", "", R"("physics2D": {"gravity": [0, -9.81, 0]})",
         "'physics2D': field 'gravity'"},
        {"no iterations", "", "", R"("physics2D": {"velocityIterations": 0})",
         "'physics2D': field 'velocityIterations' must be an integer from 1 to"},
        {"a thick skin", "", "", R"("physics2D": {"minPenetrationForPenalty": 2})",
         "'physics2D': field 'minPenetrationForPenalty' must be a number from 0.0001 to 1"},
        {"an unknown material", "", "", R"("physics2D": {"defaultMaterial": "Physics2D/Ic"})",
         "'physics2D': field 'defaultMaterial' names 'Physics2D/Ic', which is not the path of one of the game's 2D "
         "physics materials"},
        {"layer 32", "", "", R"("physics2D": {"ignoreLayerCollisions": [[1, 32]]})",
         "'physics2D': field 'ignoreLayerCollisions' must name layers 0 to 31"},
        {"negative friction", "", "", R"("physicsMaterials2D": [{"path": "Physics2D/Ice", "friction": -1}])",
         "2D physics material #1 ('Physics2D/Ice'): field 'friction' must be a number from 0 to 100000"},
        {"a path taken twice", "", "",
         R"("physicsMaterials2D": [{"path": "Physics2D/Ice"}, {"path": "Physics2D/Ice"}])", "2D physics material #2"},
        {"a flat box", "BoxCollider2D", R"("size": [1, 0])", "",
         "component BoxCollider2D: field 'size' must be [width, height], each from 0.0001 to 1000000"},
        {"a huge circle", "CircleCollider2D", R"("radius": 1e9)", "",
         "component CircleCollider2D: field 'radius' must be a number from 0 to 1e+06"},
        {"an edge of one point", "EdgeCollider2D", R"("points": [[0, 0]])", "",
         "component EdgeCollider2D: field 'points' must be an array of at least two [x, y] points"},
        {"an edge far away", "EdgeCollider2D", R"("points": [[0, 0], [2e6, 0]])", "",
         "component EdgeCollider2D: field 'points' must be an array of at least two [x, y] points within 1000000"},
        {"a polygon path of two points", "PolygonCollider2D", R"("paths": [[[0, 0], [1, 0]]])", "",
         "component PolygonCollider2D: field 'paths' must be an array of paths, each an array of at least three"},
        {"a polygon without a path", "PolygonCollider2D", R"("paths": [])", "",
         "component PolygonCollider2D: field 'paths' must be an array of paths"},
        {"a polygon point not a pair", "PolygonCollider2D", R"("paths": [[[0, 0], [1, 0], [1]]])", "",
         "component PolygonCollider2D: field 'paths'"},
        {"an edge of too many points", "EdgeCollider2D", longEdge.c_str(), "",
         "component EdgeCollider2D: field 'points' holds 10001 points, more than the 10000 a 2D collider takes"},
        {"polygon paths of too many points", "PolygonCollider2D", longPolygon.c_str(), "",
         "component PolygonCollider2D: field 'paths' holds 10001 points, more than the 10000 a 2D collider takes"},
        {"a collider's unknown material", "BoxCollider2D", R"("material": "Ice")", "",
         "component BoxCollider2D: field 'material' names 'Ice', which is not the path of one of the game's 2D"},
        {"a torque of text", "ConstantForce2D", R"("torque": "a lot")", "",
         "component ConstantForce2D: field 'torque' must be a number"},
    };
    for (const auto& c : cases)
    {
        // The game is put together as text so that one row can add a key at the top level or a
        // component inside the scene, with the rest staying the same.
        std::string text = R"({"companyName": "Studio", "productName": "Platforms", )";
        // The comma follows the inserted keys only when there are some, since an empty entry would
        // make the text invalid JSON and hide the fault under test.
        if (*c.gameKeys != '\0')
            text += std::string(c.gameKeys) + ", ";
        text += R"("scenes": [{"name": "Main", "objects": [{"name": "Hero", "components": [)";
        // Without a type the component list stays empty. A row with a type must also give keys,
        // because the comma after the type is written in either case.
        if (*c.type != '\0')
            text += std::string(R"({"type": ")") + c.type + "\", " + c.keys + "}";
        text += "]}]}]}";
        // Game and error are new for each row, so nothing an earlier row left behind can satisfy
        // the checks.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
    }
}
