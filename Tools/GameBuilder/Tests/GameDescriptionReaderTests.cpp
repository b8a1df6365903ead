// Reading a game description: what a complete one gives, and a table of faulty ones with the
// message each must produce (file, place and field).
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Quaternion.h"

#include <map>
#include <string>
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/GameTagsAndLayers.h"

namespace
{
// A valid description; the cases below replace one part of it.
std::string Description(const std::string& scenes, const std::string& extra = std::string())
{
    // The extra text goes in front of "scenes", so each member in it must end with a comma and a
    // space, as in "tags": ["Player"], followed by a blank. With no extra text the result is the
    // smallest description the reader accepts, provided the scenes are valid.
    return R"({"companyName": "Studio", "productName": "Game", )" + extra + R"("scenes": )" + scenes + "}";
}

// The "%s" is a marker that WithComponent finds and replaces; no printf call ever sees it. The
// scene "Menu" and the object "Player" are also the names spelt out in the expected error
// messages, so renaming either here breaks the fault table.
const char* const kOneObject = R"([{"name": "Menu", "objects": [{"name": "Player", "components": [%s]}]}])";

// Wraps the JSON of one component, or of several separated by commas, in a game with one object.
// The game declares a script source, because script components are refused without one, and a test
// about a script's fields would otherwise stop at that earlier fault.
std::string WithComponent(const std::string& component)
{
    std::string scenes = kOneObject;
    // Replaces the two characters of the marker. The marker must be present: find would otherwise
    // return npos and replace would throw. Percent signs in the component itself do no harm, as
    // nothing is formatted.
    scenes.replace(scenes.find("%s"), 2, component);
    return Description(scenes, R"("scripts": {"sources": ["A.cs"]}, )");
}

bool Read(const std::string& text, GameDescription& game, std::string& error)
{
    // No file is opened. "sample.json" is only the name the reader puts at the start of its
    // messages, and the expected faults begin with it.
    return ReadGameDescription(text, "sample.json", game, error);
}
} // namespace

// Covers the forms a description can take in one pass: settings given and left out, a game's own
// tags, a parent and its child, and script fields whose kind is either inferred or stated.
TEST(GameDescriptionReader, ReadsAGameWithItsHierarchyScriptsAndSettings)
{
    // "Root" is listed before "Child" because a parent must come before the objects that name it.
    // The second scene has an empty object list, which is allowed, whereas an empty list of scenes
    // is a fault.
    const std::string text = R"({
        "companyName": "Studio", "productName": "Game",
        "settings": {"defaultScreenWidth": 640, "colorSpace": "linear", "fixedTimestep": 0.01, "runInBackground": false,
                     "gpuSkinning": true},
        "tags": ["Enemy", "Pickup"],
        "scripts": {"assembly": "Game.dll", "sources": ["Scripts/A.cs"]},
        "scenes": [
            {"name": "Main", "objects": [
                {"name": "Root", "layer": 5, "tag": "Pickup", "components": [
                    {"type": "Transform", "position": [1, 2, 3], "rotation": [0, 0, 1, 0], "scale": [2, 2, 2]}]},
                {"name": "Child", "parent": "Root", "active": false, "components": [
                    {"type": "Script", "class": "Game.Mover", "enabled": false,
                     "fields": {"speed": 2.5, "count": 3, "label": "x", "on": true, "dir": [1, 0, 0],
                                "half": {"type": "float", "value": 2}, "tint": {"type": "Color", "value": [1, 0, 0, 1]}}}]}
            ]},
            {"name": "Second", "objects": []}
        ]})";
    GameDescription game;
    std::string error;
    // The reader's message is streamed into the failure, so a description that is refused says
    // why. The test stops here, since the checks below index into scenes and objects that would
    // not exist.
    ASSERT_TRUE(Read(text, game, error)) << error;
    EXPECT_EQ(640, game.settings.defaultScreenWidth);
    // The colour space is written as a word and kept as a number; "linear" becomes 1.
    EXPECT_EQ(1, game.settings.colorSpace);
    EXPECT_FLOAT_EQ(0.01f, game.settings.fixedTimestep);
    EXPECT_FALSE(game.settings.runInBackground);
    EXPECT_TRUE(game.settings.gpuSkinning);
    EXPECT_EQ(768, game.settings.defaultScreenHeight); // not given: the default
    EXPECT_EQ("Game.dll", game.assemblyName);
    // The sizes are asserted before the vectors are indexed, so a missing scene or object ends the
    // test instead of reading past the end.
    ASSERT_EQ(2u, game.scenes.size());
    const SceneDescription& main = game.scenes[0];
    ASSERT_EQ(2u, main.objects.size());
    EXPECT_EQ(5u, main.objects[0].layer);
    // The object keeps the tag's name, and the number is looked up against the game's own list.
    // "Pickup" is the second entry, so it is 20000 + 1.
    EXPECT_EQ(20001, TagNumberForName(game, main.objects[0].tag));
    EXPECT_EQ(3.0f, main.objects[0].position[2]);
    // The rotation is stored in the written order x, y, z, w, so index 2 is z. [0, 0, 1, 0] has
    // length 1, as the reader requires of a quaternion.
    EXPECT_EQ(1.0f, main.objects[0].rotation[2]);
    // A parent is kept as an index into the scene's object list, with -1 for an object that has
    // none. "Child" therefore holds 0, the position of "Root".
    EXPECT_EQ(-1, main.objects[0].parent);
    EXPECT_EQ(0, main.objects[1].parent);
    EXPECT_FALSE(main.objects[1].active);
    ASSERT_EQ(1u, main.objects[1].scripts.size());
    const ScriptComponentDescription& script = main.objects[1].scripts[0];
    // The class is written as "Game.Mover" and split at the dot into the namespace "Game" and the
    // class name "Mover".
    EXPECT_EQ("Mover", script.className);
    EXPECT_EQ("Game", script.nameSpace);
    EXPECT_FALSE(script.enabled);
    // Fields keep the order they are written in; their kinds come from their form or their type.
    const ScriptValue::Kind kinds[] = {ScriptValue::kFloat, ScriptValue::kInt,     ScriptValue::kString,
                                       ScriptValue::kBool,  ScriptValue::kVector3, ScriptValue::kFloat,
                                       ScriptValue::kColor};
    // This has to be an ASSERT, because the loop below uses the field's index on the table of
    // seven kinds, and an eighth field would read past its end.
    ASSERT_EQ(7u, script.fields.size());
    // A bare 2.5 is a float, a bare 3 an integer and an array of three numbers a Vector3. The last
    // two fields state their type: "half" is written as 2 and would be an integer without it, and
    // "tint" is an array of four numbers that is to be a colour.
    for (size_t i = 0; i < script.fields.size(); ++i)
        EXPECT_EQ(kinds[i], script.fields[i].value.kind) << script.fields[i].name;
    EXPECT_EQ("speed", script.fields[0].name);
    EXPECT_EQ(3, script.fields[1].value.integer);
    // "half" is written without a decimal point, but its stated type puts the value in the
    // floating-point member and not in the integer one.
    EXPECT_EQ(2.0, script.fields[5].value.number);
    // Index 3 is the fourth number of "tint" [1, 0, 0, 1], its alpha.
    EXPECT_EQ(1.0, script.fields[6].value.numbers[3]);
}

