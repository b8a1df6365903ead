/*
 * Reads the Animator component of a game object from its JSON description and writes it as
 * serialized object data. A single field table drives the reading: plain fields land directly in
 * the record, while the controller and avatar paths go through a callback that looks them up among
 * the game's assets. Avatars and controllers must therefore be in the game description before a
 * component is read. Writing looks the same paths up again and stores them as references into the
 * resources file.
 */
#include "Tools/GameBuilder/AnimatorComponentWriter.h"
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/AnimatorOverrideControllerAssets.h"
#include "Tools/GameBuilder/AvatarAssets.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

using namespace DescriptionReading;

namespace
{
// Flags of the link from the component back to the game object it sits on.
constexpr uint32_t kAnimatorOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;
// Stored on the three switches after the update mode.
constexpr uint32_t kAnimatorSwitchFlags = 0x800000;

using AnimatorRecord = AnimatorComponentDescription;
// The numbers are stored as they are: "unscaledTime" is read as 2 and written as 2 in
// m_UpdateMode, so changing one here changes the data written.
constexpr FieldChoice kUpdateModes[] = {{"normal", 0}, {"animatePhysics", 1}, {"unscaledTime", 2}};
constexpr FieldChoice kCullingModes[] = {{"alwaysAnimate", 0}, {"cullUpdateTransforms", 1}, {"cullCompletely", 2}};

// The one list of the component's keys, from which the key table below is also made. A MemberField
// or ChoiceField names the member it fills; an OwnField has no member and is left to the callback
// in ReadAnimatorComponent, so a new OwnField needs a branch there.
constexpr FieldTable kAnimatorFields(
    "Animator component", "\"type\": \"Animator\"",
    {
        OwnField<AnimatorRecord>("type", "string", "\"Animator\""),
        MemberField("enabled", "boolean", "starts enabled", &AnimatorRecord::enabled),
        OwnField<AnimatorRecord>("controller", "string",
                                 "path of the animator controller (or override controller) it plays"),
        OwnField<AnimatorRecord>("avatar", "string", "path of the avatar its hierarchy is animated through"),
        MemberField("applyRootMotion", "boolean", "root motion moves the game object",
                    &AnimatorRecord::applyRootMotion),
        ChoiceField("updateMode", "one of \"normal\", \"animatePhysics\", \"unscaledTime\"", "when it advances",
                    &AnimatorRecord::updateMode, kUpdateModes),
        ChoiceField("cullingMode", "one of \"alwaysAnimate\", \"cullUpdateTransforms\", \"cullCompletely\"",
                    "what it does while invisible", &AnimatorRecord::cullingMode, kCullingModes),
        MemberField("optimizeTransformHierarchy", "boolean",
                    "its bones live only in the avatar's skeleton (no bone objects below it)",
                    &AnimatorRecord::optimizeTransformHierarchy),
    });

int64_t ControllerPathID(const GameDescription& game, const std::string& path)
{
    return AnyAnimatorControllerPathID(game, path);
}
} // namespace

const KeyTable KeyTables::kAnimator = kAnimatorFields.Keys();

// Fills the record from the table, then checks what depends on two fields at once.
void ReadAnimatorComponent(const json& component, const Place& place, const GameDescription& game,
                           AnimatorComponentDescription& animator)
{
    ReadFields(component, place, kAnimatorFields, animator, [&](const std::string& key) {
        if (key == "avatar")
        {
            animator.avatar = ReadString(component, "avatar", place, false);
            // An empty path means no avatar and is accepted. A path ID of 0 means the path is
            // unknown; the list of paths is gathered only then, for the suggestion in the message.
            if (animator.avatar.empty() || FindAvatarAssetPathID(game, animator.avatar) != 0)
                return;
            std::vector<std::string> paths;
            for (const AvatarAssetDescription& avatar : game.avatars)
                paths.push_back(avatar.path);
            place.FailField("avatar", "names '" + animator.avatar +
                                          "', which is not the path of one of the game's avatars" +
                                          DidYouMean(animator.avatar, paths));
        }
        // Own fields without a branch, such as "type", need nothing stored.
        if (key != "controller")
            return;
        animator.controller = ReadString(component, "controller", place, false);
        if (animator.controller.empty() || ControllerPathID(game, animator.controller) != 0)
            return;
        std::vector<std::string> paths;
        // Both kinds of controller may be named here, so both supply suggestions.
        for (const AnimatorControllerAssetDescription& controller : game.animatorControllers)
            paths.push_back(controller.path);
        for (const AnimatorOverrideControllerAssetDescription& controller : game.animatorOverrideControllers)
            paths.push_back(controller.path);
        place.FailField("controller", "names '" + animator.controller +
                                          "', which is not the path of one of the game's animator controllers or "
                                          "override controllers" +
                                          DidYouMean(animator.controller, paths));
    });
    // Checked after all fields are read, so the order of the keys in the description does not
    // matter.
    if (animator.optimizeTransformHierarchy && animator.avatar.empty())
        place.FailField("optimizeTransformHierarchy", "needs 'avatar': the avatar's skeleton holds the bones");
}

// The calls follow the order of the stored fields, so moving one shifts everything after it in the
// object's data. Align closes each run of single-byte fields.
void WriteAnimatorComponent(const GameDescription& game, const AnimatorComponentDescription& animator,
                            int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kAnimatorOwnerLinkFlags);
    out.UInt8("m_Enabled", animator.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    // Without an avatar the reference is file 0, path 0, the null reference; the resources file
    // index is used only with a path ID other than 0. The controller below follows the same rule.
    const int64_t avatar = animator.avatar.empty() ? 0 : FindAvatarAssetPathID(game, animator.avatar);
    out.PPtr("Avatar", "m_Avatar", avatar != 0 ? resourcesFileIndex : 0, avatar);
    const int64_t controller = animator.controller.empty() ? 0 : ControllerPathID(game, animator.controller);
    out.PPtr("RuntimeAnimatorController", "m_Controller", controller != 0 ? resourcesFileIndex : 0, controller);
    out.Int("m_CullingMode", animator.cullingMode);
    out.Int("m_UpdateMode", animator.updateMode);
    out.Bool("m_ApplyRootMotion", animator.applyRootMotion, kAnimatorSwitchFlags);
    out.Bool("m_LinearVelocityBlending", false, kAnimatorSwitchFlags);
    out.Align();
    // Stored the other way round from the description: an optimized hierarchy is written as false
    // here.
    out.Bool("m_HasTransformHierarchy", !animator.optimizeTransformHierarchy, kAnimatorSwitchFlags);
    out.Bool("m_AllowConstantClipSamplingOptimization", true);
    out.Align();
}
