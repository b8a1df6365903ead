/*
 * Reads the description's JSON array of animation clips into plain records, then turns those
 * records into engine clip objects and writes them to a serialized file. While reading, a curve
 * takes either numeric keys or object keys, decided by its class, its property and, for scripts,
 * its first key, and a clip joins the game only after its own checks have passed. While writing,
 * each clip is produced, filled, written and destroyed in turn, its object pointers gathered in a
 * list of its own. FillClip leaves out Euler-angle curves and writes the record's addedCurves too,
 * so whatever fills those has to run between reading and writing.
 */
#include "Tools/GameBuilder/AnimationClipAssets.h"
#include <algorithm>
#include "Tools/GameBuilder/EngineClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/AnimatableProperties.h"
#include "Tools/GameBuilder/ClipTransformCurves.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/GenericClipCompiler.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/SceneWriter.h"
#include "Tools/GameBuilder/SpriteAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The class ID of a component class of the class table by name; -1 for any other name.
// "Material" names the properties of the material of the animated object's renderer.
int32_t ComponentClassIDByName(const std::string& name)
{
    // Tested before the table walk, because a material is not a component and the walk would
    // answer -1 for it.
    if (name == "Material")
        return ClassID(Material);
    for (const ClassTableRow& row : GetClassTable())
    {
        if (name != row.name)
            continue;
        // The walk starts at the row itself and climbs base class by base class, so the Component
        // class counts as well as whatever derives from it. A chain that ends without meeting it
        // belongs to a class that cannot sit on an object.
        for (const ClassTableRow* at = &row; at != nullptr; at = FindClassTableRow(at->baseClassID))
            if (at->classID == ClassID(Component))
                return row.classID;
        return -1;
    }
    return -1;
}

// An absent key gives 8, the same as "clamp". These numbers go unchanged into the curve's pre and
// post infinity in FillClip. The clip's own wrapMode uses 8 too, but calls it "clampForever".
int32_t ReadCurveWrap(const json& entry, const char* key, const Place& place)
{
    return ReadNamedChoice(entry, key, place, 8, {{"clamp", 8}, {"loop", 2}, {"pingPong", 4}});
}

// The property a sprite renderer's sprite-swap curve animates.
constexpr const char* kSpriteProperty = "m_Sprite";

