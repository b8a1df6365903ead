#include "Tools/GameBuilder/AnimationClipAssets.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The class ID of a component class of the class table by name; -1 for any other name.
// "Material" names the properties of the material of the animated object's renderer.
int32_t ComponentClassIDByName(const std::string& name)
{
    if (name == "Material")
        return ClassID(Material);
    for (const ClassTableRow& row : GetClassTable())
    {
        if (name != row.name)
            continue;
        for (const ClassTableRow* at = &row; at != nullptr; at = FindClassTableRow(at->baseClassID))
            if (at->classID == ClassID(Component))
                return row.classID;
        return -1;
    }
    return -1;
}

int32_t ReadCurveWrap(const json& entry, const char* key, const Place& place)
{
    return ReadNamedChoice(entry, key, place, 8, {{"clamp", 8}, {"loop", 2}, {"pingPong", 4}});
}

void ReadCurveKeys(const json& entry, const Place& place, AnimationClipCurveDescription& curve)
{
    const json* keys = Find(entry, "keys");
    if (keys == nullptr || !keys->is_array() || keys->empty())
        place.FailField("keys", "must be a non-empty array of keys [time, value] or [time, value, inSlope, outSlope]");
    for (size_t i = 0; i < keys->size(); ++i)
    {
        const json& key = (*keys)[i];
        const std::string field = "keys[" + std::to_string(i) + "]";
        if (!key.is_array() || (key.size() != 2 && key.size() != 4))
            place.FailField(field, "must be [time, value] or [time, value, inSlope, outSlope]");
        float values[4] = {0, 0, 0, 0};
        ReadNumbers(key, field, place, values, key.size());
        if (!std::isfinite(values[0]) || (!curve.keys.empty() && !(curve.keys[curve.keys.size() - 4] < values[0])))
            place.FailField(field, "must have a time later than the key before it");
        curve.keys.insert(curve.keys.end(), values, values + 4);
    }
}

AnimationClipCurveDescription ReadClipCurve(const json& entry, const Place& place)
{
    RequireObject(entry, place, "every entry of 'curves'");
    CheckKeys(entry, place, KeyTables::kClipCurve);
    AnimationClipCurveDescription curve;
    curve.path = ReadString(entry, "path", place, false);
    const std::string type = ReadString(entry, "type", place, true);
    curve.classID = ComponentClassIDByName(type);
    if (curve.classID < 0)
        place.FailField("type", "names '" + type + "', which is neither an engine component class nor Material");
    curve.property = ReadString(entry, "property", place, true);
    ReadCurveKeys(entry, place, curve);
    curve.preWrap = ReadCurveWrap(entry, "preWrap", place);
    curve.postWrap = ReadCurveWrap(entry, "postWrap", place);
    return curve;
}

AnimationClipEventDescription ReadClipEvent(const json& entry, const Place& place)
{
    RequireObject(entry, place, "every entry of 'events'");
    CheckKeys(entry, place, KeyTables::kClipEvent);
    AnimationClipEventDescription event;
    event.time = ReadFloat(entry, "time", place, 0.0f, -1e9, 1e9);
    event.function = ReadString(entry, "function", place, true);
    event.text = ReadString(entry, "string", place, false);
    event.floatValue = ReadFloat(entry, "float", place, 0.0f, -1e30, 1e30);
    event.intValue = int32_t(ReadInteger(entry, "int", place, 0, INT32_MIN, INT32_MAX));
    return event;
}

// The engine's classes, registered once for every writer that builds engine objects.
void EnsureClipClassRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(AnimationClip)) == nullptr &&
        Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterAnimationClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

void FillClip(const AnimationClipAssetDescription& description, AnimationClip& clip)
{
    const size_t slash = description.path.rfind('/');
    clip.SetName((slash == std::string::npos ? description.path : description.path.substr(slash + 1)).c_str());
    clip.SetLegacy(true); // curve edits need a legacy clip; the description's flag is set after
    for (const AnimationClipCurveDescription& given : description.curves)
    {
        AnimationCurve curve;
        for (size_t k = 0; k < given.keys.size(); k += 4)
            curve.m_Curve.push_back(
                AnimationCurve::Keyframe(given.keys[k], given.keys[k + 1], given.keys[k + 2], given.keys[k + 3]));
        curve.SetPreInfinity(given.preWrap);
        curve.SetPostInfinity(given.postWrap);
        clip.SetCurve(given.path.c_str(), given.classID, ClipScriptReference(), given.property.c_str(), &curve);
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
    clip.SetLegacy(description.legacy);
}
} // namespace

void ReadAnimationClipAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("animationClips", "must be an array of animation clips");
    for (const json& entry : given)
    {
        const std::string number = "animation clip #" + std::to_string(game.animationClips.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'animationClips'");
        CheckKeys(entry, numbered, KeyTables::kAnimationClip);
        AnimationClipAssetDescription clip;
        clip.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, clip.path, "animation clip", numbered);
        const Place place(number + " ('" + clip.path + "')");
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
                clip.curves.push_back(ReadClipCurve((*curves)[i], place.Inside("curve #" + std::to_string(i + 1))));
        }
        if (const json* events = Find(entry, "events"))
        {
            if (!events->is_array())
                place.FailField("events", "must be an array of events");
            for (size_t i = 0; i < events->size(); ++i)
                clip.events.push_back(ReadClipEvent((*events)[i], place.Inside("event #" + std::to_string(i + 1))));
        }
        game.animationClips.push_back(clip);
    }
}

int64_t AnimationClipAssetPathID(const GameDescription& game, size_t index)
{
    return PhysicMaterialAssetPathID(game, game.physicMaterials.size()) + int64_t(index);
}

void WriteAnimationClipAssets(const GameDescription& game, SerializedFileWriter& file)
{
    if (game.animationClips.empty())
        return;
    EnsureClipClassRegistered();
    for (size_t i = 0; i < game.animationClips.size(); ++i)
    {
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        if (clip == nullptr)
            return; // the engine's clip class is not the one registered: nothing to write with
        FillClip(game.animationClips[i], *clip);
        TypeTree tree;
        BuildTypeTree(*clip, tree);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArrayCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
        clip->VirtualRedirectTransfer(transfer);
        transfer.GetCachedWriter().FinishWriting();
        file.AddRawObject(AnimationClipAssetPathID(game, i), ClassID(AnimationClip), bytes, &tree);
        DestroySingleObject(clip);
    }
}
