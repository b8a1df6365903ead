// The legacy particle components written by the game builder: each read back by the persistent
// manager into the engine's own component, and the faults of a description, each naming its place.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/LegacyParticleAnimator.h"
#include "Runtime/Particles/LegacyShapeEmitters.h"
#include "Runtime/Particles/LegacyWorldParticleCollider.h"
#include "Runtime/Renderers/LegacyParticleRenderer.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// The two emitters sit on different game objects because a game object may have only one. Most
// values are chosen to be told apart on reading back: minSize 0.2 against maxSize 0.4, or five
// colours counting from 1 to 20, so a swapped or shifted field shows up. The mesh path
// "Shapes/Tri" must match the entry under "meshes".
const char* const kLegacyParticleGame = R"({"companyName": "Studio", "productName": "Sparks",
    "meshes": [{"path": "Shapes/Tri", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]}],
    "scenes": [{"name": "Main", "objects": [
        {"name": "Round", "components": [
            {"type": "EllipsoidParticleEmitter", "emit": false, "minSize": 0.2, "maxSize": 0.4, "minEnergy": 1,
             "maxEnergy": 2, "minEmission": 5, "maxEmission": 6, "worldVelocity": [0, 1, 0],
             "localVelocity": [1, 0, 0], "rndVelocity": [0, 0, 2], "emitterVelocityScale": 0.5,
             "tangentVelocity": [3, 0, 0], "angularVelocity": 45, "rndAngularVelocity": 10, "rndRotation": true,
             "useWorldSpace": false, "oneShot": true, "enabled": false, "ellipsoid": [2, 0, 1],
             "minEmitterRange": 0.5},
            {"type": "ParticleAnimator", "doesAnimateColor": false,
             "colorAnimation": [[1, 2, 3, 4], [5, 6, 7, 8], [9, 10, 11, 12], [13, 14, 15, 16], [17, 18, 19, 20]],
             "worldRotationAxis": [0, 1, 0], "localRotationAxis": [1, 0, 0], "sizeGrow": 0.5,
             "rndForce": [1, 1, 1], "force": [0, -9, 0], "damping": 0.25, "stopSimulation": true,
             "autodestruct": true},
            {"type": "WorldParticleCollider", "bounceFactor": 0.75, "collisionEnergyLoss": 0.5, "collidesWith": 5,
             "sendCollisionMessage": true, "minKillVelocity": 2},
            {"type": "ParticleRenderer", "renderMode": "stretched", "lengthScale": 3, "velocityScale": 0.5,
             "maxParticleSize": 0.75, "cameraVelocityScale": 0.25, "xTile": 4, "yTile": 2, "cycles": 2}]},
        {"name": "Shaped", "components": [
            {"type": "MeshParticleEmitter", "mesh": "Shapes/Tri", "interpolateTriangles": true, "systematic": true,
             "minNormalVelocity": 1, "maxNormalVelocity": 2, "maxEmission": 7}]}]}]})";

// Writes the game anew for each test, then lets the test fetch a component by its type and the
// name of its game object.
class LegacyParticleWritersTest : public WrittenResourcesTest
{
protected:
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        WriteGame(kLegacyParticleGame);
    }
    // Takes the class ID from T, so the type asked for and the type cast to cannot differ. A
    // missing component is reported with the object's name, but the null is still returned: EXPECT
    // does not stop the caller, and a test must assert on the result before using it.
    template<class T> T* Load(const char* name)
    {
        auto* component = dynamic_pptr_cast<T>(LoadComponentOf(T::GetClassIDStatic(), name));
        EXPECT_NE(component, nullptr) << name;
        return component;
    }
};