// Gives a value to each audio setting checked below and reads them back, then reads a game without
// an "audio" object to see the defaults.
TEST(GameDescriptionReader, ReadsTheAudioSettings)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(Description(R"([{"name": "A", "objects": []}])",
                                 R"("audio": {"volume": 0.5, "speakerMode": "mono", )"
                                 R"("dspBufferSize": 256, "sampleRate": 22050, "rolloffScale": 2, "dopplerFactor": 0, )"
                                 R"("virtualVoices": 64, "realVoices": 8, "disableAudio": true}, )"),
                     game, error))
        << error;
    EXPECT_EQ(game.audio.volume, 0.5f);
    // Speaker modes are written as words and kept as numbers: "mono" is 1, and 2 is what a game
    // gets when it names none. Writing the number itself is refused, as the fault table shows.
    EXPECT_EQ(game.audio.speakerMode, 1);
    EXPECT_EQ(game.audio.dspBufferSize, 256);
    EXPECT_EQ(game.audio.sampleRate, 22050);
    EXPECT_EQ(game.audio.rolloffScale, 2.0f);
    // Zero is a value in its own right here. It must not be mistaken for a setting left out and
    // replaced by a default.
    EXPECT_EQ(game.audio.dopplerFactor, 0.0f);
    EXPECT_EQ(game.audio.virtualVoices, 64);
    EXPECT_EQ(game.audio.realVoices, 8);
    EXPECT_TRUE(game.audio.disableAudio);
    // A fresh description is used so that values from the first read, such as mono or the disabled
    // audio, cannot be left behind and taken for defaults.
    GameDescription defaults;
    ASSERT_TRUE(Read(Description(R"([{"name": "A", "objects": []}])"), defaults, error));
    EXPECT_EQ(defaults.audio.speakerMode, 2);
    EXPECT_FALSE(defaults.audio.disableAudio);
}

// The built-in tags have fixed small numbers, and the game's own follow from 20000 in the order
// they are listed. Reordering a game's list therefore changes the numbers of its tags.
TEST(GameDescriptionReader, TagNumbersAreTheBuiltInOnesThenTheGamesFrom20000)
{
    GameDescription game;
    // The tags are set by hand, without reading any JSON, so a failure here points at the lookup
    // and not at the reader.
    game.tags = {"Enemy", "Pickup"};
    EXPECT_EQ(0, TagNumberForName(game, "Untagged"));
    EXPECT_EQ(5, TagNumberForName(game, "MainCamera"));
    EXPECT_EQ(7, TagNumberForName(game, "GameController"));
    // A game's tag gets 20000 plus its index: "Enemy" at index 0 is 20000 and "Pickup" at index 1
    // is 20001.
    EXPECT_EQ(20000, TagNumberForName(game, "Enemy"));
    EXPECT_EQ(20001, TagNumberForName(game, "Pickup"));
    // Names are matched with their case, so "enemy" is not "Enemy". An unknown name gives -1,
    // which no tag checked here has.
    EXPECT_EQ(-1, TagNumberForName(game, "enemy"));
}

