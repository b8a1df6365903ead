/*
 * Checks that a clip's curves on script fields name a real class and a field a curve can drive.
 * CheckClipScriptCurves builds one CurveChecker from the catalog and passes it each curve that has
 * a script class. The checker finds the class, follows the dotted property path through the field
 * lists to a type string, and compares that type with the kind of keys the curve has. The first
 * fault leaves the nested calls as a DescriptionFault, which is turned into the error text at the
 * top.
 */
#include "Tools/GameBuilder/ClipScriptCurveChecks.h"

#include <map>
#include <utility>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
using FieldList = std::vector<std::pair<std::string, std::string>>;

// "an int", "a float".
std::string WithArticle(const std::string& type)
{
    const bool vowel = !type.empty() && std::string("aeioAEIO").find(type[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + type;
}

// The members of the engine's value types that a dotted path may go through.
const FieldList* EngineStructMembers(const std::string& type)
{
    // The keys are the type strings that stored fields carry. The map is static because callers
    // keep a pointer to a member list while they follow a path.
    static const std::map<std::string, FieldList> kMembers = {
        {"Vector2", {{"x", "float"}, {"y", "float"}}},
        {"Vector3", {{"x", "float"}, {"y", "float"}, {"z", "float"}}},
        {"Vector4", {{"x", "float"}, {"y", "float"}, {"z", "float"}, {"w", "float"}}},
        {"Quaternion", {{"x", "float"}, {"y", "float"}, {"z", "float"}, {"w", "float"}}},
        {"Color", {{"r", "float"}, {"g", "float"}, {"b", "float"}, {"a", "float"}}},
    };
    const auto found = kMembers.find(type);
    return found != kMembers.end() ? &found->second : nullptr;
}

class CurveChecker
{
public:
    // Splits the catalog into scripts by full name and data classes by short name: "Outer/Inner"
    // is filed as "Inner". The maps point into the catalog, which must outlive the checker, and
    // when two classes share a key the first one stays.
    explicit CurveChecker(const ScriptClassCatalog& catalog) : m_Catalog(catalog)
    {
        for (const ScriptClassInfo& info : catalog.classes)
        {
            // Fields name a data class by its own name, a nested one ("Outer/Inner") too.
            if (info.kind == ScriptClassInfo::kData)
                m_Data.emplace(info.className.substr(info.className.rfind('/') + 1), &info);
            else
                m_Scripts.emplace(info.FullName(), &info);
        }
    }

    // The class is looked up first, so even an 'm_Enabled' curve needs a known, non-generic
    // script.
    void Check(const GameDescription& game, const AnimationClipCurveDescription& curve, const Place& place) const
    {
        const ScriptClassInfo& script = ScriptClass(curve.scriptClass, place);
        const bool references = !curve.referenceKeys.empty();
        if (curve.property == "m_Enabled" && references)
            place.FailField("keys", "name objects, but 'm_Enabled' takes [time, value] keys");
        // 'm_Enabled' is accepted before the path is followed, as it need not be among the
        // script's stored fields.
        if (curve.property == "m_Enabled")
            return;
        const std::string type = FieldPathType(script, curve.property, place);
        if (!references)
        {
            if (type != "float" && type != "bool")
                place.FailField("property", "names '" + curve.property + "', " + WithArticle(type) +
                                                " field: a curve animates float and bool fields (or 'm_Enabled'), "
                                                "or with keys [time, asset path] an object field of an asset kind");
            return;
        }
        // An object field's type string is "object " and the kind: "object Material" looks up
        // "Material" after the seven characters of the prefix. Other types, such as "float", leave
        // the kind null and fail below.
        const ResourceAssetKind* kind = type.rfind("object ", 0) == 0 ? FindResourceAssetKind(type.substr(7)) : nullptr;
        if (kind == nullptr)
            place.FailField("property", "names '" + curve.property + "', " + WithArticle(type) +
                                            " field, but keys naming objects animate a field of an asset kind "
                                            "the resources hold (Material, Sprite, Texture2D, ...)");
        // A key with an empty asset names no object, so there is nothing to look up. For the
        // others the lookup is made for its check alone and its result is dropped; "keys[i]"
        // counts from 0.
        for (size_t i = 0; i < curve.referenceKeys.size(); ++i)
            if (!curve.referenceKeys[i].asset.empty())
                FindResourceAssetPath(game, *kind, curve.referenceKeys[i].asset, "keys[" + std::to_string(i) + "]",
                                      place);
    }

private:
    // The code after each FailField call relies on that call not returning, here because found
    // would be the end of the map.
    const ScriptClassInfo& ScriptClass(const std::string& fullName, const Place& place) const
    {
        const auto found = m_Scripts.find(fullName);
        if (found == m_Scripts.end())
        {
            std::vector<std::string> names;
            for (const auto& [name, info] : m_Scripts)
                names.push_back(name);
            // Drops the namespace, so "Game.Step" is looked for among the data classes as "Step";
            // a name without a dot is used whole. A match there explains the mistake better than a
            // similar spelling would.
            const std::string className = fullName.substr(fullName.rfind('.') + 1);
            const std::string hint =
                m_Data.count(className) != 0 ? " (it does not derive from MonoBehaviour)" : DidYouMean(fullName, names);
            place.FailField("class", "names '" + fullName + "', which is not a MonoBehaviour class of " +
                                         m_Catalog.assemblyName + hint);
        }
        if (found->second->kind == ScriptClassInfo::kGeneric)
            place.FailField("class", "names '" + fullName + "', which is generic: no component runs it");
        return *found->second;
    }

    // Each part of the dotted path names a stored field of the class or struct before it; the
    // parts before the last name struct fields. The last one's type.
    std::string FieldPathType(const ScriptClassInfo& script, const std::string& path, const Place& place) const
    {
        // For "lean.x" with lean a Vector3, the first pass finds "lean" and moves to the members
        // of Vector3; the second finds "x", sees no further dot and returns "float". An empty
        // part, as in "lean..x", is looked up like any other name and fails unless a field has it.
        const FieldList* fields = &script.fields;
        std::string owner = script.FullName();
        size_t start = 0;
        while (true)
        {
            const size_t dot = path.find('.', start);
            const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            const std::string* type = nullptr;
            std::vector<std::string> names;
            for (const auto& [name, stored] : *fields)
            {
                names.push_back(name);
                if (name == part)
                    type = &stored;
            }
            if (type == nullptr)
                place.FailField("property", "names '" + path + "', but '" + part + "' is not a stored field of " +
                                                owner + DidYouMean(part, names));
            if (dot == std::string::npos)
                return *type;
            fields = MembersOf(*type);
            // Reached only when more of the path follows, so a type without known members cannot
            // be passed through.
            if (fields == nullptr)
                place.FailField("property", "names '" + path + "', but '" + part + "' is " + WithArticle(*type) +
                                                " field, which has no members a curve can animate");
            owner = *type;
            start = dot + 1;
        }
    }

    // "class Step" looks up "Step" among the data classes; other strings are tried as engine value
    // types. Null means that a path cannot go on through this type.
    const FieldList* MembersOf(const std::string& type) const
    {
        if (type.rfind("class ", 0) == 0)
        {
            const auto data = m_Data.find(type.substr(6));
            return data != m_Data.end() ? &data->second->fields : nullptr;
        }
        return EngineStructMembers(type);
    }

    const ScriptClassCatalog& m_Catalog;
    std::map<std::string, const ScriptClassInfo*> m_Scripts; // by full name
    std::map<std::string, const ScriptClassInfo*> m_Data;    // by class name, as fields name them
};
} // namespace

// Stops at the first fault and writes error only then. Clips and curves count from 1 in the
// messages.
bool CheckClipScriptCurves(const GameDescription& game, const ScriptClassCatalog& catalog, std::string& error)
{
    const CurveChecker checker(catalog);
    try
    {
        for (size_t i = 0; i < game.animationClips.size(); ++i)
        {
            const AnimationClipAssetDescription& clip = game.animationClips[i];
            const Place place("animation clip #" + std::to_string(i + 1) + " ('" + clip.path + "')");
            for (size_t j = 0; j < clip.curves.size(); ++j)
            {
                // Curves without a script class are none of this check's concern and are passed
                // over.
                if (!clip.curves[j].scriptClass.empty())
                    checker.Check(game, clip.curves[j], place.Inside("curve #" + std::to_string(j + 1)));
            }
        }
    }
    catch (const DescriptionFault& fault)
    {
        error = fault.message;
        return false;
    }
    return true;
}
