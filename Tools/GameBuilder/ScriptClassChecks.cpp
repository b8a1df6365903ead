/*
 * Checks the script components of a game description against the catalog of compiled classes and
 * stops at the first fault. CheckScriptComponents builds one ComponentChecker, which indexes the
 * catalog by class name, then looks up each component's class and compares the given fields with
 * the stored ones. Types are compared as text, so ScriptValueTypeName must spell a type exactly as
 * the catalog does. A value of a class leads from CheckValue through CheckMembers back to
 * CheckFields, so nested members follow the same rules. Faults travel as DescriptionFault
 * exceptions, and the code after a FailField call relies on it not returning.
 */
#include "Tools/GameBuilder/ScriptClassChecks.h"

#include <iterator>
#include <map>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
// The table is indexed by the enum value, so its order must follow ScriptValue::Kind.
const char* KindName(ScriptValue::Kind kind)
{
    static const char* const kNames[] = {
        "bool",     "sbyte",      "byte",       "short",     "ushort", "char",    "int",
        "uint",     "long",       "ulong",      "float",     "double", "string",  "Vector2",
        "Vector3",  "Vector4",    "Quaternion", "Rect",      "Color",  "Color32", "Matrix4x4",
        "Bounds",   "LayerMask",  "GameObject", "Transform", "script", "object",  "AnimationCurve",
        "Gradient", "RectOffset", "GUIStyle",   "class",     "array"};
    // This catches a missing or surplus name, but not two swapped ones. It also relies on kArray
    // being the last kind.
    static_assert(std::size(kNames) == ScriptValue::kArray + 1, "a name for every kind");
    return kNames[kind];
}

std::string ElementTypeName(ScriptValue::Kind kind, const std::string& className)
{
    // These three kinds carry a class name, so their bare table entries are not enough to tell two
    // such types apart.
    if (kind == ScriptValue::kClass)
        return "class " + className;
    if (kind == ScriptValue::kScriptReference)
        return "script " + className;
    if (kind == ScriptValue::kAssetReference)
        return "object " + className;
    return KindName(kind);
}

