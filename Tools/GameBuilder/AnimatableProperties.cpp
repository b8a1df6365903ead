/*
 * Checks a curve's class and property name against the table from AnimatableClasses(), and prints
 * that same table as Markdown, so the check and the reference list the same stored properties. The
 * check visits each listed class that is, or derives from, the curve's class and accepts the
 * property as soon as one of them can bind it, by a name pattern or by a stored name. Names that
 * did not match are kept on the way for the suggestion in the error message.
 */
#include "Tools/GameBuilder/AnimatableProperties.h"

#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Tools/GameBuilder/DescriptionReading.h"

using namespace DescriptionReading;

// Climbs from classID through the baseClassID links, starting with the class itself, so a class
// counts as derived from itself. The climb ends with false when an ID has no row, which is also
// the answer for a classID the table does not hold.
bool DerivesFrom(int32_t classID, int32_t base)
{
    for (const ClassTableRow* row = FindClassTableRow(classID); row != nullptr;
         row = FindClassTableRow(row->baseClassID))
        if (row->classID == base)
            return true;
    return false;
}

namespace
{

// Searching backwards from position 0 lets rfind match at the start only, without scanning the
// rest of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The names the libraries other than the stored layout bind on the class.
bool BindsOutsideTheLayout(int32_t classID, const std::string& property)
{
    // The prefix is 9 characters long, so a bare "material." with no name after it is not accepted
    // here. Only the presence of a name is checked, not whether a material has it.
    if (StartsWith(property, "material.") && property.size() > 9)
        return DerivesFrom(classID, ClassID(Renderer));
    // The same rule with an 11-character prefix: "blendShape.Smile" passes on a skinned mesh
    // renderer, "blendShape." does not.
    if (StartsWith(property, "blendShape.") && property.size() > 11)
        return DerivesFrom(classID, ClassID(SkinnedMeshRenderer));
    // A humanoid curve ("Left Lower Leg Stretch", "RootT.y", ...) drives an Animator's human pose.
    if (classID == ClassID(Animator))
        return GetClipMuscleCurveIndex(ComputeCRC32(property.c_str())) >= 0;
    return false;
}
} // namespace

void CheckAnimatableProperty(int32_t classID, const std::string& typeName, const std::string& property,
                             const Place& place)
{
    std::vector<std::string> names;
    bool written = false;
    for (const AnimatableClass& animatable : AnimatableClasses())
    {
        // The listed class must derive from the curve's class, not the other way round: a
        // "Renderer" curve is tried against each listed renderer, and one match is enough.
        if (!DerivesFrom(animatable.classID, classID))
            continue;
        written = true;
        if (BindsOutsideTheLayout(animatable.classID, property))
            return;
        for (const AnimatableProperty& candidate : animatable.properties)
        {
            if (property == candidate.name)
                return;
            names.push_back(candidate.name);
        }
    }
    // No listed class matched, so the type itself is at fault and there are no property names to
    // suggest; otherwise the type is fine and the property is reported.
    if (!written)
        place.FailField("type", "names '" + typeName +
                                    "', a class of which the builder writes no component: a curve animates "
                                    "Transform, Script, Material or a class `kavri-game-builder --keys` lists");
    place.FailField("property", "names '" + property + "', which is no float or bool property of " + typeName +
                                    " that a curve animates" + DidYouMean(property, names) +
                                    " (`kavri-game-builder --keys` lists them)");
}

std::string AnimatablePropertiesMarkdown()
{
    std::string page = "\n## Animatable properties\n\n"
                       "The `property` an animation clip's curve may name for each component `type` (a\n"
                       "curve of a base class such as \"Renderer\" or \"Collider\" takes those of its\n"
                       "classes). A Transform curve names `localPosition`, `localRotation`, `localScale`\n"
                       "(or `m_LocalPosition`, `m_LocalRotation`, `m_LocalScale`) or `localEulerAngles`\n"
                       "(degrees), a dot and a component (`x`, `y`, `z`; `w` for `localRotation`). Every\n"
                       "renderer also takes \"material.<name>\" with an optional \".x\" to \".w\" or \".r\" to\n"
                       "\".a\" (its material's property), a SkinnedMeshRenderer \"blendShape.<name>\", a\n"
                       "SpriteRenderer \"m_Sprite\" (sprite keys) and every renderer\n"
                       "\"m_Materials.Array.data[<slot>]\" (material keys); a Script curve a float or bool field\n"
                       "of its class, or an object field with keys naming assets of its kind, and a `Material`\n"
                       "curve a property of the renderer's material.\n\n"
                       "| Type | Properties (bool ones marked *) |\n|---|---|\n";
    for (const AnimatableClass& animatable : AnimatableClasses())
    {
        page += std::string("| ") + animatable.name + " | ";
        // A float `m_Intensity` followed by a bool `m_Enabled` gives "`m_Intensity`,
        // `m_Enabled`*": the star stands outside the backticks, so it is not read as part of the
        // name.
        for (size_t i = 0; i < animatable.properties.size(); ++i)
            page += std::string(i == 0 ? "" : ", ") + "`" + animatable.properties[i].name + "`" +
                    (animatable.properties[i].isBool ? "*" : "");
        page += animatable.properties.empty() ? "none |\n" : " |\n";
    }
    return page;
}
