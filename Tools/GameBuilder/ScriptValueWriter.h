#pragma once
// Writing a script component's field values in the layout the player stores a field of the
// matching C# type in (see Runtime/Mono/Serialization/README.md), with the type tree that
// describes it.
#include <cstdint>
#include <map>
#include <string>
#include "Tools/GameBuilder/GameDescription.h"

class ObjectDataBuilder;

// The path IDs of the scene's game objects by name, in the file being written (a transform
// follows its game object).
typedef std::map<std::string, int64_t> SceneObjectPathIDs;

void WriteScriptFieldValue(const ScriptFieldValue& field, const SceneObjectPathIDs& objects, ObjectDataBuilder& out);

// A text that differs exactly when two values store different layouts (lengths and values
// aside).
std::string ScriptValueLayout(const ScriptValue& value);