namespace
{
// One faulty description and the error it must give. A case should hold a single fault, because
// the reader reports one message and a second mistake could be the one it meets first.
struct FaultCase
{
    // Printed when a check fails, to tell which case it was; it plays no part in the comparison.
    const char* what;
    std::string text;
    // Normally the whole error, character for character. A message that ends in a space is only
    // the start of the error, for endings this table does not want to fix, such as the parser's
    // own text or the rest of the list of component types. It must not be empty, since the test
    // looks at its last character.
    std::string message;
};

// The strings are put together at run time from the helpers, which is why this is a function and
// not a constant table. Faults run from the file as a whole through scenes, objects and components
// down to single script fields. To add a case, break one part of a valid description and write out
// the error in full.
std::vector<FaultCase> FaultCases()
{
    // Unlike kOneObject, this template leaves the whole object open, so a case can leave out the
    // name, set a layer or a parent, or list several objects.
    const std::string object = R"([{"name": "Menu", "objects": [%s]}])";
    // Takes the JSON of one or more objects. The parent cases pass several separated by commas:
    // "Player" before "World" tests the order, and two objects called "World" before "Player" test
    // an ambiguous name. No scripts are declared, which is what the case of a script without
    // sources relies on; other script cases use WithComponent.
    auto withObject = [&](const std::string& body) {
        std::string scenes = object;
        scenes.replace(scenes.find("%s"), 2, body);
        // The game has a tag list holding only "Enemy", so the tag "Boss" fails because it is
        // missing from the list and not because there is none.
        return Description(scenes, R"("tags": ["Enemy"], )");
    };
    // Fits both helpers, as each names its scene "Menu". It stops before any punctuation because
    // messages go on in two ways: ": field" for a fault of the object itself, and ", component"
    // with the type or the script's class for a fault inside a component. Cases with their own
    // scene, and faults found for the file as a whole, spell out their prefix.
    const std::string where = "sample.json: scene 'Menu', object 'Player'";
    // Many values sit just outside a limit: layer 32, byte 256, reverb preset 28, joystick 12. The
    // integer cases also catch narrowing: 4294967296 is 2^32, which would wrap to 0 in 32 bits,
    // and 18446744073709551611 is 2^64 - 5, which read as a signed number would be -5 and seem to
    // fit. 3.5e38 fits a double but no float, so the component reports it; 1e400 fits neither and
    // is reported by its path in the JSON.
    return {
        {"not JSON", "{\"companyName\": ", "sample.json: not valid JSON: "},
        {"not an object", "[1, 2]", "sample.json: the description must be an object"},
        {"no product name", R"({"companyName": "S", "scenes": [{"name": "A", "objects": []}]})",
         "sample.json: field 'productName' is missing"},
        {"misspelt key", Description(R"([{"name": "A", "objects": []}])", R"("setings": {}, )"),
         "sample.json: unknown field 'setings' (did you mean 'settings'?)"},
        {"setting in another case",
         Description(R"([{"name": "A", "objects": []}])", R"("settings": {"fixedTimeStep": 0.1}, )"),
         "sample.json: 'settings': unknown field 'fixedTimeStep' (did you mean 'fixedTimestep'?)"},
        {"no scenes", Description("[]"), "sample.json: field 'scenes' must be a non-empty array of scenes"},
        {"two scenes of one name", Description(R"([{"name": "A", "objects": []}, {"name": "A", "objects": []}])"),
         "sample.json: scene 'A': another scene has the same name"},
        {"scene name with a folder", Description(R"([{"name": "x/A", "objects": []}])"),
         "sample.json: scene 'x/A': field 'name' must be a non-empty name without '/', '\\' or '.'"},
        {"setting out of range",
         Description(R"([{"name": "A", "objects": []}])", R"("settings": {"renderingPath": 7}, )"),
         "sample.json: 'settings': field 'renderingPath' must be an integer from 0 to 3"},
        {"time scale out of range",
         Description(R"([{"name": "A", "objects": []}])", R"("settings": {"timeScale": 101}, )"),
         "sample.json: 'settings': field 'timeScale' must be a number from 0 to 100"},
        {"speaker mode by number", Description(R"([{"name": "A", "objects": []}])", R"("audio": {"speakerMode": 2}, )"),
         "sample.json: 'audio': field 'speakerMode' must be a string"},
        {"unknown speaker mode",
         Description(R"([{"name": "A", "objects": []}])", R"("audio": {"speakerMode": "6.1"}, )"),
         "sample.json: 'audio': field 'speakerMode' must be \"mono\", \"stereo\", \"quad\", \"surround\", \"5.1\", "
         "\"7.1\" or \"matrix\""},
        {"audio buffer out of range",
         Description(R"([{"name": "A", "objects": []}])", R"("audio": {"dspBufferSize": 10000}, )"),
         "sample.json: 'audio': field 'dspBufferSize' must be an integer from 0 to 8192"},
        {"colour space", Description(R"([{"name": "A", "objects": []}])", R"("settings": {"colorSpace": "srgb"}, )"),
         "sample.json: 'settings': field 'colorSpace' must be \"gamma\" or \"linear\""},
        {"object without a name", withObject(R"({"layer": 1})"),
         "sample.json: scene 'Menu', object #1: field 'name' is missing"},
        {"layer out of range", withObject(R"({"name": "Player", "layer": 32})"),
         where + ": field 'layer' must be an integer from 0 to 31"},
        {"unknown tag", withObject(R"({"name": "Player", "tag": "Boss"})"),
         where + ": field 'tag' names the unknown tag 'Boss' (add it to 'tags')"},
        {"parent listed later", withObject(R"({"name": "Player", "parent": "World"}, {"name": "World"})"),
         where + ": field 'parent' names 'World', which is not an object listed before it"},
        {"ambiguous parent",
         withObject(R"({"name": "World"}, {"name": "World"}, {"name": "Player", "parent": "World"})"),
         where + ": field 'parent' names 'World', which more than one object of the scene is called"},
        {"position of two numbers",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "position": [1, 2]}]})"),
         where + ", component Transform: field 'position' must be an array of 3 numbers"},
        {"position with text",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "position": [1, "2", 3]}]})"),
         where + ", component Transform: field 'position' must be an array of 3 numbers"},
        {"rotation not unit",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "rotation": [0, 0, 0, 2]}]})"),
         where + ", component Transform: field 'rotation' must be a unit quaternion [x, y, z, w]"},
        {"rotation of three numbers",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "rotation": [0, 90, 0]}]})"),
         where + ", component Transform: field 'rotation' must be a quaternion [x, y, z, w] (or use \"eulerAngles\": "
                 "[x, y, z] in degrees)"},
        {"rotation given twice",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "rotation": [0, 0, 0, 1], )"
                    R"("eulerAngles": [0, 90, 0]}]})"),
         where + ", component Transform: field 'eulerAngles' gives the rotation a second time: use \"rotation\" or "
                 "\"eulerAngles\""},
        {"euler angles of two numbers",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "eulerAngles": [0, 90]}]})"),
         where + ", component Transform: field 'eulerAngles' must be an array of 3 numbers"},
        {"misspelt transform field",
         withObject(R"({"name": "Player", "components": [{"type": "Transform", "postion": [1, 2, 3]}]})"),
         where + ", component Transform: unknown field 'postion' (did you mean 'position'?)"},
        {"misspelt object field", withObject(R"({"name": "Player", "actve": false})"),
         where + ": unknown field 'actve' (did you mean 'active'?)"},
        {"two transforms",
         withObject(R"({"name": "Player", "components": [{"type": "Transform"}, {"type": "Transform"}]})"),
         where + ", component Transform: a game object has only one Transform"},
        {"unknown component", withObject(R"({"name": "Player", "components": [{"type": "Skybox"}]})"),
         where + ": component type 'Skybox' is not one the builder writes; it writes Transform, Camera, Script, "
                 "Light, "},
        {"massless body", withObject(R"({"name": "Player", "components": [{"type": "Rigidbody", "mass": 0}]})"),
         where + ", component Rigidbody: field 'mass' must be a number from 1e-07 to 1e+09"},
        {"odd constraints",
         withObject(R"({"name": "Player", "components": [{"type": "Rigidbody", "constraints": 3}]})"),
         where + ", component Rigidbody: field 'constraints' is a sum of 2, 4, 8 (frozen positions) and 16, 32, "
                 "64 (frozen rotations)"},
        {"short constant force",
         withObject(R"({"name": "Player", "components": [{"type": "ConstantForce", "torque": [0, 1]}]})"),
         where + ", component ConstantForce: field 'torque' must be an array of 3 numbers"},
        {"constant force with a typo",
         withObject(R"({"name": "Player", "components": [{"type": "ConstantForce", "relativeforce": [0, 1, 0]}]})"),
         where + ", component ConstantForce: unknown field 'relativeforce' (did you mean 'relativeForce'?)"},
        {"negative box size",
         withObject(R"({"name": "Player", "components": [{"type": "BoxCollider", "size": [1, -1, 1]}]})"),
         where + ", component BoxCollider: field 'size' must hold numbers from 0 to 1000000"},
        {"unknown physic material",
         withObject(R"({"name": "Player", "components": [{"type": "SphereCollider", "material": "Ice"}]})"),
         where + ", component SphereCollider: field 'material' names 'Ice', which is not the path of one of the "
                 "game's physic materials"},
        {"capsule axis",
         withObject(R"({"name": "Player", "components": [{"type": "CapsuleCollider", "direction": "w"}]})"),
         where + ", component CapsuleCollider: field 'direction' is 'w', which is not one of 'x', 'y', 'z'"},
        {"concave trigger mesh",
         withObject(
             R"({"name": "Player", "components": [{"type": "MeshCollider", "mesh": "Cube", "isTrigger": true}]})"),
         where + ", component MeshCollider: field 'isTrigger' only a convex mesh collider can be a trigger (set "
                 "\"convex\": true)"},
        {"unknown collision mesh",
         withObject(R"({"name": "Player", "components": [{"type": "MeshCollider", "mesh": "Cub"}]})"),
         where + ", component MeshCollider: field 'mesh' names 'Cub', which is neither a built-in primitive (Cube, "
                 "Sphere, Capsule, Cylinder, Plane, Quad) nor the path of one of the game's meshes (did you mean "
                 "'Cube'?)"},
        {"audio source of an unknown clip",
         withObject(R"({"name": "Player", "components": [{"type": "AudioSource", "clip": "Sounds/Bell"}]})"),
         where + ", component AudioSource: field 'clip' names 'Sounds/Bell', which is not the path of one of the "
                 "game's audio clips"},
        {"audio source ranges inverted",
         withObject(
             R"({"name": "Player", "components": [{"type": "AudioSource", "minDistance": 5, "maxDistance": 2}]})"),
         where + ", component AudioSource: field 'maxDistance' must be more than 'minDistance'"},
        {"audio source roll-off by number",
         withObject(R"({"name": "Player", "components": [{"type": "AudioSource", "rolloffMode": 1}]})"),
         where + ", component AudioSource: field 'rolloffMode' must be one of 'logarithmic', 'linear', 'custom'"},
        {"echo delay out of range",
         withObject(R"({"name": "Player", "components": [{"type": "AudioEchoFilter", "delay": 6000}]})"),
         where + ", component AudioEchoFilter: field 'delay' must be an integer from 10 to 5000"},
        {"low-pass filter with a typo",
         withObject(R"({"name": "Player", "components": [{"type": "AudioLowPassFilter", "cutoff": 100}]})"),
         where + ", component AudioLowPassFilter: unknown field 'cutoff'"},
        {"reverb zone radii",
         withObject(
             R"({"name": "Player", "components": [{"type": "AudioReverbZone", "minDistance": 5, "maxDistance": 2}]})"),
         where + ", component AudioReverbZone: field 'maxDistance' must be at least 'minDistance'"},
        {"reverb zone preset",
         withObject(R"({"name": "Player", "components": [{"type": "AudioReverbZone", "reverbPreset": 28}]})"),
         where + ", component AudioReverbZone: field 'reverbPreset' must be an integer from 0 to 27"},
        {"audio clip load type",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("audioClips": [{"file": "a.wav", "path": "Sounds/A", "loadType": "stream"}], )"),
         "sample.json: audio clip #1 ('Sounds/A'): field 'loadType' is 'stream', which is not one of "
         "'decompressOnLoad', 'compressedInMemory', 'streaming' (did you mean 'streaming'?)"},
        {"bouncy material",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("physicMaterials": [{"path": "Physics/Ball", "bounciness": 1.5}], )"),
         "sample.json: physic material #1 ('Physics/Ball'): field 'bounciness' must be a number from 0 to 1"},
        {"layer out of range",
         Description(R"([{"name": "A", "objects": []}])", R"("physics": {"ignoreLayerCollisions": [[3, 40]]}, )"),
         "sample.json: 'physics': field 'ignoreLayerCollisions' must name layers 0 to 31"},
        {"misspelt component", withObject(R"({"name": "Player", "components": [{"type": "Camra"}]})"),
         where + ": component type 'Camra' is not one the builder writes (did you mean 'Camera'?); it writes "
                 "Transform, "},
        {"two cameras", withObject(R"({"name": "Player", "components": [{"type": "Camera"}, {"type": "Camera"}]})"),
         where + ", component Camera: a game object has at most one Camera"},
        {"camera near plane at 0", withObject(R"({"name": "Player", "components": [{"type": "Camera", "near": 0}]})"),
         where + ", component Camera: field 'near' must be a number from 0.01 to 1e+06"},
        {"camera far plane before the near one",
         withObject(R"({"name": "Player", "components": [{"type": "Camera", "near": 5, "far": 5}]})"),
         where + ", component Camera: field 'far' must be at least 0.01 beyond 'near'"},
        {"misspelt clear flags",
         withObject(R"({"name": "Player", "components": [{"type": "Camera", "clearFlags": "skybx"}]})"),
         where + ", component Camera: field 'clearFlags' must be \"skybox\", \"solidColor\", \"depthOnly\" or "
                 "\"nothing\" (did you mean 'skybox'?)"},
        {"camera viewport of no width",
         withObject(R"({"name": "Player", "components": [{"type": "Camera", "viewport": [0, 0, 0, 1]}]})"),
         where + ", component Camera: field 'viewport' must have a positive width and height ([x, y, width, height] "
                 "in 0..1)"},
        {"camera field misspelt",
         withObject(R"({"name": "Player", "components": [{"type": "Camera", "fieldOfVeiw": 50}]})"),
         where + ", component Camera: unknown field 'fieldOfVeiw' (did you mean 'fieldOfView'?)"},
        {"quality anti-aliasing of 3",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("quality": {"levels": [{"name": "Low", "antiAliasing": 3}]}, )"),
         "sample.json: 'quality', level 'Low': field 'antiAliasing' must be 0, 2, 4 or 8"},
        {"quality level beyond the list",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("quality": {"levels": [{"name": "Low"}], "current": 1}, )"),
         "sample.json: 'quality': field 'current' must be an integer from 0 to 0"},
        {"quality field misspelt",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("quality": {"levels": [{"name": "Low", "shadowDistanse": 3}]}, )"),
         "sample.json: 'quality', level 'Low': unknown field 'shadowDistanse' (did you mean 'shadowDistance'?)"},
        {"quality levels of one name",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("quality": {"levels": [{"name": "Low"}, {"name": "Low"}]}, )"),
         "sample.json: 'quality', level 'Low': field 'name' is the name of an earlier level"},
        {"quality level without a name",
         Description(R"([{"name": "A", "objects": []}])", R"("quality": {"levels": [{"shadows": 1}]}, )"),
         "sample.json: 'quality', level #1: field 'name' is missing"},
        {"quality level named but not listed",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("quality": {"levels": [{"name": "Low"}, {"name": "High"}], "current": "Fast"}, )"),
         "sample.json: 'quality': field 'current' names no quality level ('Fast'; the levels are 'Low', 'High')"},
        {"input axis key named in capitals",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("input": {"axes": [{"name": "Jump", "positiveButton": "Space"}]}, )"),
         "sample.json: 'input', axis #1, axis 'Jump': field 'positiveButton' names no key: 'Space' (key names are "
         "lower case, such as \"space\", \"left shift\", \"a\", \"mouse 0\" or \"joystick 1 button 3\")"},
        {"input axis of an unknown type",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("input": {"axes": [{"name": "Look", "type": "mouse"}]}, )"),
         "sample.json: 'input', axis #1, axis 'Look': field 'type' must be \"keyOrMouseButton\", \"mouseMovement\" "
         "or \"joystickAxis\", not 'mouse'"},
        {"input axis joystick beyond eleven",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("input": {"axes": [{"name": "Steer", "type": "joystickAxis", "joyNum": 12}]}, )"),
         "sample.json: 'input', axis #1, axis 'Steer': field 'joyNum' must be an integer from 0 to 11"},
        {"input axis dead zone above one",
         Description(R"([{"name": "A", "objects": []}])", R"("input": {"axes": [{"name": "Steer", "dead": 1.5}]}, )"),
         "sample.json: 'input', axis #1, axis 'Steer': field 'dead' must be a number from 0 to 1"},
        {"input axis without a name",
         Description(R"([{"name": "A", "objects": []}])", R"("input": {"axes": [{"gravity": 3}]}, )"),
         "sample.json: 'input', axis #1: field 'name' is missing"},
        {"input axis field misspelt",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("input": {"axes": [{"name": "Jump", "sensitivty": 3}]}, )"),
         "sample.json: 'input', axis #1, axis 'Jump': unknown field 'sensitivty' (did you mean 'sensitivity'?)"},
        {"component without type", withObject(R"({"name": "Player", "components": [{"class": "A"}]})"),
         where + ", component #1: field 'type' is missing"},
        {"script without sources",
         withObject(R"({"name": "Player", "components": [{"type": "Script", "class": "A"}]})"),
         "sample.json: script components need 'scripts' with the C# sources that define them"},
        {"script without class", WithComponent(R"({"type": "Script"})"),
         where + ", component Script: field 'class' is missing"},
        {"misspelt script component field",
         WithComponent(R"({"type": "Script", "class": "Mover", "feilds": {"speed": 1.5}})"),
         where + ", component Mover: unknown field 'feilds' (did you mean 'fields'?)"},
        {"execution order of a class no component runs",
         Description(
             R"([{"name": "A", "objects": [{"name": "B", "components": [{"type": "Script", "class": "Game.Mover"}]}]}])",
             R"("scripts": {"sources": ["A.cs"], "executionOrder": {"Game.Mvoer": 5}}, )"),
         "sample.json: 'scripts', field 'executionOrder': names 'Game.Mvoer', which no script component of the "
         "scenes runs (did you mean 'Game.Mover'?)"},
        {"execution order out of range",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("scripts": {"sources": ["A.cs"], "executionOrder": {"Game.Mover": 2147483648}}, )"),
         "sample.json: 'scripts', field 'executionOrder': field 'Game.Mover' must be an integer from -2147483648 to "
         "2147483647"},
        {"script reference to an object without the script",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"next": {"type": "script Game.Mover", "value": "Player"}}})"),
         where + ", component Mover: field 'next' names 'Player', which has no Game.Mover component"},
        {"script reference of a number",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"next": {"type": "script Mover", "value": 3}}})"),
         where + ", component Mover: field 'next' must name an object of the scene with a Mover component, or be "
                 "null"},
        {"misspelt referenced object",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"next": {"type": "script Mover", "value": "Playr"}}})"),
         where + ", component Mover: field 'next' names 'Playr', which is not an object of the scene (did you mean "
                 "'Player'?)"},
        {"script field of unknown type",
         WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"speed": {"type": "decimal", "value": 1}}})"),
         where + ", component Mover: field 'speed' has the unknown type 'decimal' (bool, sbyte, byte, short, ushort, "
                 "char, int, uint, long, "
                 "ulong, float, double, string, Vector2, Vector3, Vector4, Quaternion, Rect, Color, Color32, "
                 "Matrix4x4, Bounds, LayerMask, "
                 "GameObject, Transform, AnimationCurve, Gradient, RectOffset, GUIStyle, an asset class (TextAsset, "
                 "Texture2D, Mesh, RenderTexture, Shader, Sprite, Material, BillboardAsset, PhysicMaterial, "
                 "AnimationClip, AudioClip, Font, AudioMixer, MovieTexture, PhysicsMaterial2D), \"class <Name>\", "
                 "\"script <Namespace.Class>\", or any of them followed "
                 "by \"[]\")"},
        {"int field too large",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"count": {"type": "int", "value": 4294967296}}})"),
         where + ", component Mover: field 'count' must be an integer from -2147483648 to 2147483647"},
        {"int field huge unsigned",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"count": {"type": "int", "value": 18446744073709551611}}})"),
         where + ", component Mover: field 'count' must be an integer from -2147483648 to 2147483647"},
        {"byte out of range",
         WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"level": {"type": "byte", "value": 256}}})"),
         where + ", component Mover: field 'level' must be an integer from 0 to 255"},
        {"ulong negative",
         WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"big": {"type": "ulong", "value": -1}}})"),
         where + ", component Mover: field 'big' must be an integer from 0 to 18446744073709551615"},
        {"field of null", WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"target": null}})"),
         where + ", component Mover: field 'target' must be a number, true or false, a string, an array of 2 or 3 "
                 "numbers, or {\"type\", \"value\"}"},
        {"array element of the wrong kind",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"steps": {"type": "int[]", "value": [1, "two"]}}})"),
         where + ", component Mover: field 'steps[1]' must be an integer from -2147483648 to 2147483647"},
        {"class elements of different fields",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"legs": {"type": "class Leg[]", "value": [{"a": 1}, {"b": 1}]}}})"),
         where + ", component Mover: field 'legs[1]' must give the same fields in the same order as element 0"},
        {"class member of the wrong kind",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"leg": {"type": "class Leg", "value": {"a": {"type": "Vector4", "value": [1]}}}}})"),
         where + ", component Mover, field 'leg': field 'a' must be an array of 4 numbers"},
        {"reference to a missing object",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"target": {"type": "GameObject", "value": "Nobody"}}})"),
         where + ", component Mover: field 'target' names 'Nobody', which is not an object of the scene"},
        {"asset reference to a path the game lacks",
         Description(
             R"([{"name": "A", "objects": [{"name": "Player", "components": [{"type": "Script", "class": "Mover", "fields": {"look": {"type": "Material", "value": "Materials/Plian"}}}]}]}])",
             R"("scripts": {"sources": ["A.cs"]}, "materials": [{"path": "Materials/Plain", "shader": "Kavri/Unlit Color"}], )"),
         "sample.json: scene 'A', object 'Player', component Mover: field 'look' names 'Materials/Plian', which is not "
         "the path of one of the game's Material assets (did you mean 'Materials/Plain'?)"},
        {"style background that is not a texture of the game",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"look": {"type": "GUIStyle", "value": {"hover": {"background": "Materials/Plain"}}}}})"),
         where + ", component Mover: field 'look.hover.background' names 'Materials/Plain', which is not the path of "
                 "one of the game's Texture2D assets"},
        {"style font that is not a font of the game",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"look": {"type": "GUIStyle", "value": {"font": "Fonts/Nope"}}}})"),
         where + ", component Mover: field 'look.font' names 'Fonts/Nope', which is not the path of one of the game's "
                 "Font assets"},
        {"style state with an unknown setting",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"look": {"type": "GUIStyle", "value": {"normal": {"image": "x"}}}}})"),
         where + ", component Mover, field 'look', normal: unknown field 'image'"},
        {"asset reference of the wrong kind of asset",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"clips": {"type": "AudioClip[]", "value": ["Materials/Plain"]}}})"),
         where +
             ", component Mover: field 'clips[0]' names 'Materials/Plain', which is not the path of one of the game's "
             "AudioClip assets"},
        {"asset reference of a number",
         WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"tex": {"type": "Texture2D", "value": 7}}})"),
         where + ", component Mover: field 'tex' must be the resource path of one of the game's Texture2D assets, or "
                 "be null"},
        {"curve key of three numbers",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"ease": {"type": "AnimationCurve", "value": {"keys": [[0, 1, 2]]}}}})"),
         where + ", component Mover, field 'ease': field 'keys' must be an array of 4 numbers"},
        {"gradient of nine keys",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"fade": {"type": "Gradient", "value": {"alphaKeys": [[1,0],[1,0],[1,0],[1,0],[1,0],[1,0],[1,0],[1,0],[1,0]]}}}})"),
         where + ", component Mover, field 'fade': field 'alphaKeys' must be an array of at most 8 keys"},
        {"style with an unknown setting",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"look": {"type": "GUIStyle", "value": {"colour": 1}}}})"),
         where + ", component Mover, field 'look': unknown field 'colour'"},
        {"rect offset of three edges",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"pad": {"type": "RectOffset", "value": [1, 2, 3]}}})"),
         where + ", component Mover: field 'pad' must be [left, right, top, bottom]"},
        {"colour of three numbers",
         WithComponent(
             R"({"type": "Script", "class": "Mover", "fields": {"tint": {"type": "Color", "value": [1, 0, 0]}}})"),
         where + ", component Mover: field 'tint' must be an array of 4 numbers"},
        {"assembly that is a path",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("scripts": {"assembly": "../x.dll", "sources": ["A.cs"]}, )"),
         "sample.json: 'scripts': field 'assembly' must be a file name ending in \".dll\" (not KavriEngine.dll)"},
        {"assembly replacing the engine's",
         Description(R"([{"name": "A", "objects": []}])",
                     R"("scripts": {"assembly": "KavriEngine.dll", "sources": ["A.cs"]}, )"),
         "sample.json: 'scripts': field 'assembly' must be a file name ending in \".dll\" (not KavriEngine.dll)"},
        {"number beyond a double", WithComponent(R"({"type": "Transform", "position": [1, 1e400, 0]})"),
         "sample.json: field 'scenes[0].objects[0].components[0].position[1]' is 1e400, beyond the range of a "
         "number"},
        {"number beyond a double in a field of an object",
         Description(R"([{"name": "A", "objects": []}])", R"("settings": {"timeScale": -2E+999}, )"),
         "sample.json: field 'settings.timeScale' is -2E+999, beyond the range of a number"},
        {"position beyond a float", WithComponent(R"({"type": "Transform", "position": [1, 3.5e38, 0]})"),
         where + ", component Transform: field 'position' holds 3.5e+38, beyond the range of a float "
                 "(3.40282e+38)"},
        {"script vector beyond a float",
         WithComponent(R"({"type": "Script", "class": "Mover", "fields": {"dir": [0, -1e39, 0]}})"),
         where + ", component Mover: field 'dir' holds -1e+39, beyond the range of a float (3.40282e+38)"},
        {"tag twice", Description(R"([{"name": "A", "objects": []}])", R"("tags": ["Player"], )"),
         "sample.json: field 'tags' names 'Player' twice (or a built-in tag)"},
        {"negative break force", WithComponent(R"({"type": "HingeJoint", "breakForce": -1})"),
         where + ", component HingeJoint: field 'breakForce' must be a number from 0 to inf"},
        {"hinge limits crossed", WithComponent(R"({"type": "HingeJoint", "limits": {"min": 40, "max": 10}})"),
         where + ", component HingeJoint: field 'limits' needs \"min\" at most \"max\""},
        {"hinge limit beyond a half turn", WithComponent(R"({"type": "HingeJoint", "limits": {"min": -200}})"),
         where + ", component HingeJoint, field 'limits': field 'min' must be a number from -180 to 180"},
        {"hinge motor and spring", WithComponent(R"({"type": "HingeJoint", "useMotor": true, "useSpring": true})"),
         where + ", component HingeJoint: field 'useSpring' cannot be true while \"useMotor\" is: a hinge has a "
                 "motor or a spring"},
        {"axis on a spring joint", WithComponent(R"({"type": "SpringJoint", "axis": [0, 1, 0]})"),
         where + ", component SpringJoint: unknown field 'axis'"},
        {"spring range crossed", WithComponent(R"({"type": "SpringJoint", "minDistance": 2, "maxDistance": 1})"),
         where + ", component SpringJoint: field 'maxDistance' must not be less than \"minDistance\""},
        {"character twist limits crossed",
         WithComponent(R"({"type": "CharacterJoint", "lowTwistLimit": {"limit": 80}})"),
         where + ", component CharacterJoint: field 'highTwistLimit' must not be below \"lowTwistLimit\""},
        {"character swing limit below 0", WithComponent(R"({"type": "CharacterJoint", "swing2Limit": {"limit": -1}})"),
         where + ", component CharacterJoint, field 'swing2Limit': field 'limit' must be a number from 0 to 180"},
        {"negative linear limit", WithComponent(R"({"type": "ConfigurableJoint", "linearLimit": {"limit": -1}})"),
         where + ", component ConfigurableJoint, field 'linearLimit': field 'limit' must be a number from 0 to "
                 "3.40282e+38"},
        {"unknown motion", WithComponent(R"({"type": "ConfigurableJoint", "xMotion": "loose"})"),
         where + ", component ConfigurableJoint: field 'xMotion' is 'loose', which is not one of 'locked', 'limited', "
                 "'free'"},
        {"drive mode out of range", WithComponent(R"({"type": "ConfigurableJoint", "xDrive": {"mode": 4}})"),
         where + ", component ConfigurableJoint, field 'xDrive': field 'mode' must be an integer from 0 to 3"},
        {"controller as trigger", WithComponent(R"({"type": "CharacterController", "isTrigger": true})"),
         where + ", component CharacterController: field 'isTrigger' must be false: a character controller "
                 "cannot be a trigger"},
        {"controller step above its height",
         WithComponent(R"({"type": "CharacterController", "height": 1, "stepOffset": 1.5})"),
         where + ", component CharacterController: field 'stepOffset' must not be greater than the height"},
        {"controller of no radius", WithComponent(R"({"type": "CharacterController", "radius": 0})"),
         where + ", component CharacterController: field 'radius' must be a number from 1e-05 to 1e+06"},
    };
}
} // namespace

