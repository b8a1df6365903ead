#pragma once
// The script classes of a game's compiled assembly, as the run-on-load scanner lists them, and
// the checks of a description's script components against them: each component names a class
// that derives from MonoBehaviour, each given field is one the player stores for that class,
// and each value has the field's stored type. Without these checks a misspelt class or field,
// or a value of another type, would build and then load as a missing script or as a 0.
#include <string>
#include <utility>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"

struct ScriptClassInfo
{
    enum Kind
    {
        kBehaviour, // a class a script component can run
        kAbstract,  // derives from MonoBehaviour, but abstract
        kGeneric,   // derives from MonoBehaviour, but a generic definition
        kData       // a [Serializable] class or struct, stored inline in a field
    };
    std::string nameSpace; // empty for the global namespace
    std::string className; // a nested class as "Outer/Inner"
    Kind kind = kBehaviour;
    // The stored fields in stored order: name and type as the description names it ("int",
    // "Vector3[]", "class Leg", "script Game.Mover", "object Material").
    std::vector<std::pair<std::string, std::string>> fields;

    std::string FullName() const { return nameSpace.empty() ? className : nameSpace + "." + className; }
};

struct ScriptClassCatalog
{
    std::string assemblyName; // the game's assembly file name
    std::vector<ScriptClassInfo> classes;
};

// Checks every script component of the game against the catalog. On a fault, error names the
// scene, the object, the component and the field, with the closest name for a misspelling.
bool CheckScriptComponents(const GameDescription& game, const ScriptClassCatalog& catalog, std::string& error);

// The type a value stores, as the description names it ("float", "class Leg[]", ...).
std::string ScriptValueTypeName(const ScriptValue& value);
