/*
 * Reads override controllers from the game's JSON description, checks them against the clips their
 * base controller plays, and writes them as engine objects. Reading needs the animation clips and
 * animator controllers to be in the GameDescription already, because paths are turned into clip
 * indices on the spot. An override may build on an earlier one, so entries are appended one at a
 * time and the played clips are worked out recursively down that chain. Writing turns the stored
 * indices and paths into path IDs computed from list positions, so the lists must not change
 * between computing an ID and using it.
 */
#include "Tools/GameBuilder/AnimatorOverrideControllerAssets.h"
#include <iterator>
#include <set>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include "Tools/GameBuilder/EngineClasses.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// Walks a blend tree depth first. A tree node has clip -1 and adds nothing itself, only through
// its children; an empty motion adds nothing at all. The set folds repeated clips into one.
void AddMotionClips(const AnimatorMotionDescription& motion, std::set<int32_t>& clips)
{
    if (motion.clip >= 0)
        clips.insert(motion.clip);
    for (const AnimatorBlendChildDescription& child : motion.children)
        AddMotionClips(child.motion, clips);
}

void AddMachineClips(const AnimatorStateMachineDescription& machine, std::set<int32_t>& clips)
{
    for (const AnimatorStateDescription& state : machine.states)
        AddMotionClips(state.motion, clips);
    for (const AnimatorStateMachineDescription& child : machine.stateMachines)
        AddMachineClips(child, clips);
}

// The clips the controller (or override controller) of the path plays, by index; false when no
// controller and no earlier override controller has the path.
bool ClipsPlayedBy(const GameDescription& game, const std::string& path, std::set<int32_t>& clips)
{
    // Controllers are searched before override controllers, and the first match wins;
    // AnyAnimatorControllerPathID keeps the same precedence, so a path means the same thing when
    // checked and when written.
    for (const AnimatorControllerAssetDescription& controller : game.animatorControllers)
    {
        if (controller.path != path)
            continue;
        for (const AnimatorLayerDescription& layer : controller.layers)
        {
            // A synchronised layer keeps its motions in syncedMotions rather than in a state
            // machine of its own, so both places are gathered for every layer.
            AddMachineClips(layer.stateMachine, clips);
            for (const auto& [state, motion] : layer.syncedMotions)
                AddMotionClips(motion, clips);
        }
        return true;
    }
    for (const AnimatorOverrideControllerAssetDescription& override : game.animatorOverrideControllers)
    {
        if (override.path != path)
            continue;
        // The base's clips go into a set of their own, since `clips` may already hold entries from
        // the caller that these replacements must not touch. With a base playing {3, 5} and the
        // pair 3 to 7, the result is {5, 7}; a pair with replacement -1 leaves its original in
        // place.
        std::set<int32_t> played;
        // The recursion ends because an entry's base was found among the entries before it when it
        // was read, so each step goes to a smaller index. That check is also why the result is
        // ignored here.
        ClipsPlayedBy(game, override.controller, played);
        for (const auto& [original, replacement] : override.clips)
            if (replacement >= 0 && played.erase(original) != 0)
                played.insert(replacement);
        clips.insert(played.begin(), played.end());
        return true;
    }
    return false;
}

// Returns the first clip with the path, or -1. Callers must test for -1 before storing the result,
// since -1 in a pair's second half means that the original plays.
int32_t OverridableClipIndex(const GameDescription& game, const std::string& path)
{
    for (size_t i = 0; i < game.animationClips.size(); ++i)
        if (game.animationClips[i].path == path)
            return int32_t(i);
    return -1;
}

std::vector<std::string> OverridableClipPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const AnimationClipAssetDescription& clip : game.animationClips)
        paths.push_back(clip.path);
    return paths;
}
} // namespace

void ReadAnimatorOverrideControllerAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("animatorOverrideControllers", "must be an array of animator override controllers");
    for (const json& entry : given)
    {
        // Until its path is read, an entry can only be named by its position, counted from 1: with
        // two entries stored, the next is #3.
        const Place numbered("animator override controller #" +
                             std::to_string(game.animatorOverrideControllers.size() + 1));
        RequireObject(entry, numbered, "every entry of 'animatorOverrideControllers'");
        CheckKeys(entry, numbered, KeyTables::kAnimatorOverrideController);
        AnimatorOverrideControllerAssetDescription override;
        override.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, override.path, "animator override controller", numbered);
        const Place place("animator override controller '" + override.path + "'");
        override.controller = ReadString(entry, "controller", place, true);
        // Filled by the lookup below and then used to check the pairs, so a clip can only be
        // overridden if the base really plays it.
        std::set<int32_t> played;
        if (!ClipsPlayedBy(game, override.controller, played))
        {
            std::vector<std::string> paths;
            for (const AnimatorControllerAssetDescription& controller : game.animatorControllers)
                paths.push_back(controller.path);
            for (const AnimatorOverrideControllerAssetDescription& earlier : game.animatorOverrideControllers)
                paths.push_back(earlier.path);
            place.FailField("controller", "names '" + override.controller +
                                              "', which is not the path of an animator controller or of an earlier "
                                              "override controller" +
                                              DidYouMean(override.controller, paths));
        }
        if (const json* clips = Find(entry, "clips"))
        {
            if (!clips->is_object())
                place.FailField("clips", "must be an object of clip paths and the clip paths played instead");
            for (auto it = clips->begin(); it != clips->end(); ++it)
            {
                const std::string field = "clips." + it.key();
                const int32_t original = OverridableClipIndex(game, it.key());
                if (original < 0)
                    place.FailField(field, "names no path of 'animationClips'" +
                                               DidYouMean(it.key(), OverridableClipPaths(game)));
                // The base's own replacements count here: if the base is an override that plays
                // clip 7 instead of 3, and 3 is used nowhere else, this entry has to name 7 and
                // naming 3 fails.
                if (played.count(original) == 0)
                    place.FailField(field, "names a clip that '" + override.controller + "' does not play");
                // A null value keeps -1, and the pair is still stored.
                int32_t replacement = -1;
                if (!it.value().is_null())
                {
                    if (!it.value().is_string())
                        place.FailField(field, "must be a clip path or null");
                    replacement = OverridableClipIndex(game, it.value().get<std::string>());
                    if (replacement < 0)
                        place.FailField(field,
                                        "names '" + it.value().get<std::string>() +
                                            "', which is not a path of 'animationClips'" +
                                            DidYouMean(it.value().get<std::string>(), OverridableClipPaths(game)));
                }
                override.clips.emplace_back(original, replacement);
            }
        }
        // Appended only after its checks, so an entry can't find itself as its base, while later
        // entries can build on it.
        game.animatorOverrideControllers.push_back(std::move(override));
    }
}

// Override controllers are numbered after the controllers and their behaviours. Passing the
// controller count asks for the ID one past the last controller; if that is 100 and there are 2
// behaviours, the override at index 2 gets 104. Adding a controller or behaviour therefore shifts
// these IDs.
int64_t AnimatorOverrideControllerAssetPathID(const GameDescription& game, size_t index)
{
    return AnimatorControllerAssetPathID(game, game.animatorControllers.size()) +
           int64_t(AnimatorBehaviourClasses(game.animatorControllers).size()) + int64_t(index);
}

int64_t AnyAnimatorControllerPathID(const GameDescription& game, const std::string& path)
{
    for (size_t i = 0; i < game.animatorControllers.size(); ++i)
        if (game.animatorControllers[i].path == path)
            return AnimatorControllerAssetPathID(game, i);
    for (size_t i = 0; i < game.animatorOverrideControllers.size(); ++i)
        if (game.animatorOverrideControllers[i].path == path)
            return AnimatorOverrideControllerAssetPathID(game, i);
    return 0;
}

void WriteAnimatorOverrideControllerAssets(const GameDescription& game, SerializedFileWriter& file)
{
    if (game.animatorOverrideControllers.empty())
        return;
    EnsureEngineClassesRegistered();
    for (size_t i = 0; i < game.animatorOverrideControllers.size(); ++i)
    {
        const AnimatorOverrideControllerAssetDescription& description = game.animatorOverrideControllers[i];
        AnimatorOverrideController* override =
            dynamic_cast<AnimatorOverrideController*>(Object::Produce(ClassID(AnimatorOverrideController)));
        if (override == nullptr)
            return; // the engine's class is not the one registered: nothing to write with
        override->SetName(ResourceAssetName(description.path).c_str());
        // One table per object: the PPtrs below are built from what Add returns, and the same
        // table must reach WriteEngineObject along with the object.
        PlaceholderReferences references;
        std::vector<AnimationClipOverride> clips;
        for (const auto& [original, replacement] : description.clips)
        {
            AnimationClipOverride pair;
            pair.m_OriginalClip =
                PPtr<AnimationClip>(references.Add(0, AnimationClipAssetPathID(game, size_t(original))));
            // Without this test, -1 would be cast to a huge size_t index. A skipped pair keeps its
            // default-constructed override reference.
            if (replacement >= 0)
                pair.m_OverrideClip =
                    PPtr<AnimationClip>(references.Add(0, AnimationClipAssetPathID(game, size_t(replacement))));
            clips.push_back(pair);
        }
        // The base may itself be an override controller; its ID follows from its index, so it
        // doesn't matter whether it has been written yet.
        override->SetStoredData(PPtr<RuntimeAnimatorController>(
                                    references.Add(0, AnyAnimatorControllerPathID(game, description.controller))),
                                std::move(clips));
        WriteEngineObject(*override, AnimatorOverrideControllerAssetPathID(game, i), references, file);
        // The object was produced only to be serialised, so it is destroyed once written.
        DestroySingleObject(override);
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// CheckKeys is given this table, so a key that the reader starts to use has to be listed here as
// well.
constexpr KeyInfo kAnimatorOverrideControllerList[] = {
    {"path", "resource path", "the override controller's resource path"},
    {"controller", "string", "path of the animator controller (or an earlier override controller) it plays"},
    {"clips", "object", "clip paths of the controller mapped to the clip paths played instead (null: the original)"},
};
} // namespace
const KeyTable KeyTables::kAnimatorOverrideController = {
    "animator override controller", "an entry of \"animatorOverrideControllers\"", kAnimatorOverrideControllerList,
    std::size(kAnimatorOverrideControllerList)};
