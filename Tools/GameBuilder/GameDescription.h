#pragma once
// GameDescription: what kavri-game-builder reads from a game's JSON description and writes into a
// data folder. Plain data; GameDescriptionReader fills it (checked), the writers read it.
//
// Scene 0 is written into "mainData" beside the global managers, scene N (N >= 1) into
// "level<N-1>". Objects are referred to by their index in their scene's object list; a parent
// always comes before its children (the reader checks it).
#include <cstdint>
#include <string>
#include <vector>

// One serialized value of a script field. The kind decides the stored type ("int", "float",
// "UInt8" for bool, "string", "Vector2f", "Vector3f", "Quaternionf", "ColorRGBA").
struct ScriptFieldValue
{
    enum Kind
    {
        kInt,
        kFloat,
        kBool,
        kString,
        kVector2,
        kVector3,
        kQuaternion,
        kColor
    };
    std::string name;
    Kind kind = kInt;
    int32_t intValue = 0;
    float floats[4] = {};   // float (element 0), vectors, quaternion (x, y, z, w), colour (r, g, b, a)
    bool boolValue = false;
    std::string stringValue;
};

// A script component: the C# class it runs ("Namespace.Class" or "Class") and its field values.
struct ScriptComponentDescription
{
    std::string className;   // without namespace
    std::string nameSpace;   // empty for the global namespace
    bool enabled = true;
    std::vector<ScriptFieldValue> fields;

    std::string FullClassName() const { return nameSpace.empty() ? className : nameSpace + "." + className; }
};

struct GameObjectDescription
{
    std::string name;
    uint32_t layer = 0;       // 0 to 31
    std::string tag = "Untagged";
    bool active = true;
    int parent = -1;          // index of the parent in the scene's object list, -1 for a root
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};   // quaternion x, y, z, w
    float scale[3] = {1, 1, 1};
    std::vector<ScriptComponentDescription> scripts;
};

struct SceneDescription
{
    std::string name;   // the scene's name; stored in the build settings as "Assets/<name>.scene"
    std::vector<GameObjectDescription> objects;
};

// The values the player reads from its settings managers.
struct GameSettings
{
    // Player settings.
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool defaultIsFullScreen = false;
    bool runInBackground = true;
    bool usePlayerLog = true;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    int displayResolutionDialog = 0;   // 0 never, 1 enabled, 2 hidden by default
    int renderingPath = 1;             // 0 to 3
    int colorSpace = 0;                // 0 gamma, 1 linear
    // Time manager.
    float fixedTimestep = 0.02f;
    float maximumAllowedTimestep = 1.0f / 3.0f;
    float timeScale = 1.0f;
    // Build settings.
    bool isDebugBuild = true;
    std::string version = "5.0.0f4";
};

struct GameDescription
{
    std::string companyName;
    std::string productName;
    GameSettings settings;
    std::vector<std::string> tags;            // the game's own tags, numbered from 20000
    std::string assemblyName = "Assembly-CSharp.dll";
    std::vector<std::string> scriptSources;   // C# files, resolved against the description's folder
    std::vector<SceneDescription> scenes;     // at least one
};