// A renderer's material slot as an object-reference curve names it: "m_Materials.Array.data[<slot>]".
bool IsMaterialSlotProperty(const std::string& property)
{
    static const std::string kPrefix = "m_Materials.Array.data[";
    // The prefix is 23 characters long, and the 2 more stand for one digit and the closing
    // bracket. "m_Materials.Array.data[1]" has 25 and passes, while "m_Materials.Array.data[]" has
    // 24 and fails; without this test the empty slot would pass the digit check below, since
    // all_of is true for an empty range.
    if (property.rfind(kPrefix, 0) != 0 || property.size() < kPrefix.size() + 2 || property.back() != ']')
        return false;
    const std::string slot = property.substr(kPrefix.size(), property.size() - kPrefix.size() - 1);
    // At most four digits, so slots reach 9999. Signs and spaces fail the digit test.
    return slot.size() <= 4 && std::all_of(slot.begin(), slot.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The asset kind the keys of an engine component's object-reference curve name: a sprite
// renderer's sprite or a renderer's material slot; null for a property that takes numbers.
const char* EngineReferenceKind(const AnimationClipCurveDescription& curve)
{
    // The sprite property counts on the SpriteRenderer class alone, while material slots count on
    // renderer classes in general. The text returned is later looked up with FindResourceAssetKind
    // and the result dereferenced unchecked, so it must be a kind that lookup knows.
    if (curve.classID == ClassID(SpriteRenderer) && curve.property == kSpriteProperty)
        return "Sprite";
    if (DerivesFrom(curve.classID, ClassID(Renderer)) && IsMaterialSlotProperty(curve.property))
        return "Material";
    return nullptr;
}

// Whether a curve's keys name objects: [time, path] or [time, null].
bool HasReferenceKeys(const json& entry)
{
    // Only the first key decides. A curve that mixes the two sorts is caught later:
    // ReadReferenceKeys refuses a number after an object, and ReadCurveKeys refuses an object
    // after a number. Missing or empty keys answer false, so ReadCurveKeys gets to report them.
    const json* keys = Find(entry, "keys");
    return keys != nullptr && keys->is_array() && !keys->empty() && (*keys)[0].is_array() && (*keys)[0].size() == 2 &&
           ((*keys)[0][1].is_string() || (*keys)[0][1].is_null());
}

// Stores the keys flat, four floats each: time, value, inSlope, outSlope. The keys [0, 0] and [1,
// 2, 0.5, 0.5] become 0, 0, 0, 0, 1, 2, 0.5, 0.5. FillClip steps through them by four, so a change
// of this layout has to be made in both places.
void ReadCurveKeys(const json& entry, const Place& place, AnimationClipCurveDescription& curve)
{
    const json* keys = Find(entry, "keys");
    // The loop below uses keys without another test, so it relies on FailField not returning.
    if (keys == nullptr || !keys->is_array() || keys->empty())
        place.FailField("keys", "must be a non-empty array of keys [time, value] or [time, value, inSlope, outSlope]");
    for (size_t i = 0; i < keys->size(); ++i)
    {
        const json& key = (*keys)[i];
        const std::string field = "keys[" + std::to_string(i) + "]";
        if (!key.is_array() || (key.size() != 2 && key.size() != 4))
            place.FailField(field, "must be [time, value] or [time, value, inSlope, outSlope]");
        // Caught ahead of ReadNumbers so that the message can say which curves do take objects,
        // not merely that a number was expected.
        if (key.size() == 2 && (key[1].is_string() || key[1].is_null()))
            place.FailField(field, "names an object, which only the keys of an object-reference curve do (a "
                                   "SpriteRenderer's 'm_Sprite', a renderer's 'm_Materials.Array.data[<slot>]', a "
                                   "script's object field), each key naming one");
        // A two-number key overwrites only the first two entries, and the zeros left in the others
        // are its flat slopes.
        float values[4] = {0, 0, 0, 0};
        ReadNumbers(key, field, place, values, key.size());
        // With n keys stored, size() - 4 is the index of the last one's time. The times are
        // compared as floats, so 1 and 1.00000001 in the JSON are equal here and the second is
        // refused. The first key only has to be finite.
        if (!std::isfinite(values[0]) || (!curve.keys.empty() && !(curve.keys[curve.keys.size() - 4] < values[0])))
            place.FailField(field, "must have a time later than the key before it");
        curve.keys.insert(curve.keys.end(), values, values + 4);
    }
}

// An object-reference curve's keys, [time, resource path] or [time, null] for none, in strictly
// increasing time: the player holds each key's object until the next key's time, finding it by
// walking the keys in order, so keys out of order would show the wrong objects. With a kind
// (an engine component's curve) each path must name an asset of that kind, as the resources
// find it (letter case aside); a script field's kind is checked with the compiled classes.
void ReadReferenceKeys(const json& entry, const Place& place, const GameDescription& game, const char* kind,
                       AnimationClipCurveDescription& curve)
{
    // Used only in the messages. The kind is null for a script's field, whose messages speak of an
    // asset in general.
    const std::string noun = kind != nullptr ? std::string(kind) : "asset";
    const json* keys = Find(entry, "keys");
    if (keys == nullptr || !keys->is_array() || keys->empty())
        place.FailField("keys", "must be a non-empty array of keys [time, " + noun + " path]");
    for (size_t i = 0; i < keys->size(); ++i)
    {
        const json& key = (*keys)[i];
        const std::string field = "keys[" + std::to_string(i) + "]";
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !(key[1].is_string() || key[1].is_null()))
            place.FailField(field, "must be [time, " + noun + " path] or [time, null] for none");
        AnimationClipReferenceKey read;
        read.time = CheckedFloat(key[0], field, place);
        // Equal times fail as well as falling ones, so each key holds its object for a span longer
        // than zero.
        if (!std::isfinite(read.time) ||
            (!curve.referenceKeys.empty() && !(curve.referenceKeys.back().time < read.time)))
            place.FailField(field, "must have a time later than the key before it");
        if (key[1].is_string())
        {
            read.asset = key[1].get<std::string>();
            // An empty asset is how the record marks a null key, and AddReferenceCurve reads it
            // that way. Letting "" through would silently turn a mistyped path into "none".
            if (read.asset.empty())
                place.FailField(field, "names no asset: give null for none");
            // The path found replaces the one given, so later lookups work with the resource's own
            // spelling. A script field's path is kept as written.
            if (kind != nullptr)
                read.asset = FindResourceAssetPath(game, *FindResourceAssetKind(kind), read.asset, field, place);
        }
        // The numeric keys of such a curve stay empty. FillClip and CheckReferenceCurvesDiffer
        // recognize an object-reference curve by referenceKeys not being empty, which the
        // non-empty check above guarantees.
        curve.referenceKeys.push_back(read);
    }
}

// Fixes the class first, then the property, then the sort of keys, since each step depends on the
// one before. Object-reference curves leave early, past the wrap modes and the property check that
// only numeric curves need.
AnimationClipCurveDescription ReadClipCurve(const json& entry, const Place& place, const GameDescription& game)
{
    RequireObject(entry, place, "every entry of 'curves'");
    CheckKeys(entry, place, KeyTables::kClipCurve);
    AnimationClipCurveDescription curve;
    curve.path = ReadString(entry, "path", place, false);
    const std::string type = ReadString(entry, "type", place, true);
    if (type == "Script")
    {
        // The script is named as script components name theirs; the player binds the curve to
        // the animated object's component of that class (or one derived from it).
        curve.classID = ClassID(MonoBehaviour);
        curve.scriptClass = ReadString(entry, "class", place, true);
        if (curve.scriptClass.empty())
            place.FailField("class", "must name a script class");
        // Tests only that the game has scripts at all. Whether this class and its field exist is
        // not settled here.
        if (game.scriptSources.empty())
            place.FailField("class", "names '" + curve.scriptClass +
                                         "', but the game has no 'scripts' with the C# sources that define it");
    }
    else
    {
        curve.classID = ComponentClassIDByName(type);
        if (curve.classID < 0)
            place.FailField("type", "names '" + type +
                                        "', which is neither an engine component class, Script nor "
                                        "Material");
        // Keeps scriptClass empty for engine curves. Writing takes a non-empty scriptClass as the
        // sign that a curve needs a script asset and the "mainData" external.
        if (Find(entry, "class") != nullptr)
            place.FailField("class", "names a script class, which only a curve of type 'Script' takes");
    }
    curve.property = ReadString(entry, "property", place, true);
    // For an engine component the property alone decides, so "m_Sprite" with number keys goes to
    // ReadReferenceKeys and fails there. A script field's type is not known at this point, so its
    // first key decides instead.
    const char* kind = EngineReferenceKind(curve);
    const bool scriptReference = curve.classID == ClassID(MonoBehaviour) && HasReferenceKeys(entry);
    if (kind != nullptr || scriptReference)
    {
        for (const char* wrap : {"preWrap", "postWrap"})
        {
            // The return below comes before the wrap modes are read, so without this refusal they
            // would be dropped in silence.
            if (Find(entry, wrap) != nullptr)
                place.FailField(wrap, "does not apply to an object-reference curve, which holds its first and "
                                      "last keys' objects");
        }
        ReadReferenceKeys(entry, place, game, kind, curve);
        return curve;
    }
    ReadCurveKeys(entry, place, curve);
    curve.preWrap = ReadCurveWrap(entry, "preWrap", place);
    curve.postWrap = ReadCurveWrap(entry, "postWrap", place);
    // Transform curves are checked with the scenes (ClipTransformCurves.h), script fields against
    // the compiled classes, material properties by the player alone.
    if (curve.classID != ClassID(MonoBehaviour) && curve.classID != ClassID(Transform) &&
        curve.classID != ClassID(Material))
        CheckAnimatableProperty(curve.classID, type, curve.property, place);
    return curve;
}

// Two reference curves of one object's property would be one value for the player, the later
// one's keys silently winning: refused.
void CheckReferenceCurvesDiffer(const AnimationClipAssetDescription& clip, const Place& place)
{
    // Compares each object-reference curve with the ones before it, so a clash is reported once,
    // at the later curve. If curves 1 and 3 match, the fault is placed at curve #3 and names #1.
    // All four of path, property, class and script class must match; numeric curves on either side
    // are passed over.
    for (size_t i = 0; i < clip.curves.size(); ++i)
    {
        const AnimationClipCurveDescription& curve = clip.curves[i];
        for (size_t j = 0; j < i && !curve.referenceKeys.empty(); ++j)
        {
            const AnimationClipCurveDescription& before = clip.curves[j];
            if (!before.referenceKeys.empty() && before.path == curve.path && before.property == curve.property &&
                before.classID == curve.classID && before.scriptClass == curve.scriptClass)
                place.Inside("curve #" + std::to_string(i + 1))
                    .FailField("path", "names '" + curve.path + "', whose '" + curve.property + "' curve #" +
                                           std::to_string(j + 1) + " animates already");
        }
    }
}

AnimationClipEventDescription ReadClipEvent(const json& entry, const Place& place)
{
    RequireObject(entry, place, "every entry of 'events'");
    CheckKeys(entry, place, KeyTables::kClipEvent);
    AnimationClipEventDescription event;
    // Events may come in any order, and negative times are accepted. FillClip hands them to the
    // clip in the order they were given.
    event.time = ReadFloat(entry, "time", place, 0.0f, -1e9, 1e9);
    event.function = ReadString(entry, "function", place, true);
    event.text = ReadString(entry, "string", place, false);
    event.floatValue = ReadFloat(entry, "float", place, 0.0f, -1e30, 1e30);
    // The range given to ReadInteger is that of int32_t, so the cast loses nothing.
    event.intValue = int32_t(ReadInteger(entry, "int", place, 0, INT32_MIN, INT32_MAX));
    return event;
}

// Where the clips' referenced objects are stored: the script assets in "mainData", the sprites in
// the clips' own file.
struct ClipReferenceTargets
{
    // Both references are borrowed, so the game and the script table must outlive this struct.
    // WriteAnimationClipAssets builds it once and shares it among its clips.
    const GameDescription& game;
    const ScriptAssetTable& scripts;
    // Still 0 when no curve read from the description names a script class, since "mainData" is
    // then not looked up.
    int32_t mainDataFileIndex;
};

// The keys' objects as the clip's references: the assets of the resources file the clip is
// stored in, found by their paths.
void AddReferenceCurve(const AnimationClipCurveDescription& given, const ClipReferenceTargets& targets,
                       const ClipScriptReference& script, PlaceholderReferences& references, AnimationClip& clip)
{
    PPtrCurve curve;
    curve.path = given.path.c_str();
    curve.attribute = given.property.c_str();
    curve.classID = given.classID;
    curve.script = script;
    for (const AnimationClipReferenceKey& key : given.referenceKeys)
    {
        PPtrKeyframe frame;
        frame.time = key.time;
        // A null key has an empty asset and gets ID 0, which leaves the frame's pointer at its
        // default. The frame is pushed all the same, because it ends the hold of the object before
        // it: with [0, "Art/Idle"], [0.5, null] the sprite goes away at 0.5.
        const int64_t pathID = key.asset.empty() ? 0 : FindAnyResourceAssetPathID(targets.game, key.asset);
        if (pathID != 0)
            frame.value = PPtr<Object>(references.Add(0, pathID));
        curve.curve.push_back(frame);
    }
    // Appended directly, not through SetCurve, so nothing at this point merges curves of the same
    // property.
    clip.GetPPtrCurves().push_back(curve);
}

// The order of the steps matters: the legacy flag goes on, curves, events and settings are put in,
// the described flag is set, and the muscle constant is compiled last from the finished clip.
// References are added along the way and must be written with this same clip.
void FillClip(const AnimationClipAssetDescription& description, const ClipReferenceTargets& targets,
              PlaceholderReferences& references, AnimationClip& clip)
{
    // The clip is named by the last part of its path: "Anim/Spin" gives "Spin", and a path without
    // a slash is used whole.
    const size_t slash = description.path.rfind('/');
    clip.SetName((slash == std::string::npos ? description.path : description.path.substr(slash + 1)).c_str());
    clip.SetLegacy(true); // curve edits need a legacy clip; the description's flag is set after
    // Points into the description instead of copying, so its curve vectors must not change while
    // this list is in use. The added curves come after the given ones.
    std::vector<const AnimationClipCurveDescription*> written;
    for (const AnimationClipCurveDescription& given : description.curves)
        if (!IsEulerAnglesCurve(given))
            written.push_back(&given);
    for (const AnimationClipCurveDescription& added : description.addedCurves)
        written.push_back(&added);
    for (const AnimationClipCurveDescription* curveDescription : written)
    {
        const AnimationClipCurveDescription& given = *curveDescription;
        ClipScriptReference script;
        // Engine curves have no script class and keep the default, empty script reference.
        if (!given.scriptClass.empty())
        {
            const auto found = targets.scripts.scripts.find(given.scriptClass);
            if (found != targets.scripts.scripts.end())
                script = ClipScriptReference(references.Add(targets.mainDataFileIndex, found->second.pathID));
        }
        // Object-reference curves have no numeric keys, so SetCurve below would get an empty curve
        // for them.
        if (!given.referenceKeys.empty())
        {
            AddReferenceCurve(given, targets, script, references, clip);
            continue;
        }
        AnimationCurve curve;
        // Takes the four floats ReadCurveKeys stored for each key, in the order time, value,
        // inSlope, outSlope.
        for (size_t k = 0; k < given.keys.size(); k += 4)
            curve.m_Curve.push_back(
                AnimationCurve::Keyframe(given.keys[k], given.keys[k + 1], given.keys[k + 2], given.keys[k + 3]));
        curve.SetPreInfinity(given.preWrap);
        curve.SetPostInfinity(given.postWrap);
        clip.SetCurve(given.path.c_str(), given.classID, script, given.property.c_str(), &curve);
    }
    std::vector<AnimationEvent> events;
    for (const AnimationClipEventDescription& given : description.events)
    {
        AnimationEvent event;
        event.time = given.time;
        event.functionName = given.function.c_str();
        event.data = given.text.c_str();
        event.floatParameter = given.floatValue;
        event.intParameter = given.intValue;
        events.push_back(event);
    }
    clip.SetEvents(events);
    clip.SetSampleRate(description.frameRate);
    clip.SetWrapMode(description.wrapMode);
    clip.SetCompressed(description.compressed);
    // Comes after the last SetCurve call, because curve edits need the flag on.
    clip.SetLegacy(description.legacy);
    if (!description.legacy)
    {
        // Compiling must come before the assignments below, which write into the constant it
        // returns. Legacy clips skip this block, and ReadAnimationClipAssets refuses a "motion"
        // for them, so no setting is lost.
        ClipMuscleConstant& constant = CompileGenericClip(clip); // what an Animator samples
        const ClipMotionDescription& motion = description.motion;
        constant.m_LoopBlend = motion.loopBlend;
        constant.m_LoopBlendOrientation = motion.loopBlendOrientation;
        constant.m_LoopBlendPositionY = motion.loopBlendPositionY;
        constant.m_LoopBlendPositionXZ = motion.loopBlendPositionXZ;
        constant.m_KeepOriginalOrientation = motion.keepOriginalOrientation;
        constant.m_KeepOriginalPositionY = motion.keepOriginalPositionY;
        constant.m_KeepOriginalPositionXZ = motion.keepOriginalPositionXZ;
        constant.m_HeightFromFeet = motion.heightFromFeet;
        constant.m_Level = motion.level;
        constant.m_OrientationOffsetY = motion.orientationOffsetY;
        constant.m_CycleOffset = motion.cycleOffset;
        constant.m_Mirror = motion.mirror;
    }
}
// Each field passes its own current value as the default, so an absent key keeps what
// ClipMotionDescription starts with. The defaults thus live in that struct alone, and changing one
// there is enough.
ClipMotionDescription ReadClipMotion(const json& given, const Place& place)
{
    RequireObject(given, place, "a clip's \"motion\"");
    CheckKeys(given, place, KeyTables::kClipMotion);
    ClipMotionDescription motion;
    motion.loopBlend = ReadBool(given, "loopBlend", place, motion.loopBlend);
    motion.loopBlendOrientation = ReadBool(given, "loopBlendOrientation", place, motion.loopBlendOrientation);
    motion.loopBlendPositionY = ReadBool(given, "loopBlendPositionY", place, motion.loopBlendPositionY);
    motion.loopBlendPositionXZ = ReadBool(given, "loopBlendPositionXZ", place, motion.loopBlendPositionXZ);
    motion.keepOriginalOrientation = ReadBool(given, "keepOriginalOrientation", place, motion.keepOriginalOrientation);
    motion.keepOriginalPositionY = ReadBool(given, "keepOriginalPositionY", place, motion.keepOriginalPositionY);
    motion.keepOriginalPositionXZ = ReadBool(given, "keepOriginalPositionXZ", place, motion.keepOriginalPositionXZ);
    motion.heightFromFeet = ReadBool(given, "heightFromFeet", place, motion.heightFromFeet);
    motion.level = ReadFloat(given, "level", place, motion.level, -1e6, 1e6);
    motion.orientationOffsetY = ReadFloat(given, "orientationOffsetY", place, motion.orientationOffsetY, -360, 360);
    motion.cycleOffset = ReadFloat(given, "cycleOffset", place, motion.cycleOffset, -1e6, 1e6);
    motion.mirror = ReadBool(given, "mirror", place, motion.mirror);
    return motion;
}

} // namespace