// Runs every case and checks two things: that the read fails, and that the error is the expected
// one. Most errors must match completely, so a change to a message's wording, a range or a list of
// accepted names has to be made in the table as well.
TEST(GameDescriptionReader, FaultsNameTheFileThePlaceAndTheField)
{
    // The vector is a temporary bound directly by the loop, which keeps it alive until the loop
    // ends, so the reference to each case stays valid.
    for (const FaultCase& fault : FaultCases())
    {
        // Each case gets a new description and error, so that nothing read or reported by one case
        // can affect the next.
        GameDescription game;
        std::string error;
        // EXPECT is used so that one wrong case does not hide the results of those after it.
        EXPECT_FALSE(Read(fault.text, game, error)) << fault.what;
        // Parse errors go on with the parser's own position text.
        EXPECT_EQ(0u, error.rfind(fault.message, 0)) << fault.what << "\n  got: " << error;
        // The check above only looks at the beginning, since rfind with position 0 can match
        // nowhere else. Unless the message ends in a space, the error must also stop where the
        // message does, so extra text, such as a suggestion the case does not mention, fails as
        // well.
        if (fault.message.back() != ' ')
        {
            EXPECT_EQ(fault.message, error) << fault.what;
        }
    }
}

// Reads one camera and two quality levels, then reads further games into the same description to
// see the default levels and the ways of choosing the current one.
TEST(GameDescriptionReader, ReadsCamerasAndQualityLevels)
{
    // The near plane of -5 is accepted only because the camera is orthographic; the fault table
    // shows 0 refused for a camera that is not. The far plane of 5 keeps the rule of lying at
    // least 0.01 beyond the near one.
    const std::string text = Description(
        R"([{"name": "Main", "objects": [{"name": "Eye", "components": [
            {"type": "Camera", "clearFlags": "solidColor", "backgroundColor": [0, 0, 0, 1], "viewport": [0, 0, 0.5, 1],
             "fieldOfView": 45, "depth": -1, "cullingMask": 7, "orthographic": true, "near": -5, "far": 5}]},
            {"name": "Plain"}]}])",
        R"("quality": {"levels": [{"name": "Low", "shadowCascades": 4, "vSyncCount": 2}, {"name": "High"}],
                       "current": 1}, )");
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(text, game, error)) << error;
    // The reference points into the game's vectors, so it must not be used after the description
    // is read into again further down.
    const GameObjectDescription& eye = game.scenes[0].objects[0];
    ASSERT_TRUE(eye.hasCamera);
    // Clear flags are written as a word and kept as a number; "solidColor" becomes 2.
    EXPECT_EQ(2u, eye.camera.clearFlags);
    // A viewport is x, y, width, height, so index 2 is the width: this camera covers half the
    // screen's width and all of its height.
    EXPECT_FLOAT_EQ(0.5f, eye.camera.viewport[2]);
    EXPECT_FLOAT_EQ(45.0f, eye.camera.fieldOfView);
    // The mask has one bit for each layer: 7 is binary 111, which is layers 0, 1 and 2.
    EXPECT_EQ(7u, eye.camera.cullingMask);
    EXPECT_FLOAT_EQ(-5.0f, eye.camera.nearClip); // orthographic cameras may start behind themselves
    // "Plain" has no "components" at all. That is allowed, and the flag is what tells such an
    // object from one whose camera has only default settings.
    EXPECT_FALSE(game.scenes[0].objects[1].hasCamera);
    ASSERT_EQ(2u, game.quality.levels.size());
    EXPECT_EQ(4, game.quality.levels[0].shadowCascades);
    EXPECT_EQ(2, game.quality.levels[0].vSyncCount);
    // The current level is an index into the list, so 1 is "High", the second and last.
    EXPECT_EQ(1, game.quality.current);

    // Without "quality": the six default levels, starting on the last.
    ASSERT_TRUE(Read(Description(R"([{"name": "A", "objects": []}])"), game, error)) << error;
    // The description still held two levels from the first read, so finding six also shows that a
    // new read replaces the list instead of adding to it or keeping it.
    ASSERT_EQ(6u, game.quality.levels.size());
    // The levels are indexed from 0, so 5 is the last of the six, and the current level below is
    // that same index.
    EXPECT_EQ("Fantastic", game.quality.levels[5].name);
    EXPECT_EQ(5, game.quality.current);
    EXPECT_FLOAT_EQ(40.0f, game.quality.levels[3].shadowDistance);
    // Checks the default before the loop below turns the setting off, so the change there is a
    // real one.
    EXPECT_TRUE(game.settings.enableDynamicBatching);

    // A default level chosen by name (the list stays the six), a game's own by name; dynamic
    // batching off.
    const struct
    {
        // The value of "quality" as JSON, put after its key in the loop.
        const char* quality;
        // The number of levels expected: six when the game lists none of its own, otherwise as
        // many as it lists.
        size_t levels;
        // The index expected for the current level, whether it was chosen by name or by number.
        int32_t current;
    } kChoices[] = {
        {R"({"current": "Fast"})", 6, 1},
        {R"({"current": 2})", 6, 2},
        {R"({"levels": [{"name": "Low"}, {"name": "High"}], "current": "High"})", 2, 1},
    };
    for (const auto& choice : kChoices)
    {
        // Both members go in front of "scenes", so the text ends with a comma and a blank, as
        // Description requires.
        const std::string quality =
            std::string(R"("settings": {"enableDynamicBatching": false}, "quality": )") + choice.quality + ", ";
        // Stops at the first choice that is refused, because the checks after it would then look
        // at an incomplete description.
        ASSERT_TRUE(Read(Description(R"([{"name": "A", "objects": []}])", quality), game, error)) << error;
        EXPECT_EQ(choice.levels, game.quality.levels.size()) << choice.quality;
        EXPECT_EQ(choice.current, game.quality.current) << choice.quality;
        EXPECT_FALSE(game.settings.enableDynamicBatching);
    }
}

