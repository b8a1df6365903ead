#pragma once
// Writing a script component's field values in the layout the player stores a field of the
// matching C# type in (see Runtime/Mono/Serialization/README.md), with the type tree that
// describes it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include "Tools/GameBuilder/GameDescription.h"

class ObjectDataBuilder;

// The path IDs of the scene's objects in the file being written: its game objects by name (a
// transform follows its game object), and the first script component of each class on each
// game object, by the object's name and the script's full class name.
struct SceneObjectPathIDs
{
    std::map<std::string, int64_t> gameObjects;
    std::map<std::pair<std::string, std::string>, int64_t> scripts;
    // Asset references: the game whose resources they name, and the scene file's index of the
    // resources file.
    const GameDescription* game = nullptr;
    int32_t resourcesFileIndex = 0;
};

void WriteScriptFieldValue(const ScriptFieldValue& field, const SceneObjectPathIDs& objects, ObjectDataBuilder& out);

// Where a style's textures and font are: the file index and each state's background path ID and
// the font's (0 for none).
struct StyleAssetIDs
{
    int32_t file = 0;
    int64_t backgrounds[8] = {};
    int64_t font = 0;
};

// A GUI style in the layout the player stores a "GUIStyle" field in.
void WriteGUIStyle(const ScriptStyleValue& style, const char* name, const StyleAssetIDs& assets,
                   ObjectDataBuilder& out);

// A text that differs exactly when two values store different layouts (lengths and values
// aside).
std::string ScriptValueLayout(const ScriptValue& value);