// Appends to game.animationClips in the order of the JSON array. A clip is pushed only at the end
// of its turn, so one that fails a check is not added.
void ReadAnimationClipAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("animationClips", "must be an array of animation clips");
    for (const json& entry : given)
    {
        // Counts from 1. Clips already read are in the vector, so with two there the next is
        // "animation clip #3".
        const std::string number = "animation clip #" + std::to_string(game.animationClips.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'animationClips'");
        CheckKeys(entry, numbered, KeyTables::kAnimationClip);
        AnimationClipAssetDescription clip;
        clip.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, clip.path, "animation clip", numbered);
        // From here on faults name the path too; before this point it was not yet read and
        // checked, so the number had to do.
        const Place place(number + " ('" + clip.path + "')");
        // Read before the curves and the motion, as both are checked against it.
        clip.legacy = ReadBool(entry, "legacy", place, clip.legacy);
        clip.compressed = ReadBool(entry, "compressed", place, clip.compressed);
        clip.frameRate = ReadFloat(entry, "frameRate", place, clip.frameRate, 0.001, 1e6);
        clip.wrapMode =
            ReadNamedChoice(entry, "wrapMode", place, 0,
                            {{"default", 0}, {"once", 1}, {"loop", 2}, {"pingPong", 4}, {"clampForever", 8}});
        if (const json* curves = Find(entry, "curves"))
        {
            if (!curves->is_array())
                place.FailField("curves", "must be an array of curves");
            for (size_t i = 0; i < curves->size(); ++i)
                clip.curves.push_back(
                    ReadClipCurve((*curves)[i], place.Inside("curve #" + std::to_string(i + 1)), game));
            // Needs the whole list, so it waits until the last curve has been read.
            CheckReferenceCurvesDiffer(clip, place);
            // A legacy Animation binds a script's fields by their numbers alone.
            for (size_t i = 0; i < clip.curves.size() && clip.legacy; ++i)
                if (!clip.curves[i].scriptClass.empty() && !clip.curves[i].referenceKeys.empty())
                    place.Inside("curve #" + std::to_string(i + 1))
                        .FailField("keys", "name objects for a script's field, which only an Animator's clip "
                                           "(\"legacy\" false) animates");
            // An Animator binds a material property by the renderers' own binding alone.
            for (size_t i = 0; i < clip.curves.size() && !clip.legacy; ++i)
                if (!AnimatorTakesMaterialCurve(clip.curves[i].classID, clip.curves[i].property))
                    place.Inside("curve #" + std::to_string(i + 1))
                        .FailField("property", "names '" + clip.curves[i].property +
                                                   "', a material property no Animator animates: a clip with "
                                                   "\"legacy\" false names one property of the renderer's "
                                                   "materials, with '.x' to '.w' or '.r' to '.a' for one component");
        }
        if (const json* events = Find(entry, "events"))
        {
            if (!events->is_array())
                place.FailField("events", "must be an array of events");
            for (size_t i = 0; i < events->size(); ++i)
                clip.events.push_back(ReadClipEvent((*events)[i], place.Inside("event #" + std::to_string(i + 1))));
        }
        // Without a "motion" the record keeps its defaults, and FillClip still copies those into a
        // non-legacy clip's constant.
        if (const json* motion = Find(entry, "motion"))
        {
            if (clip.legacy)
                place.FailField("motion", "is for clips with \"legacy\" false (an Animator's clips)");
            clip.motion = ReadClipMotion(*motion, place.Inside("motion"));
        }
        // The position in this vector matters later: AnimationClipAssetPathID is asked by index,
        // both when the clip is written and when an Animation component refers to it. Reordering
        // the clips between those steps would make the two disagree.
        game.animationClips.push_back(clip);
    }
}