// "an int", "a float", "a uint", "a class Leg[]".
std::string WithArticle(const std::string& type)
{
    // The letter u is left out on purpose: "uint", "ushort" and "ulong" are spoken with a leading
    // y sound and take "a".
    const bool vowel = !type.empty() && std::string("aeioAEIO").find(type[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + type;
}

class ComponentChecker
{
public:
    // Both maps keep pointers into catalog.classes, so the catalog must outlive the checker and
    // its vector must not change meanwhile.
    explicit ComponentChecker(const ScriptClassCatalog& catalog) : m_Catalog(catalog)
    {
        for (const ScriptClassInfo& info : catalog.classes)
        {
            // Data classes are kept apart because fields name them without a namespace. Abstract
            // and generic classes go in with the scripts so that ScriptClass can give them their
            // own message.
            if (info.kind == ScriptClassInfo::kData)
                m_Data.emplace(info.className, &info);
            else
                m_Scripts.emplace(info.FullName(), &info);
        }
    }

    // The class a script component runs; a fault when it is not one a component can run.
    const ScriptClassInfo& ScriptClass(const std::string& fullName, const Place& place) const
    {
        const auto found = m_Scripts.find(fullName);
        if (found == m_Scripts.end())
        {
            std::vector<std::string> names;
            for (const auto& [name, info] : m_Scripts)
            {
                // Only classes a component can run are offered as suggestions.
                if (info->kind == ScriptClassInfo::kBehaviour)
                    names.push_back(name);
            }
            // Without a dot, rfind gives npos and adding 1 wraps to 0, so "Mover" stays whole
            // while "Game.Mover" becomes "Mover".
            const std::string className = fullName.substr(fullName.rfind('.') + 1);
            std::string hint = DidYouMean(fullName, names);
            // A class named without its namespace, or in another one.
            for (const std::string& name : names)
            {
                // The empty test lets a hint from DidYouMean win, and otherwise keeps the first
                // match in the map's name order.
                if (hint.empty() && NameDistance(name.substr(name.rfind('.') + 1), className) == 0)
                    hint = " (did you mean '" + name + "'?)";
            }
            // This replaces any spelling hint: the name is known, but as a data class, so a
            // similar name would mislead.
            if (m_Data.count(className) != 0)
                hint = " (it does not derive from MonoBehaviour)";
            place.FailField("class", "names '" + fullName + "', which is not a MonoBehaviour class of " +
                                         m_Catalog.assemblyName + hint);
        }
        if (found->second->kind == ScriptClassInfo::kAbstract)
            place.FailField("class", "names '" + fullName + "', which is abstract: a component runs a concrete class");
        if (found->second->kind == ScriptClassInfo::kGeneric)
            place.FailField("class", "names '" + fullName + "', which is generic: a component runs a closed class");
        return *found->second;
    }

    // Every given field against the class's stored fields, members of nested classes included.
    void CheckFields(const ScriptClassInfo& info, const std::vector<ScriptFieldValue>& given, const std::string& prefix,
                     const Place& place) const
    {
        std::vector<std::string> names;
        for (const auto& [name, type] : info.fields)
            names.push_back(name);
        // Only the given fields are walked, so a stored field that the description leaves out is
        // no fault.
        for (const ScriptFieldValue& field : given)
        {
            // The path grows with the nesting: for member length of element 1 of legs, the prefix
            // is "legs[1]." and the path "legs[1].length".
            const std::string path = prefix + field.name;
            const std::string* type = nullptr;
            for (const auto& [name, stored] : info.fields)
            {
                if (name == field.name)
                    type = &stored;
            }
            if (type == nullptr)
                place.FailField(path, "is not a stored field of " + info.FullName() + DidYouMean(field.name, names));
            CheckValue(*type, field.value, path, info, place);
        }
    }

private:
    // Compares the type as a whole first, then descends into class members, since the type text
    // names a class but says nothing of its fields.
    void CheckValue(const std::string& type, const ScriptValue& value, const std::string& path,
                    const ScriptClassInfo& owner, const Place& place) const
    {
        const std::string given = ScriptValueTypeName(value);
        // A whole number given for a float field is stored as an int, which loads converted.
        const bool converts = type == "float" && value.kind == ScriptValue::kInt;
        // Engine objects the builder sets are the game's resource assets (a Material field, a
        // Texture2D[] field).
        const bool isArray = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
        // For "object Texture2D[]", 18 characters less 7 for the prefix and 2 for the brackets
        // leave "Texture2D". Testing this before the type comparison reports an unsupported asset
        // class as such, not as a mismatch.
        if (type.rfind("object ", 0) == 0 &&
            FindResourceAssetKind(type.substr(7, type.size() - 7 - (isArray ? 2 : 0))) == nullptr)
            place.FailField(path, "is a " + type.substr(7) + " field of " + owner.FullName() +
                                      ", which the builder cannot set");
        // A given 3 passes for a float field, but an int[] does not pass for float[], because the
        // exception covers only the single type.
        if (given != type && !converts)
            place.FailField(path, "is " + WithArticle(type) + " field of " + owner.FullName() + ", but is given " +
                                      WithArticle(given) + " value");
        if (value.kind == ScriptValue::kClass)
            CheckMembers(value, path, place);
        // The array's type text already covers the elements' kind and class, so only the members
        // of class elements remain to be checked.
        for (size_t i = 0; i < value.elements.size(); ++i)
        {
            if (value.elements[i].kind == ScriptValue::kClass)
                CheckMembers(value.elements[i], path + "[" + std::to_string(i) + "]", place);
        }
    }

    // The recursion follows the given value, not the class definition, so a class that refers to
    // itself still ends where the data ends.
    void CheckMembers(const ScriptValue& value, const std::string& path, const Place& place) const
    {
        const auto data = m_Data.find(value.text);
        if (data != m_Data.end())
            CheckFields(*data->second, value.fields, path + ".", place);
    }

    const ScriptClassCatalog& m_Catalog;
    std::map<std::string, const ScriptClassInfo*> m_Scripts; // by full name
    std::map<std::string, const ScriptClassInfo*> m_Data;    // by class name, as fields name them
};
} // namespace

std::string ScriptValueTypeName(const ScriptValue& value)
{
    // The type comes from the array's own element description, so an empty array still has a full
    // type such as "class Leg[]".
    if (value.kind == ScriptValue::kArray)
        return ElementTypeName(value.elementKind, value.elementClass) + "[]";
    // A class value keeps its class name in text. Script and asset references use text for the
    // object name or resource path, so their class is in elementClass.
    return ElementTypeName(value.kind, value.kind == ScriptValue::kClass ? value.text : value.elementClass);
}

bool CheckScriptComponents(const GameDescription& game, const ScriptClassCatalog& catalog, std::string& error)
{
    const ComponentChecker checker(catalog);
    try
    {
        for (const SceneDescription& scene : game.scenes)
        {
            for (const GameObjectDescription& object : scene.objects)
            {
                for (const ScriptComponentDescription& script : object.scripts)
                {
                    const Place place = Place("scene '" + scene.name + "'")
                                            .Inside("object '" + object.name + "'")
                                            .Inside("component " + script.FullClassName());
                    // ScriptClass runs while the arguments are evaluated, so a bad class name is
                    // reported before any of its fields.
                    checker.CheckFields(checker.ScriptClass(script.FullClassName(), place), script.fields,
                                        std::string(), place);
                }
            }
        }
    }
    catch (const DescriptionFault& fault)
    {
        // Only the first fault is reported, and error is left untouched when the check succeeds.
        error = fault.message;
        return false;
    }
    return true;
}
