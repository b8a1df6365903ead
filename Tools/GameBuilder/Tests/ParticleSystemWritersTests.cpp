// Particle systems written by the game builder: the settings and every module (curves and
// colours in their four modes, bursts, a mesh shape) read back by the persistent manager into
// the engine's own component; hostile values written as given and corrected by the player when
// it loads them; and the faults of a description, each naming its place.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ParticleSorting.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Renderers/ParticleSystemRenderer.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// Writes a game with five objects and checks what the engine's particle classes hold after loading
// it. "Sparks" sets nearly every module, "Hostile" holds values out of range, "Plain" leaves
// almost everything at its default, "Drawn" carries the renderer and "Floor" serves as a collision
// plane. Load fetches a system by its object's name and links its shape mesh, after which the
// tests read the core directly. The description tests skip the writer: they splice one faulty key
// into a small game and look for the message in the reader's error.
const char* const kParticleGame = R"({"companyName": "Studio", "productName": "Sparks",
    "meshes": [{"path": "Shapes/Tri", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]},
               {"path": "Shapes/Dot", "vertices": [[0, 0, 0]], "triangles": []}],
    "scenes": [{"name": "Main", "objects": [
        {"name": "Sparks", "components": [{"type": "ParticleSystem", "lengthInSec": 2, "looping": false,
            "randomSeed": 7, "moveWithTransform": false, "startDelay": 0.5,
            "InitialModule": {"startLifetime": {"minMaxState": 3, "minCurve": {"keys": [[0, 1, 0, 0]]},
                                                "maxCurve": {"keys": [[0, 3, 0, 0]]}},
                              "startSpeed": 4, "startColor": [255, 0, 0, 255],
                              "startSize": {"minMaxState": 1, "scalar": 2,
                                            "maxCurve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}},
                              "startRotation": {"minMaxState": 2, "scalar": 0.5,
                                                "minCurve": {"keys": [[0, -1, 0, 0], [1, -1, 0, 0]]}},
                              "gravityModifier": 0.5, "maxNumParticles": 50},
            "ShapeModule": {"type": "mesh", "mesh": "Shapes/Tri", "placementMode": "triangles"},
            "EmissionModule": {"rate": 30, "m_BurstCount": 2, "cnt0": 5, "time0": 0, "cnt1": 7, "time1": 1},
            "ColorModule": {"enabled": true, "gradient": {"minMaxState": 3,
                "maxGradient": {"colorKeys": [[1, 0, 0, 0], [0, 0, 1, 1]], "alphaKeys": [[1, 0], [0, 1]]},
                "minGradient": {"colorKeys": [[0, 1, 0, 0], [0, 1, 0, 1]]}}},
            "ColorBySpeedModule": {"enabled": true, "gradient": {"minMaxState": 2, "minColor": [0, 0, 0, 0],
                                                                 "maxColor": [10, 20, 30, 40]}, "range": [1, 3]},
            "SizeModule": {"enabled": true, "curve": 0.5},
            "SizeBySpeedModule": {"enabled": true, "range": [2, 2]},
            "RotationModule": {"enabled": true, "curve": 1.5},
            "RotationBySpeedModule": {"curve": {"minMaxState": 1, "maxCurve": {"keys": [[0, 0, 0, 0], [1, 2, 0, 0]]}}},
            "UVModule": {"enabled": true, "tilesX": 4, "tilesY": 2, "animationType": "oneRow", "rowIndex": 1, "cycles": 2,
                         "randomRow": false},
            "VelocityModule": {"enabled": true, "x": 1, "y": {"minMaxState": 3, "scalar": 2}, "inWorldSpace": true},
            "ForceModule": {"enabled": true, "y": -9.81, "randomizePerFrame": true},
            "ExternalForcesModule": {"enabled": true, "multiplier": 3},
            "ClampVelocityModule": {"enabled": true, "magnitude": 5, "dampen": 0.5, "separateAxis": true},
            "CollisionModule": {"enabled": true, "type": "world", "dampen": 0.25, "bounce": 0.5, "minKillSpeed": 2,
                                "collidesWith": 5, "quality": 0, "collisionMessages": true, "plane2": "Floor"},
            "SubModule": {"enabled": true, "subEmitterDeath1": "Plain", "subEmitterBirth": "Hostile"}}]},
        {"name": "Floor", "components": [{"type": "Transform", "position": [0, -3, 0]}]},
        {"name": "Hostile", "components": [{"type": "ParticleSystem", "lengthInSec": 0,
            "InitialModule": {"maxNumParticles": 1000000000, "startLifetime": -4},
            "ShapeModule": {"type": 6, "mesh": "Shapes/Dot"},
            "EmissionModule": {"rate": -5, "m_BurstCount": 9},
            "ClampVelocityModule": {"dampen": 7},
            "CollisionModule": {"bounce": 9, "voxelSize": 0}}]},
        {"name": "Plain", "components": [{"type": "ParticleSystem", "ShapeModule": {"type": 6, "mesh": "Quad"}}]},
        {"name": "Drawn", "components": [{"type": "ParticleSystem"}, {"type": "ParticleSystemRenderer",
            "renderMode": "mesh", "sortMode": "youngestInFront", "maxParticleSize": 0.25, "cameraVelocityScale": 0.5,
            "velocityScale": 1.5, "lengthScale": 3, "sortingFudge": 2, "normalDirection": 0.5,
            "meshes": ["Shapes/Tri", "Shapes/Dot"]}]}]}]})";