// A game that says nothing about input gets the standard axes, and one that lists axes gets only
// its own.
TEST(GameDescriptionReader, ReadsTheGamesInputAxesOrTheEighteenDefaults)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(Description(R"([{"name": "A", "objects": []}])"), game, error)) << error;
    // The count is asserted first because the next line reads index 17, the last of the eighteen.
    ASSERT_EQ(18u, game.inputAxes.size());
    EXPECT_STREQ("Cancel", game.inputAxes[17].m_Name.c_str());

    // Sets each field of an axis except the alternative buttons, so one axis shows both values
    // given and a value left out. The two buttons are written by key name, in lower case as the
    // reader demands.
    const std::string text = Description(R"([{"name": "A", "objects": []}])",
                                         R"("input": {"axes": [
            {"name": "Throttle", "descriptiveName": "Faster", "positiveButton": "joystick 2 button 5",
             "negativeButton": "[-]", "gravity": 2, "dead": 0.25, "sensitivity": 4, "snap": true, "invert": true,
             "type": "joystickAxis", "axis": 7, "joyNum": 2}]}, )");
    ASSERT_TRUE(Read(text, game, error)) << error;
    // One axis, not nineteen: the game's list replaces the eighteen defaults that the first read
    // left in this description.
    ASSERT_EQ(1u, game.inputAxes.size());
    const InputAxis& axis = game.inputAxes[0];
    EXPECT_STREQ("Throttle", axis.m_Name.c_str());
    EXPECT_STREQ("Faster", axis.descriptiveName.c_str());
    // Key names are turned into key numbers while reading: "joystick 2 button 5" gives 375 and
    // "[-]" gives 269. A button that is not given is 0, as the alternative one below shows.
    EXPECT_EQ(375, axis.positiveButton);
    EXPECT_EQ(269, axis.negativeButton);
    EXPECT_EQ(0, axis.altPositiveButton);
    EXPECT_FLOAT_EQ(2.0f, axis.gravity);
    EXPECT_FLOAT_EQ(0.25f, axis.dead);
    EXPECT_FLOAT_EQ(4.0f, axis.sensitivity);
    EXPECT_TRUE(axis.snap);
    EXPECT_TRUE(axis.invert);
    // The type is written as a word and kept as its place in the list of types counted from 0:
    // "keyOrMouseButton", "mouseMovement", then "joystickAxis" at 2.
    EXPECT_EQ(2, axis.type);
    // The axis and the joystick number are kept as written, with no shift between counting from 0
    // and counting from 1.
    EXPECT_EQ(7, axis.axis);
    EXPECT_EQ(2, axis.joyNum);
}

