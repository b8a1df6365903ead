// Cloth in a game description: the faults found once the scene's objects are all read (the
// renderer on its own object, the mesh's vertex count, the named colliders) and those of its
// fields, each naming file, scene, object, component and field; a sound cloth is written.
#include <gtest/gtest.h>

#include <string>
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// Wraps a list of scene objects in a complete game with one scene and one mesh, "Meshes/Flag".
// That mesh has four vertices and two triangles, and the four is the count a cloth's coefficients
// are held against.
std::string ClothGame(const std::string& objects)
{
    return R"({"companyName": "Studio", "productName": "Cloth",
               "meshes": [{"path": "Meshes/Flag", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1], [1, 0, 1]],
                           "triangles": [0, 2, 1, 1, 2, 3]}],
               "scenes": [{"name": "Main", "objects": [)" +
           objects + "]}]}";
}

// The renderer with its mesh is put before the cloth on the same object, so a case built with this
// helper can only fail on the cloth's own fields.
std::string Flag(const std::string& cloth)
{
    return R"({"name": "Flag", "components": [{"type": "SkinnedMeshRenderer", "mesh": "Meshes/Flag"}, )" + cloth + "]}";
}

// Three objects without enclosing brackets or a trailing comma, so a case joins them to the flag
// with ", ". "Arm" exists but holds a capsule, so naming it in a sphere pair tests the collider's
// kind, whereas 'Amr' tests the name itself.
const char* kClothColliders = R"({"name": "Ball", "components": [{"type": "SphereCollider"}]},
    {"name": "Knee", "components": [{"type": "SphereCollider"}]},
    {"name": "Arm", "components": [{"type": "CapsuleCollider"}]})";
// Each expected fault begins with this text, so a fault that names the wrong object or component
// fails its case.
const std::string kClothWhere = "game.json: scene 'Main', object 'Flag', component Cloth";
} // namespace

TEST(ClothWriters, ClothIsCheckedOnceTheSceneIsReadAndWritten)
{
    // The sound cloth gives three coefficients for four vertices, so fewer records than vertices
    // are accepted, while five for four are refused. Its sphere entries show both accepted
    // lengths, one name and two.
    const struct
    {
        const char* what;
        std::string objects;
        std::string message; // empty: written
    } cases[] = {
        {"a sound cloth",
         std::string(kClothColliders) + ", " +
             Flag(R"({"type": "Cloth", "damping": 0.2, "solverFrequency": 240, "coefficients":
                 [{"maxDistance": 0}, {"maxDistance": 0}, {"maxDistance": 1, "collisionSphereDistance": 0.1}],
                 "capsuleColliders": ["Arm"], "sphereColliders": [["Ball"], ["Ball", "Knee"]]})"),
         ""},
        {"no renderer", R"({"name": "Flag", "components": [{"type": "Cloth"}]})",
         kClothWhere + ": a cloth needs a SkinnedMeshRenderer on its own game object"},
        {"a renderer without a mesh",
         R"({"name": "Flag", "components": [{"type": "SkinnedMeshRenderer"}, {"type": "Cloth"}]})",
         kClothWhere + ": a cloth needs its SkinnedMeshRenderer to have a mesh"},
        {"more coefficients than vertices", Flag(R"({"type": "Cloth", "coefficients": [{}, {}, {}, {}, {}]})"),
         kClothWhere + ": field 'coefficients' holds 5 records, but the mesh has 4 vertices"},
        {"a capsule that is no object",
         std::string(kClothColliders) + ", " + Flag(R"({"type": "Cloth", "capsuleColliders": ["Amr"]})"),
         kClothWhere +
             ": field 'capsuleColliders' names 'Amr', which is no game object of the scene (did you mean 'Arm'?)"},
        {"a sphere pair naming a capsule",
         std::string(kClothColliders) + ", " + Flag(R"({"type": "Cloth", "sphereColliders": [["Ball", "Arm"]]})"),
         kClothWhere + ": field 'sphereColliders' names 'Arm', which has no SphereCollider"},
        {"a pair of three",
         std::string(kClothColliders) + ", " +
             Flag(R"({"type": "Cloth", "sphereColliders": [["Ball", "Knee", "Ball"]]})"),
         kClothWhere + ": field 'sphereColliders' must hold arrays of one or two object names"},
        {"damping above 1", Flag(R"({"type": "Cloth", "damping": 2})"),
         kClothWhere + ": field 'damping' must be a number from 0 to 1"},
        {"no solver iterations", Flag(R"({"type": "Cloth", "solverFrequency": 0})"),
         kClothWhere + ": field 'solverFrequency' must be"},
        {"a misspelt field", Flag(R"({"type": "Cloth", "frction": 0.2})"),
         kClothWhere + ": unknown field 'frction' (did you mean 'friction'?)"},
    };
    // The folder, description and error text are made anew for each case, so nothing read in one
    // case reaches the next.
    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        GameDescription game;
        std::string error;
        const bool read = ReadGameDescription(ClothGame(c.objects), "game.json", game, error);
        if (c.message.empty())
        {
            // Writing makes sense only for a description that was read, so a failure here ends the
            // test before the write.
            ASSERT_TRUE(read) << c.what << ": " << error;
            EXPECT_TRUE(WriteGameFiles(game, folder.Path(), error)) << c.what << ": " << error;
        }
        else
        {
            EXPECT_FALSE(read) << c.what;
            // The expected text may be just a part of the error: the solver case stops at "must
            // be" and leaves the accepted range open.
            EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        }
    }
}