// Writes the game above before each test, so no test sees objects changed by another.
class ParticleSystemWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kParticleGame);
    }
    Particles::ParticleSystemCore& Load(const char* name)
    {
        auto* system = dynamic_pptr_cast<ParticleSystem>(LoadComponentOf(ClassID(ParticleSystem), name));
        EXPECT_NE(system, nullptr) << name;
        // The mesh has to be linked before the shape module's samples are read; the triangle
        // counts in the tests below depend on it.
        system->LinkShapeMesh();
        // Returned by reference, so the tests look at the loaded component's own data and not at a
        // copy.
        return system->GetCore();
    }
};

// Goes through the modules in the order of the description. Exact comparisons are used where a
// number is only stored and loaded, and a tolerance where a curve is evaluated.
TEST_F(ParticleSystemWritersTest, SettingsAndEveryModuleLoadIntoTheEnginesComponent)
{
    const Particles::ParticleSystemCore& core = Load("Sparks");
    EXPECT_EQ(core.settings.lengthInSec, 2.0f);
    EXPECT_FALSE(core.settings.looping);
    EXPECT_EQ(core.settings.randomSeed, 7u);
    EXPECT_FALSE(core.settings.moveWithTransform);
    EXPECT_EQ(core.settings.startDelay, 0.5f);

    const Particles::InitialModule& initial = core.initialModule;
    // "minMaxState" 3 selects a random value between two constants.
    EXPECT_EQ(initial.startLifetime.minMaxState, Particles::kMinMaxRandomConstants);
    // The first argument is the time on the curve, the second the blend between the lower and
    // upper value. The single keys hold 1 and 3, so a blend of 0.5 gives 1 + 0.5 * (3 - 1) = 2,
    // whatever the time.
    EXPECT_FLOAT_EQ(initial.startLifetime.Evaluate(0.3f, 0.5f), 2.0f) << "between the first keys";
    // A bare number in place of a curve object sets the scalar.
    EXPECT_EQ(initial.startSpeed.scalar, 4.0f);
    // A bare colour lands in maxColor, its channels given from 0 to 255.
    EXPECT_EQ(initial.startColor.maxColor, ColorRGBA32(255, 0, 0, 255));
    // No key in the description sets this flag by name.
    EXPECT_TRUE(initial.startSize.isOptimized);
    // Curve keys are time, value and the two slopes. From (0, 0) to (1, 1) with slopes of 1 the
    // curve is a straight line, so at 0.5 it gives 0.5, and the scalar 2 makes that 1.
    EXPECT_NEAR(initial.startSize.Evaluate(0.5f, 0.0f), 1.0f, 1e-5f) << "the curve times the scalar";
    // State 2 blends two curves, and a blend of 0 takes the lower one: its constant -1 times the
    // scalar 0.5 is -0.5.
    EXPECT_NEAR(initial.startRotation.Evaluate(0.0f, 0.0f), -0.5f, 1e-5f) << "the lower curve";
    EXPECT_EQ(initial.gravityModifier, 0.5f);
    EXPECT_EQ(initial.maxNumParticles, 50);

    // The description says "mesh" here and 6 for the other two objects; names and numbers are both
    // accepted.
    EXPECT_EQ(core.shapeModule.type, Particles::kShapeMesh);
    EXPECT_EQ(core.shapeModule.placementMode, Particles::kPlacementTriangle);
    // "Shapes/Tri" has a single triangle.
    EXPECT_EQ(core.shapeModule.GetMeshSamples().GetTriangleCount(), 1u);
    EXPECT_EQ(core.emissionModule.rate.scalar, 30.0f);
    EXPECT_EQ(core.emissionModule.m_BurstCount, 2);
    // The flat keys "cnt1" and "time1" fill element 1 of two parallel arrays: 7 particles at 1
    // second.
    EXPECT_EQ(core.emissionModule.burstCounts[1], 7);
    EXPECT_EQ(core.emissionModule.burstTimes[1], 1.0f);

    EXPECT_TRUE(core.colorModule.enabled);
    EXPECT_EQ(core.colorModule.gradient.minMaxState, Particles::kGradientRandomGradients);
    // Gradient colour keys are red, green, blue and time with channels from 0 to 1, and alpha keys
    // are alpha and time. At time 0 this gradient is full red with alpha 1, hence 255, 0, 0, 255;
    // the alpha falls to 0 at time 1.
    EXPECT_EQ(core.colorModule.gradient.maxGradient.Evaluate(0.0f), ColorRGBA32(255, 0, 0, 255));
    // This gradient lists no alpha keys and comes back opaque.
    EXPECT_EQ(core.colorModule.gradient.minGradient.Evaluate(1.0f), ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(core.colorBySpeedModule.gradient.maxColor, ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(core.colorBySpeedModule.range, Vector2f(1, 3));
    EXPECT_EQ(core.sizeModule.curve.scalar, 0.5f);
    // The description gives [2, 2], an empty range. The lower end is moved 0.001 below the upper
    // one, so the range keeps a width above zero.
    EXPECT_FLOAT_EQ(core.sizeBySpeedModule.range.x, 1.999f) << "the player keeps the range increasing";
    EXPECT_EQ(core.rotationModule.curve.scalar, 1.5f);
    // The module has no "enabled" key, so it stays off, yet its curve is still written and loaded,
    // as the next check shows.
    EXPECT_FALSE(core.rotationBySpeedModule.enabled);
    // The last key, at time 1, holds 2, and with no scalar given the value comes through unscaled.
    EXPECT_NEAR(core.rotationBySpeedModule.curve.Evaluate(1.0f, 0.0f), 2.0f, 1e-5f);
    EXPECT_EQ(core.uvModule.tilesX, 4);
    EXPECT_EQ(core.uvModule.rowIndex, 1);
    EXPECT_EQ(core.uvModule.cycles, 2.0f);
    EXPECT_FALSE(core.uvModule.randomRow);
    EXPECT_TRUE(core.velocityModule.inWorldSpace);
    // Only "y" is given as an object with its own state, so the axes of one module can be
    // described in different forms.
    EXPECT_EQ(core.velocityModule.y.minMaxState, Particles::kMinMaxRandomConstants);
    EXPECT_EQ(core.forceModule.y.scalar, -9.81f);
    EXPECT_TRUE(core.forceModule.randomizePerFrame);
    EXPECT_EQ(core.externalForcesModule.multiplier, 3.0f);
    EXPECT_EQ(core.clampVelocityModule.dampen, 0.5f);
    EXPECT_TRUE(core.clampVelocityModule.separateAxis);
    EXPECT_EQ(core.clampVelocityModule.magnitude.scalar, 5.0f);

    const Particles::CollisionModule& collision = core.collisionModule;
    EXPECT_TRUE(collision.enabled);
    EXPECT_EQ(collision.type, Particles::kCollisionWorld);
    EXPECT_EQ(collision.dampen, 0.25f);
    EXPECT_EQ(collision.bounce, 0.5f);
    EXPECT_EQ(collision.minKillSpeed, 2.0f);
    // The mask is stored as given: 5 is binary 101, the layers 0 and 2.
    EXPECT_EQ(collision.collidesWith.m_Bits, 5u);
    EXPECT_TRUE(collision.collisionMessages);
    // The digit in "plane2" is the index in the array. The value names a game object that comes
    // later in the scene, so the reference cannot be settled while "Sparks" itself is being read.
    const Transform* plane = collision.planes[2];
    ASSERT_NE(plane, nullptr);
    EXPECT_STREQ(plane->GetGameObject().GetName(), "Floor");
    EXPECT_EQ(collision.planes[0], PPtr<Transform>()) << "unnamed planes stay empty";

    const Particles::SubModule& sub = core.subModule;
    EXPECT_TRUE(sub.enabled);
    // Each sub-emitter key has a fixed slot, independent of the order in the description:
    // "subEmitterDeath1" goes to slot 5 and "subEmitterBirth" to slot 0.
    const ParticleSystem* death = sub.subEmitters[5];
    const ParticleSystem* birth = sub.subEmitters[0];
    ASSERT_NE(death, nullptr);
    ASSERT_NE(birth, nullptr);
    EXPECT_STREQ(death->GetGameObject().GetName(), "Plain");
    EXPECT_STREQ(birth->GetGameObject().GetName(), "Hostile");

    const Particles::ParticleSystemCore& plain = Load("Plain");
    // "Quad" is not among the game's own meshes, so the name has to resolve to a built-in one; an
    // instance ID of 0 would mean an empty reference.
    EXPECT_NE(plain.shapeModule.m_Mesh.GetInstanceID(), 0) << "the built-in quad";
    EXPECT_EQ(plain.settings.lengthInSec, 5.0f) << "unwritten values keep their defaults";
}

// The reader accepts these values because each fits its field's type; the limits are applied at
// load. Examples: a length of 0 becomes 0.1, a lifetime of -4 becomes 0.05, a dampen of 7 becomes
// 1 and a bounce of 9 becomes 2. A burst count of 300, which does not fit a byte, is refused by
// the reader instead, as the last test shows.
TEST_F(ParticleSystemWritersTest, HostileValuesAreCorrectedWhenTheyLoad)
{
    const Particles::ParticleSystemCore& core = Load("Hostile");
    EXPECT_EQ(core.settings.lengthInSec, 0.1f);
    EXPECT_EQ(core.initialModule.maxNumParticles, Particles::kMaxParticleCount);
    EXPECT_EQ(core.initialModule.startLifetime.scalar, 0.05f);
    EXPECT_EQ(core.emissionModule.rate.scalar, 0.0f);
    // The description asks for 9 bursts; the count is cut to the capacity of the burst arrays.
    EXPECT_EQ(core.emissionModule.m_BurstCount, Particles::EmissionModule::kMaxBursts);
    EXPECT_EQ(core.clampVelocityModule.dampen, 1.0f);
    EXPECT_EQ(core.collisionModule.bounce, 2.0f);
    EXPECT_EQ(core.collisionModule.voxelSize, 0.0001f);
    // "Shapes/Dot" has one vertex and an empty triangle list, so linking it leaves nothing to emit
    // from.
    EXPECT_TRUE(core.shapeModule.GetMeshSamples().IsEmpty()) << "a mesh without triangles emits nothing";
}

TEST_F(ParticleSystemWritersTest, TheRendererLoadsItsSettingsAndMeshes)
{
    auto* renderer =
        dynamic_pptr_cast<ParticleSystemRenderer>(LoadComponentOf(ClassID(ParticleSystemRenderer), "Drawn"));
    ASSERT_NE(renderer, nullptr);
    const Particles::ParticleGeometrySettings& settings = renderer->GetGeometrySettings();
    EXPECT_EQ(settings.renderMode, Particles::kGeometryMesh);
    // The engine names the order by drawing: the youngest particle is drawn last and so appears in
    // front.
    EXPECT_EQ(renderer->GetSortMode(), Particles::kOrderYoungestLast);
    EXPECT_EQ(settings.maxParticleSize, 0.25f);
    EXPECT_EQ(settings.cameraVelocityScale, 0.5f);
    EXPECT_EQ(settings.velocityScale, 1.5f);
    EXPECT_EQ(settings.lengthScale, 3.0f);
    EXPECT_EQ(renderer->GetSortingFudge(), 2.0f);
    EXPECT_EQ(settings.normalDirection, 0.5f);
    // The slots are filled from the mesh references here, so this call comes before the
    // GetMeshSlot checks.
    renderer->RefreshMeshSlots();
    ASSERT_NE(renderer->GetMeshSlot(0), nullptr);
    // The two meshes differ in vertex count, 3 against 1, which is enough to show that their order
    // was kept.
    EXPECT_EQ(renderer->GetMeshSlot(0)->GetVertexCount(), 3u) << "the game's triangle first";
    ASSERT_NE(renderer->GetMeshSlot(1), nullptr);
    EXPECT_EQ(renderer->GetMeshSlot(1)->GetVertexCount(), 1u) << "then the game's dot";
    // Two meshes were given, so the slot after them stays null.
    EXPECT_EQ(renderer->GetMeshSlot(2), nullptr);
}

TEST(ParticleSystemDescriptions, RendererFaultsNameTheirPlace)
{
    // Mesh entries are counted from 1 in messages: in the row with "Cube" and "Shapes/Nothing" the
    // second one is at fault and is reported as entry #2. Five names fail on the length of the
    // array alone, since "Cube" is a valid mesh.
    const struct
    {
        const char* what;
        const char* keys;
        const char* message;
    } cases[] = {
        {"an unknown render mode", R"("renderMode": "sprite")",
         "component ParticleSystemRenderer: field 'renderMode' is 'sprite'"},
        {"an unknown sort mode", R"("sortMode": 2)", "component ParticleSystemRenderer: field 'sortMode'"},
        {"five meshes", R"("meshes": ["Cube", "Cube", "Cube", "Cube", "Cube"])",
         "field 'meshes' must be an array of at most four mesh names"},
        {"a mesh that is no name", R"("meshes": [3])", "field 'meshes' entry #1 must be a mesh's name"},
        {"an unknown mesh", R"("meshes": ["Cube", "Shapes/Nothing"])", "'meshes' entry #2"},
        {"a normal direction above 1", R"("normalDirection": 2)", "field 'normalDirection'"},
    };
    for (const auto& c : cases)
    {
        // The first literal is wrapped in std::string because two character pointers cannot be
        // added. The row's keys continue the renderer's object after its "type".
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Sparks", "scenes": [{"name": "Main", "objects": [
                {"name": "Sparks", "components": [{"type": "ParticleSystem"}, {"type": "ParticleSystemRenderer", )") +
            c.keys + "}]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // The messages in the table start at the component or later, so the object's name is
        // checked separately for every row.
        EXPECT_NE(error.find("object 'Sparks'"), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ParticleSystemDescriptions, PlanesAndSubEmittersNameGameObjectsOfTheScene)
{
    // "Floor" exists in this scene but has only a Transform. That lets "Flor" draw a suggestion,
    // and makes "Floor" itself fail as a sub-emitter for want of a ParticleSystem and not for
    // being unknown.
    const struct
    {
        const char* what;
        const char* keys;
        const char* message;
    } cases[] = {
        {"a plane of no object", R"("CollisionModule": {"plane1": "Flor"})",
         "field 'CollisionModule': field 'plane1' names 'Flor', which is no game object of the scene (did you mean "
         "'Floor'?)"},
        {"a sub-emitter without a system", R"("SubModule": {"subEmitterDeath": "Floor"})",
         "field 'SubModule': field 'subEmitterDeath' names 'Floor', which is no game object of the scene with a "
         "ParticleSystem"},
        {"a sub-emitter that is no name", R"("SubModule": {"subEmitterCollision": 4})", "'subEmitterCollision'"},
    };
    for (const auto& c : cases)
    {
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Sparks", "scenes": [{"name": "Main", "objects": [
                {"name": "Floor", "components": [{"type": "Transform"}]},
                {"name": "Sparks", "components": [{"type": "ParticleSystem", )") +
            c.keys + "}]}]}]}";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("object 'Sparks'"), std::string::npos) << c.what << ": " << error;
    }
}

// Covers misspelt keys, wrong types, numbers out of range and unknown names, inside modules as
// well as on the component itself.
TEST(ParticleSystemDescriptions, FaultsNameTheirPlace)
{
    // The numeric rows lie past what their fields can hold: 300 exceeds the 255 of a byte, 1e39
    // exceeds the largest float of about 3.4e38, and 4 is one more than the last curve state. A
    // shape given as an unknown word and one given as an unknown number get different messages,
    // but both list the valid names with their numbers, 0 to 12.
    const struct
    {
        const char* what;
        const char* keys;
        const char* message;
    } cases[] = {
        {"an unknown module", R"("SparkModule": {})",
         "component ParticleSystem: unknown field 'SparkModule' (did you mean 'ShapeModule'?)"},
        {"an unknown module key", R"("EmissionModule": {"rates": 3})",
         "component ParticleSystem, field 'EmissionModule': unknown field 'rates' (did you mean 'rate'?)"},
        {"a curve of text", R"("InitialModule": {"startSpeed": "fast"})",
         "component ParticleSystem, field 'InitialModule': field 'startSpeed' must be a number or"},
        {"a curve mode of 4", R"("SizeModule": {"curve": {"minMaxState": 4}})",
         "field 'curve': field 'minMaxState' must be an integer from 0 to 3"},
        {"a colour of three channels", R"("InitialModule": {"startColor": [1, 2, 3]})",
         "field 'startColor' must be [r, g, b, a]"},
        {"a burst count beyond a byte", R"("EmissionModule": {"m_BurstCount": 300})",
         "field 'm_BurstCount' must be an integer from 0 to 255"},
        {"a float out of range", R"("lengthInSec": 1e39)", "field 'lengthInSec' holds 1e+39, beyond the range"},
        {"an unknown mesh", R"("ShapeModule": {"mesh": "Shapes/Tr"})", "'ShapeModule': field 'mesh' names 'Shapes/Tr'"},
        {"a misspelt shape", R"("ShapeModule": {"type": "cones"})",
         "'ShapeModule': field 'type' is 'cones', which is not one of 0 'sphere', 1 'sphereSurface', 2 'hemisphere', "
         "3 'hemisphereSurface', 4 'cone', 5 'box', 6 'mesh', 7 'coneRim', 8 'coneBody', 9 'coneBodyRim', 10 'circle', "
         "11 'circleRim', 12 'line' (did you mean 'cone'?)"},
        {"a shape number past the list", R"("ShapeModule": {"type": 13})",
         "'ShapeModule': field 'type' must be a name or its number: 0 'sphere', 1 'sphereSurface',"},
        {"a collision quality of text", R"("CollisionModule": {"quality": "best"})",
         "'CollisionModule': field 'quality' is 'best', which is not one of 0 'high', 1 'medium', 2 'low'"},
    };
    for (const auto& c : cases)
    {
        // The row's keys follow "type" in the component's object, so a row can hold a whole module
        // or a plain setting such as "lengthInSec".
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Sparks", "scenes": [{"name": "Main", "objects": [
                {"name": "Sparks", "components": [{"type": "ParticleSystem", )") +
            c.keys + "}]}]}]}";
        GameDescription game;
        std::string error;
        // A faulty description must be refused outright; the error text is checked afterwards even
        // when this expectation fails, so one run shows both results.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
} // namespace