// A file that cannot be read is reported like any other fault: the call returns false and the
// message starts with the path, exactly as it was passed in.
TEST(GameDescriptionReader, AMissingFileIsNamed)
{
    GameDescription game;
    std::string error;
    EXPECT_FALSE(ReadGameDescriptionFile("/no/such/game.json", game, error));
    EXPECT_EQ("/no/such/game.json: cannot be read", error);
}

// Covers two ways a description names script classes: the order in which they run, and fields that
// refer to a script component of an object in the scene.
TEST(GameDescriptionReader, ReadsExecutionOrdersAndReferencesToScriptComponents)
{
    // Both classes in "executionOrder" are run by a component here, since naming a class no
    // component runs is a fault. The fields cover a reference to another object, one to the object
    // itself, an empty one and an array. Each object named has a component of the class the field
    // asks for, which the reader checks.
    const std::string text = R"({"companyName": "Studio", "productName": "Game",
        "scripts": {"sources": ["A.cs"], "executionOrder": {"Game.Leader": -5, "Game.Follower": 7}},
        "scenes": [{"name": "Main", "objects": [
            {"name": "Head", "components": [{"type": "Script", "class": "Game.Leader"}]},
            {"name": "Tail", "components": [{"type": "Script", "class": "Game.Follower", "fields": {
                "leader": {"type": "script Game.Leader", "value": "Head"},
                "self": {"type": "script Game.Follower", "value": "Tail"},
                "none": {"type": "script Game.Leader", "value": null},
                "all": {"type": "script Game.Leader[]", "value": ["Head", null]}}}]}]}]})";
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(text, game, error)) << error;
    // The classes are written as Leader, then Follower, but a std::map orders its entries by name,
    // so the written order does not matter. The extra parentheses are needed because the macro
    // would otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ((std::map<std::string, int32_t>{{"Game.Follower", 7}, {"Game.Leader", -5}}), game.executionOrder);
    // Refers to the second object, "Tail", whose only script holds the four fields in the order
    // they are written.
    const std::vector<ScriptFieldValue>& fields = game.scenes[0].objects[1].scripts[0].fields;
    ASSERT_EQ(4u, fields.size());
    // A reference keeps two texts: the name of the object it points to and the class of the
    // component wanted there. After reading it is still a name, not an index or a pointer.
    EXPECT_EQ(ScriptValue::kScriptReference, fields[0].value.kind);
    EXPECT_EQ("Head", fields[0].value.text);
    EXPECT_EQ("Game.Leader", fields[0].value.elementClass);
    // An object may refer to its own component, although it is still being described at that
    // point.
    EXPECT_EQ("Tail", fields[1].value.text);
    // A null reference is kept as an empty name, so empty text means that the field points to
    // nothing.
    EXPECT_EQ("", fields[2].value.text);
    // The "[]" at the end of the type makes the field an array, and the kind of its elements is
    // kept beside it, so an array without elements could still say what it holds.
    EXPECT_EQ(ScriptValue::kArray, fields[3].value.kind);
    EXPECT_EQ(ScriptValue::kScriptReference, fields[3].value.elementKind);
    // The null in the array counts as an element. Dropping it would shift the ones after it to
    // other indices.
    ASSERT_EQ(2u, fields[3].value.elements.size());
    EXPECT_EQ("", fields[3].value.elements[1].text);
}