TEST_F(LegacyParticleWritersTest, EveryComponentLoadsIntoTheEnginesOwn)
{
    EllipsoidParticleEmitter* emitter = Load<EllipsoidParticleEmitter>("Round");
    ASSERT_NE(emitter, nullptr);
    // "emit" and "enabled" are separate keys that are both false in the description, so each has
    // its own check.
    EXPECT_FALSE(emitter->IsEmitting());
    EXPECT_FALSE(emitter->GetEnabled());
    // Compared exactly, not within a tolerance: the decimal 0.2 has to come back as the very float
    // that the literal 0.2f stands for.
    EXPECT_EQ(0.2f, emitter->minSize);
    EXPECT_EQ(0.4f, emitter->maxSize);
    EXPECT_EQ(1.0f, emitter->minEnergy);
    EXPECT_EQ(2.0f, emitter->maxEnergy);
    EXPECT_EQ(5.0f, emitter->minEmission);
    EXPECT_EQ(6.0f, emitter->maxEmission);
    EXPECT_EQ(Vector3f(0, 1, 0), emitter->worldVelocity);
    EXPECT_EQ(Vector3f(1, 0, 0), emitter->localVelocity);
    EXPECT_EQ(Vector3f(0, 0, 2), emitter->rndVelocity);
    EXPECT_EQ(0.5f, emitter->emitterVelocityScale);
    EXPECT_EQ(Vector3f(3, 0, 0), emitter->tangentVelocity);
    EXPECT_EQ(45.0f, emitter->angularVelocity);
    EXPECT_EQ(10.0f, emitter->rndAngularVelocity);
    EXPECT_TRUE(emitter->rndRotation);
    EXPECT_FALSE(emitter->useWorldSpace);
    EXPECT_TRUE(emitter->oneShot);
    EXPECT_EQ(Vector3f(2, 0, 1), emitter->ellipsoid);
    EXPECT_EQ(0.5f, emitter->minEmitterRange);

    ParticleAnimator* animator = Load<ParticleAnimator>("Round");
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->doesAnimateColor);
    // Index 2 is the third colour, [9, 10, 11, 12]. The channels are whole byte values, not
    // fractions from 0 to 1, and comparing the packed integers checks all four at once.
    EXPECT_EQ(ColorRGBA32(9, 10, 11, 12).GetUInt32(), animator->colorAnimation[2].GetUInt32());
    EXPECT_EQ(Vector3f(0, 1, 0), animator->worldRotationAxis);
    EXPECT_EQ(Vector3f(1, 0, 0), animator->localRotationAxis);
    EXPECT_EQ(0.5f, animator->sizeGrow);
    EXPECT_EQ(Vector3f(1, 1, 1), animator->rndForce);
    EXPECT_EQ(Vector3f(0, -9, 0), animator->force);
    EXPECT_EQ(0.25f, animator->damping);
    EXPECT_TRUE(animator->stopSimulation);
    EXPECT_TRUE(animator->GetAutodestruct());

    WorldParticleCollider* collider = Load<WorldParticleCollider>("Round");
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(0.75f, collider->bounceFactor);
    EXPECT_EQ(0.5f, collider->collisionEnergyLoss);
    // The mask is kept as plain bits: 5 is binary 101, which selects layers 0 and 2.
    EXPECT_EQ(5u, collider->collidesWith.m_Bits);
    EXPECT_TRUE(collider->sendCollisionMessage);
    EXPECT_EQ(2.0f, collider->minKillVelocity);

    ParticleRenderer* renderer = Load<ParticleRenderer>("Round");
    ASSERT_NE(renderer, nullptr);
    // The description's word "stretched" has to arrive as this engine constant.
    EXPECT_EQ(kQuadStretchBehind, renderer->GetRenderMode());
    EXPECT_EQ(3.0f, renderer->lengthScale);
    EXPECT_EQ(0.5f, renderer->velocityScale);
    EXPECT_EQ(0.75f, renderer->maxParticleSize);
    EXPECT_EQ(0.25f, renderer->cameraVelocityScale);
    EXPECT_EQ(4, renderer->GetXTile());
    EXPECT_EQ(2, renderer->GetYTile());
    EXPECT_EQ(2.0f, renderer->GetCycles());
    // The frames are built here before they are counted. With 4 tiles across and 2 down there are
    // 4 x 2 = 8, so this also shows that the tile counts work together and not just as stored
    // numbers.
    renderer->BuildUVFrames();
    EXPECT_EQ(8, renderer->GetUVFrameCount());

    MeshParticleEmitter* shaped = Load<MeshParticleEmitter>("Shaped");
    ASSERT_NE(shaped, nullptr);
    EXPECT_TRUE(shaped->interpolateTriangles);
    EXPECT_TRUE(shaped->systematic);
    EXPECT_EQ(1.0f, shaped->minNormalVelocity);
    EXPECT_EQ(2.0f, shaped->maxNormalVelocity);
    EXPECT_EQ(7.0f, shaped->maxEmission);
    // The description names the mesh by path, but the component holds a reference. Following it to
    // a mesh with the triangle's 3 vertices shows that the path was resolved to the right object.
    Mesh* mesh = shaped->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(3u, mesh->GetVertexCount());
}

