// Joints and character controllers in a game description: the faults found once the scene's
// objects are all read (the connected body and the joint's own body), each naming file, scene,
// object, component and field; a scene whose joints are sound is written.
#include <gtest/gtest.h>

#include <string>
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"

namespace
{
// The argument is spliced as it stands into the brackets of the objects array, so it must be a
// comma-separated list of JSON objects with no comma at either end. The scene is called Main
// because the expected messages quote that name.
std::string Game(const std::string& objects)
{
    return R"({"companyName": "Studio", "productName": "Joints", "scenes": [{"name": "Main", "objects": [)" + objects +
           "]}]}";
}

// Cases that use this object append text starting with a comma, so it must end without one. It
// gives a joint a body to connect to: "Frame" resolves to it, while "Fram", one letter short,
// resolves to nothing.
const char* kFrame = R"({"name": "Frame", "components": [{"type": "Rigidbody", "isKinematic": true}]})";
} // namespace

TEST(JointWriters, ConnectedBodiesAndOwnBodiesAreCheckedOnceTheSceneIsRead)
{
    // The first case has to pass and the others have to be refused. Each refused scene is kept
    // sound apart from one fault, so the error can only come from the check it is meant for.
    const struct
    {
        const char* what;
        std::string objects;
        // Matched as a substring, so a case may leave out the file, scene and object that lead the
        // full message.
        const char* message; // empty: written
    } cases[] = {
        {"a sound scene", std::string(kFrame) + R"(, {"name": "Door", "components": [{"type": "Rigidbody"},
             {"type": "HingeJoint", "connectedBody": "Frame", "axis": [0, 1, 0], "useLimits": true,
              "limits": {"min": -90, "max": 0}, "breakForce": 500},
             {"type": "SpringJoint", "maxDistance": 1}, {"type": "FixedJoint"},
             {"type": "ConfigurableJoint", "xMotion": "limited", "linearLimit": {"limit": 0.5},
              "slerpDrive": {"mode": 3, "positionSpring": 10}, "rotationDriveMode": "slerp"},
             {"type": "CharacterJoint", "connectedBody": "Frame", "swingAxis": [0, 0, 1],
              "lowTwistLimit": {"limit": -45}, "swing1Limit": {"limit": 20, "bounciness": 0.5},
              "swingLimitSpring": {"spring": 5}, "enableProjection": true}]},
             {"name": "Walker", "components": [{"type": "CharacterController", "height": 1.8, "center": [0, 0.9, 0]}]})",
         ""},
        {"a connected body that is no object",
         std::string(kFrame) + R"(, {"name": "Door", "components": [{"type": "Rigidbody"},
             {"type": "HingeJoint", "connectedBody": "Fram"}]})",
         "game.json: scene 'Main', object 'Door', component HingeJoint: field 'connectedBody' names 'Fram', which is "
         "no game object of the scene"},
        {"a connected body without a Rigidbody",
         R"({"name": "Wall"}, {"name": "Door", "components": [{"type": "Rigidbody"},
             {"type": "FixedJoint", "connectedBody": "Wall"}]})",
         "component FixedJoint: field 'connectedBody' names 'Wall', which has no Rigidbody"},
        {"the joint's own body",
         R"({"name": "Door", "components": [{"type": "Rigidbody"}, {"type": "SpringJoint", "connectedBody": "Door"}]})",
         "component SpringJoint: field 'connectedBody' names the joint's own game object: it is illegal for a joint "
         "to connect a rigid body to itself"},
        {"a joint without a body", R"({"name": "Door", "components": [{"type": "ConfigurableJoint"}]})",
         "game.json: scene 'Main', object 'Door', component ConfigurableJoint: a joint needs a Rigidbody on its own "
         "game object"},
    };
    for (const auto& c : cases)
    {
        // Folder, description and error text are made anew for each case, so nothing read or
        // reported earlier can satisfy a later check.
        TemporaryFolder folder;
        GameDescription game;
        std::string error;
        const bool read = ReadGameDescription(Game(c.objects), "game.json", game, error);
        if (std::string(c.message).empty())
        {
            // A failed read ends the whole test here, since writing a half-read description would
            // prove nothing.
            ASSERT_TRUE(read) << c.what << ": " << error;
            EXPECT_TRUE(WriteGameFiles(game, folder.Path(), error)) << c.what << ": " << error;
        }
        else
        {
            // A wrongly accepted scene is recorded without stopping, so the remaining cases still
            // run.
            EXPECT_FALSE(read) << c.what;
            EXPECT_NE(std::string::npos, error.find(c.message)) << c.what << ": " << error;
        }
    }
}
