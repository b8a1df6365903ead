/*
 * Reads an Animation component from JSON into its record and writes the record out as the
 * component's stored fields. Reading is driven by a field table: simple members are filled from it
 * directly, while the clip names go through a callback that checks them against the game's clips.
 * Writing looks the same names up again to get path IDs. The game's clips must therefore be read
 * before the components and stay unchanged until these are written.
 */
#include "Tools/GameBuilder/AnimationComponentWriter.h"
#include <algorithm>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
constexpr uint32_t kOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// Shared by m_Animation, m_Animations and m_PlayAutomatically. The array's elements are written
// without it.
constexpr uint32_t kClipFieldFlags = 0x800;

std::vector<std::string> ClipPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const AnimationClipAssetDescription& clip : game.animationClips)
        paths.push_back(clip.path);
    return paths;
}

// The match is exact, letter case included, just as in ClipPathID. That is why a name accepted
// here is found again when the component is written.
void RequireClip(const std::string& path, const std::vector<std::string>& paths, const Place& place,
                 const std::string& field)
{
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        place.FailField(field, "names '" + path + "', which is not the path of one of the game's animation clips" +
                                   DidYouMean(path, paths));
}

// Answers 0 for a path that no clip has; the writer turns that into an empty pointer. The ID comes
// from the clip's index, the same one WriteAnimationClipAssets uses to store it.
int64_t ClipPathID(const GameDescription& game, const std::string& path)
{
    for (size_t i = 0; i < game.animationClips.size(); ++i)
        if (game.animationClips[i].path == path)
            return AnimationClipAssetPathID(game, i);
    return 0;
}

using AnimationRecord = AnimationComponentDescription;
// The same names and numbers as a clip's own "wrapMode" in ReadAnimationClipAssets, so a new mode
// belongs in both lists.
constexpr FieldChoice kAnimationWrapModes[] = {
    {"default", 0}, {"once", 1}, {"loop", 2}, {"pingPong", 4}, {"clampForever", 8}};
constexpr FieldChoice kAnimationCullingTypes[] = {{"alwaysAnimate", 0}, {"basedOnRenderers", 1}};

// "clip" names one of the game's clips; "clips", read after it, must hold it.
constexpr FieldTable kAnimationFields(
    "Animation component", "\"type\": \"Animation\"",
    {
        OwnField<AnimationRecord>("type", "string", "\"Animation\""),
        MemberField("enabled", "boolean", "starts enabled", &AnimationRecord::enabled),
        OwnField<AnimationRecord>("clip", "string", "default clip's resource path"),
        OwnField<AnimationRecord>("clips", "array of strings", "the clips it can play"),
        MemberField("playAutomatically", "boolean", "play the default clip at start",
                    &AnimationRecord::playAutomatically),
        ChoiceField("wrapMode", "one of \"default\", \"once\", \"loop\", \"pingPong\", \"clampForever\"",
                    "how clips wrap", &AnimationRecord::wrapMode, kAnimationWrapModes),
        MemberField("animatePhysics", "boolean", "animate in the fixed update", &AnimationRecord::animatePhysics),
        ChoiceField("cullingType", "one of \"alwaysAnimate\", \"basedOnRenderers\"", "when invisible animation stops",
                    &AnimationRecord::cullingType, kAnimationCullingTypes),
    });
} // namespace

// Made from the field table, so the accepted keys and the fields read cannot drift apart.
const KeyTable KeyTables::kAnimation = kAnimationFields.Keys();

void ReadAnimationComponent(const json& component, const Place& place, const GameDescription& game,
                            AnimationComponentDescription& animation)
{
    // Gathered once for the component; the callback uses the list for each name it checks.
    const std::vector<std::string> paths = ClipPaths(game);
    ReadFields(component, place, kAnimationFields, animation, [&](const std::string& key) {
        if (key == "clip")
        {
            animation.clip = ReadString(component, "clip", place, false);
            // An empty name means no default clip and is not looked up.
            if (!animation.clip.empty())
                RequireClip(animation.clip, paths, place, "clip");
            return;
        }
        if (const json* clips = Find(component, "clips"))
        {
            if (!clips->is_array())
                place.FailField("clips", "must be an array of animation clip paths");
            for (size_t i = 0; i < clips->size(); ++i)
            {
                const json& entry = (*clips)[i];
                const std::string field = "clips[" + std::to_string(i) + "]";
                if (!entry.is_string())
                    place.FailField(field, "must be the path of one of the game's animation clips");
                animation.clips.push_back(entry.get<std::string>());
                RequireClip(animation.clips.back(), paths, place, field);
            }
        }
        // Uses the clip stored by the branch above, so "clip" has to be handled before "clips".
        // With the clip "Anim/Spin" and the clips ["Anim/Walk"] this fails, as it does when the
        // list is empty. Without a default clip there is nothing to compare.
        if (!animation.clip.empty() &&
            std::find(animation.clips.begin(), animation.clips.end(), animation.clip) == animation.clips.end())
            place.FailField("clip", "names '" + animation.clip + "', which is not one of the component's 'clips'");
    });
}

// The order of the calls is the stored layout, so moving, adding or dropping one changes where the
// later fields are found.
void WriteAnimationComponent(const GameDescription& game, const AnimationComponentDescription& animation,
                             int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kOwnerLinkFlags);
    out.UInt8("m_Enabled", animation.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    const int64_t defaultClip = animation.clip.empty() ? 0 : ClipPathID(game, animation.clip);
    // The file index is given only along with a real path ID, so a missing clip is stored as 0 and
    // 0 and not as a pointer into the resources file.
    out.PPtr("AnimationClip", "m_Animation", defaultClip != 0 ? resourcesFileIndex : 0, defaultClip, kClipFieldFlags);
    out.Array(
        "vector", "m_Animations", animation.clips.size(),
        [&](size_t i) {
            // The index can be the marker kDescribeElement instead of a position in the list. It
            // must not be used on clips, which may even be empty, so the marker gets an empty
            // pointer.
            const int64_t pathID = i == ObjectDataBuilder::kDescribeElement ? 0 : ClipPathID(game, animation.clips[i]);
            out.PPtr("AnimationClip", "data", pathID != 0 ? resourcesFileIndex : 0, pathID);
        },
        kClipFieldFlags);
    out.Int("m_WrapMode", animation.wrapMode);
    out.Bool("m_PlayAutomatically", animation.playAutomatically, kClipFieldFlags);
    out.Bool("m_AnimatePhysics", animation.animatePhysics);
    // The two flags above are written back to back and padded once, so the number after them
    // starts aligned.
    out.Align();
    out.Int("m_CullingType", animation.cullingType);
}