// Uses no fixture, since these descriptions are refused while being read and no game gets written.
TEST(LegacyParticleDescriptions, FaultsNameTheirPlace)
{
    const struct
    {
        const char* what;
        // One or more component objects separated by commas, placed inside the brackets of a
        // components array. The case with two emitters needs this, because its fault lies in the
        // pair and not in either one.
        const char* components;
        // A fragment of the error. The negative size case stops after "from 0 to", so it does not
        // depend on the upper limit.
        const char* message;
    } cases[] = {
        {"an unknown emitter key", R"({"type": "EllipsoidParticleEmitter", "ellipsoids": [1, 1, 1]})",
         "object 'Sparks', component EllipsoidParticleEmitter: unknown field 'ellipsoids' (did you mean 'ellipsoid'?)"},
        {"a negative size", R"({"type": "EllipsoidParticleEmitter", "minSize": -1})",
         "component EllipsoidParticleEmitter: field 'minSize' must be a number from 0 to"},
        {"an unknown mesh", R"({"type": "MeshParticleEmitter", "mesh": "Shapes/Tr"})",
         "component MeshParticleEmitter: field 'mesh' names 'Shapes/Tr'"},
        {"two emitters", R"({"type": "MeshParticleEmitter"}, {"type": "EllipsoidParticleEmitter"})",
         "a game object has one particle emitter"},
        {"four colour keys", R"({"type": "ParticleAnimator", "colorAnimation": [[1, 2, 3, 4]]})",
         "component ParticleAnimator: field 'colorAnimation' must be an array of exactly five colours"},
        {"a damping above 1", R"({"type": "ParticleAnimator", "damping": 2})",
         "component ParticleAnimator: field 'damping' must be a number from 0 to 1"},
        {"an unknown render mode", R"({"type": "ParticleRenderer", "renderMode": "mesh"})",
         "component ParticleRenderer: field 'renderMode' is 'mesh', which is not one of"},
        {"no tiles", R"({"type": "ParticleRenderer", "xTile": 0})",
         "component ParticleRenderer: field 'xTile' must be an integer from 1 to 256"},
        {"a mask of text", R"({"type": "WorldParticleCollider", "collidesWith": "all"})",
         "component WorldParticleCollider: field 'collidesWith' must be an integer"},
    };
    for (const auto& c : cases)
    {
        // The object is named Sparks to fit the expected text. The game lists no meshes, so the
        // path "Shapes/Tr" cannot be found.
        const std::string text =
            std::string(R"({"companyName": "Studio", "productName": "Sparks", "scenes": [{"name": "Main", "objects": [
                {"name": "Sparks", "components": [)") +
            c.components + "]}]}]}";
        GameDescription game;
        std::string error;
        // Failures here do not end the loop, and c.what tells which case went wrong.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Most fragments begin at the component, so the file and the scene are looked for
        // separately here and below.
        EXPECT_NE(error.find("game.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("scene 'Main'"), std::string::npos) << c.what << ": " << error;
    }
}
} // namespace