// Settles the "mainData" index first, over all clips, and only then fills and writes them one at a
// time, so every clip is filled with the same index.
void WriteAnimationClipAssets(const GameDescription& game, const ScriptAssetTable& scripts, SerializedFileWriter& file)
{
    // Leaves the file untouched when there are no clips: no external is added.
    if (game.animationClips.empty())
        return;
    // Has to run before Object::Produce, which makes the clip from its class ID.
    EnsureEngineClassesRegistered();
    int32_t mainDataFileIndex = 0;
    for (const AnimationClipAssetDescription& clip : game.animationClips)
    {
        for (const AnimationClipCurveDescription& curve : clip.curves)
        {
            // Here 0 means that the index is not yet known. The first script curve sets it and the
            // later ones skip the lookup, so "mainData" is added at most once, and only if the
            // file does not list it already.
            if (!curve.scriptClass.empty() && mainDataFileIndex == 0)
            {
                mainDataFileIndex = file.FindExternal("mainData");
                if (mainDataFileIndex == 0)
                    mainDataFileIndex = file.AddExternal("mainData");
            }
        }
    }
    const ClipReferenceTargets targets{game, scripts, mainDataFileIndex};
    for (size_t i = 0; i < game.animationClips.size(); ++i)
    {
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        if (clip == nullptr)
            return; // the engine's clip class is not the one registered: nothing to write with
        // One list for each clip, declared inside the loop so that references of an earlier clip
        // are not handed to WriteEngineObject with a later one.
        PlaceholderReferences references;
        FillClip(game.animationClips[i], targets, references, *clip);
        WriteEngineObject(*clip, AnimationClipAssetPathID(game, i), references, file);
        // Frees the engine object only after it has been written. The pointer must not be used
        // past this call.
        DestroySingleObject(clip);
    }
}