// Euler angles in degrees turn z first, then x, then y: (90, 90, 0) takes +x to -z, where the
// other order would take it to +y.
TEST(GameDescriptionReader, EulerAnglesBecomeTheEnginesRotation)
{
    // One set of angles with a vector and the place the rotation must take it to.
    struct Case
    {
        // The JSON array as it is written in the description, in degrees and in the order x, y, z.
        const char* angles;
        // Both are unit vectors along an axis, so the expected results are exact and can be worked
        // out by hand.
        Vector3f from, to;
    };
    // The first three cases turn about one axis each and fix the direction of the turn. [0, 90,
    // 90] tests the order: z takes +x to +y and the turn about y leaves it there, while y first
    // would end at -z. [-450, 0, 0] goes beyond a full turn: adding 360 leaves -90 about x, which
    // takes +y to -z.
    const Case cases[] = {
        {"[0, 90, 0]", Vector3f(1, 0, 0), Vector3f(0, 0, -1)}, {"[90, 0, 0]", Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {"[0, 0, 90]", Vector3f(1, 0, 0), Vector3f(0, 1, 0)},  {"[90, 90, 0]", Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
        {"[0, 90, 90]", Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {"[-450, 0, 0]", Vector3f(0, 1, 0), Vector3f(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        // The angles are given without a "rotation" beside them, because the reader refuses a
        // transform that has both.
        const std::string text =
            WithComponent(std::string(R"({"type": "Transform", "eulerAngles": )") + c.angles + "}");
        GameDescription game;
        std::string error;
        ASSERT_TRUE(Read(text, game, error)) << error;
        // The angles themselves are not looked at: the reader has already turned them into the
        // same four numbers that a written "rotation" would give. The pointer leads into this
        // pass's description and is valid only as long as that lives.
        const float* r = game.scenes[0].objects[0].rotation;
        const Quaternionf q(r[0], r[1], r[2], r[3]);
        // The result must have length 1, which the reader also demands of a quaternion written
        // directly.
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-5f) << c.angles;
        // Compares what the rotation does to a vector, not its four numbers, because a quaternion
        // and its negative are the same rotation and either would be right.
        const Vector3f turned = RotateVectorByQuat(q, c.from);
        // The tolerance allows for float rounding: the sine and cosine of these angles do not come
        // out as exact zeros and ones.
        EXPECT_NEAR(c.to.x, turned.x, 1e-5f) << c.angles;
        EXPECT_NEAR(c.to.y, turned.y, 1e-5f) << c.angles;
        EXPECT_NEAR(c.to.z, turned.z, 1e-5f) << c.angles;
    }
}
