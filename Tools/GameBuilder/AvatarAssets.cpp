/*
 * Turns the "avatars" entries of a description into stored avatar objects in two passes. Reading
 * fills a record from the field tables and then builds the avatar once as a trial, so that a
 * skeleton the builder refuses fails the description at that entry; the trial object is dropped
 * and the record is kept. Writing builds the avatar again from the record and stores it under a
 * path ID that follows the override controllers. Both passes go through BuildAvatar, which makes a
 * temporary transform hierarchy for the builder. Override controllers must be complete before a
 * path ID is asked for, since their count shifts it.
 */
#include "Tools/GameBuilder/AvatarAssets.h"
#include "Tools/GameBuilder/AnimatorOverrideControllerAssets.h"
#include <map>
#include <memory>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Tools/GameBuilder/EngineClasses.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"

using namespace DescriptionReading;

namespace
{
using AvatarRecord = AvatarAssetDescription;
using SkeletonRecord = AvatarSkeletonBoneDescription;
using HumanRecord = AvatarHumanBoneDescription;

// The callback in ReadAvatarAssets handles "skeleton" and "human" from the OwnField entries.
// "path" is listed too, but it has been read before the table is used, so the callback passes over
// it. The trailing number pairs are the ranges the descriptions state, such as 0 to 1 for the
// twists.
constexpr FieldTable kAvatarFields(
    "avatar", "an entry of \"avatars\"",
    {
        OwnField<AvatarRecord>("path", "string", "the avatar's resource path"),
        OwnField<AvatarRecord>("skeleton", "array", "the character's transforms in their reference posture"),
        OwnField<AvatarRecord>("human", "array", "the human bone map; absent: a generic avatar"),
        MemberField("rootMotionBone", "string", "a generic avatar's root-motion transform",
                    &AvatarRecord::rootMotionBone),
        MemberField("armTwist", "number", "the twist the upper arms keep (0 to 1)", &AvatarRecord::armTwist, 0, 1),
        MemberField("foreArmTwist", "number", "the twist the forearms keep (0 to 1)", &AvatarRecord::foreArmTwist, 0,
                    1),
        MemberField("upperLegTwist", "number", "the twist the upper legs keep (0 to 1)", &AvatarRecord::upperLegTwist,
                    0, 1),
        MemberField("legTwist", "number", "the twist the lower legs keep (0 to 1)", &AvatarRecord::legTwist, 0, 1),
        MemberField("armStretch", "number", "how far the arms stretch toward IK goals (share of their length)",
                    &AvatarRecord::armStretch, 0, 1),
        MemberField("legStretch", "number", "how far the legs stretch toward IK goals (share of their length)",
                    &AvatarRecord::legStretch, 0, 1),
        MemberField("feetSpacing", "number", "the spacing of the feet", &AvatarRecord::feetSpacing, -1, 1),
    });

// A rotation need not have unit length here, because BuildHierarchy normalizes it. "parent" is the
// one field left to the callback, as it has to be compared with the bones read so far.
constexpr FieldTable kSkeletonFields(
    "avatar skeleton bone", "an entry of an avatar's \"skeleton\"",
    {
        MemberField("name", "string", "the transform's GameObject name", &SkeletonRecord::name),
        OwnField<SkeletonRecord>("parent", "string", "an earlier bone's name; absent: the character's own object"),
        MemberField("position", "[x, y, z]", "local position", &SkeletonRecord::position),
        MemberField("rotation", "[x, y, z, w]", "local rotation", &SkeletonRecord::rotation),
        MemberField("scale", "[x, y, z]", "local scale", &SkeletonRecord::scale),
    });

// The two names are checked against different lists: "bone" against this avatar's skeleton,
// "humanBone" against the engine's list of human bones.
constexpr FieldTable kHumanFields(
    "avatar human bone", "an entry of an avatar's \"human\"",
    {
        OwnField<HumanRecord>("bone", "string", "a skeleton bone's name"),
        OwnField<HumanRecord>("humanBone", "string",
                              "the human bone it plays (\"Hips\", \"Left Thumb Proximal\", ...)"),
        OwnField<HumanRecord>("min", "[x, y, z]", "lowest angles in degrees (replaces the defaults with max)"),
        OwnField<HumanRecord>("max", "[x, y, z]", "highest angles in degrees (replaces the defaults with min)"),
    });

// The character's transforms made for one build, destroyed with it.
class BuildHierarchy
{
public:
    // Makes the root and one object a bone, and appends the same bones to the description in the
    // same order, root first. It relies on ReadSkeleton's rules: names are unique and a parent
    // stands before its children. Otherwise made.at would throw.
    BuildHierarchy(const AvatarAssetDescription& avatar, HumanDescription& description)
    {
        const std::string rootName = ResourceAssetName(avatar.path);
        m_Root = &CreateGameObject(rootName.c_str(), "Transform", nullptr);
        std::map<std::string, Transform*> made;
        // The root entry sets just its name and keeps SkeletonBone's own defaults for the pose,
        // matching a root object whose transform is left as created.
        SkeletonBone rootBone;
        rootBone.m_Name = rootName;
        description.m_SkeletonBones.push_back(rootBone);
        for (const AvatarSkeletonBoneDescription& bone : avatar.skeleton)
        {
            Kavri::GameObject& gameObject = CreateGameObject(bone.name.c_str(), "Transform", nullptr);
            Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
            // With the skeleton "Armature", then "Hips" under "Armature", the first has no parent
            // and hangs below the root, and the second finds the first in the map.
            Transform* parent =
                bone.parent.empty() ? static_cast<Transform*>(m_Root->QueryComponentTransform()) : made.at(bone.parent);
            // The parent is set before the local pose, so the values of the description are the
            // ones that remain, whatever parenting does to the local ones.
            transform.SetParent(parent, Transform::kDefaultParentingOptions);
            const Vector3f position(bone.position[0], bone.position[1], bone.position[2]);
            // The normalized rotation goes to both the transform and the skeleton entry. A given
            // [0, 0, 0, 2] becomes [0, 0, 0, 1] in the two places alike.
            const Quaternionf rotation =
                NormalizeSafe(Quaternionf(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]));
            const Vector3f scale(bone.scale[0], bone.scale[1], bone.scale[2]);
            transform.SetLocalPosition(position);
            transform.SetLocalRotation(rotation);
            transform.SetLocalScale(scale);
            made[bone.name] = &transform;
            SkeletonBone skeletonBone;
            skeletonBone.m_Name = bone.name;
            skeletonBone.m_Position = position;
            skeletonBone.m_Rotation = rotation;
            skeletonBone.m_Scale = scale;
            description.m_SkeletonBones.push_back(skeletonBone);
        }
    }
    // The bones hang below the root, so destroying the root takes them with it.
    ~BuildHierarchy() { DestroyObjectHighLevel(m_Root); }
    // A copy would hold the same root and destroy it a second time.
    BuildHierarchy(const BuildHierarchy&) = delete;
    BuildHierarchy& operator=(const BuildHierarchy&) = delete;
    Kavri::GameObject& Root() { return *m_Root; }

private:
    Kavri::GameObject* m_Root = nullptr;
};

// Builds the avatar into a new Avatar object; "" or the builder's error text.
std::string BuildAvatar(const AvatarAssetDescription& avatar, Avatar& out)
{
    // Registration has to come before the hierarchy, which creates its objects by class name.
    EnsureEngineClassesRegistered();
    HumanDescription description;
    // The constructor fills the description's skeleton while it makes the objects. The hierarchy
    // lives until this function returns, so the builder works on live transforms on both paths.
    BuildHierarchy hierarchy(avatar, description);
    if (avatar.human.empty())
    {
        description.m_SkeletonBones.clear();
        // The generic builder takes the hierarchy and the name of the root-motion bone, but no
        // human description, so twists, stretches and feet spacing have no effect on a generic
        // avatar.
        return AvatarBuilder::BuildGenericAvatar(out, hierarchy.Root(), avatar.rootMotionBone);
    }
    for (const AvatarHumanBoneDescription& bone : avatar.human)
    {
        HumanBone human;
        human.m_BoneName = bone.bone;
        human.m_HumanName = bone.humanBone;
        // When neither limit was given the flag is false, and the zeros in min and max are
        // fillers, not a locked joint.
        human.m_Limit.m_Modified = bone.limited;
        human.m_Limit.m_Min = Vector3f(bone.min[0], bone.min[1], bone.min[2]);
        human.m_Limit.m_Max = Vector3f(bone.max[0], bone.max[1], bone.max[2]);
        description.m_HumanBones.push_back(human);
    }
    description.m_ArmTwist = avatar.armTwist;
    description.m_ForeArmTwist = avatar.foreArmTwist;
    description.m_UpperLegTwist = avatar.upperLegTwist;
    description.m_LegTwist = avatar.legTwist;
    description.m_ArmStretch = avatar.armStretch;
    description.m_LegStretch = avatar.legStretch;
    description.m_FeetSpacing = avatar.feetSpacing;
    return AvatarBuilder::BuildHumanAvatar(out, hierarchy.Root(), description);
}

// Engine objects end through DestroySingleObject instead of a plain delete, so the pointer from
// NewAvatar carries this deleter.
struct AvatarDeleter
{
    void operator()(Avatar* avatar) const
    {
        if (avatar != nullptr)
            DestroySingleObject(avatar);
    }
};
// Null when the engine's avatar class is not the one registered: nothing to build with.
std::unique_ptr<Avatar, AvatarDeleter> NewAvatar(const std::string& path)
{
    EnsureEngineClassesRegistered();
    // The cast gives null both when nothing was produced and when the object is of another class.
    Avatar* avatar = dynamic_cast<Avatar*>(Object::Produce(ClassID(Avatar)));
    if (avatar == nullptr)
        return nullptr;
    // The name is set after Reset, on an object already in its default state.
    avatar->Reset();
    avatar->SetName(ResourceAssetName(path).c_str());
    return std::unique_ptr<Avatar, AvatarDeleter>(avatar);
}

// Fills avatar.skeleton in the order given and enforces what BuildHierarchy depends on: at least
// one bone, non-empty unique names, and parents that come first.
void ReadSkeleton(const json& entry, const Place& place, AvatarAssetDescription& avatar)
{
    const json* skeleton = Find(entry, "skeleton");
    // An absent key, a value of another type and an empty array fail alike. The loop below
    // dereferences the pointer, so it counts on FailField not returning.
    if (skeleton == nullptr || !skeleton->is_array() || skeleton->empty())
        place.FailField("skeleton", "must be an array of the character's transforms");
    std::vector<std::string> names;
    for (const json& item : *skeleton)
    {
        // The record grows by one at the end of each turn, so its size plus one is the number of
        // the bone being read, counted from 1.
        const Place at = place.Inside("skeleton bone #" + std::to_string(avatar.skeleton.size() + 1));
        RequireObject(item, at, "every entry of 'skeleton'");
        SkeletonRecord bone;
        ReadFields(item, at, kSkeletonFields, bone, [&](const std::string&) {
            // The list holds just the bones before this one, so a forward reference fails, and so
            // does a bone naming itself as parent. An empty parent stands for the root.
            bone.parent = ReadString(item, "parent", at, false);
            if (!bone.parent.empty() && std::find(names.begin(), names.end(), bone.parent) == names.end())
                at.FailField("parent", "names '" + bone.parent + "', which is not an earlier bone of the skeleton" +
                                           DidYouMean(bone.parent, names));
        });
        if (bone.name.empty())
            at.FailField("name", "must name the bone's transform");
        // BuildHierarchy finds parents by name; a second bone of the same name would replace the
        // first in its map, and later children would hang below the wrong one.
        if (std::find(names.begin(), names.end(), bone.name) != names.end())
            at.FailField("name", "'" + bone.name + "' names a second bone of the skeleton");
        names.push_back(bone.name);
        avatar.skeleton.push_back(bone);
    }
}

// Compares bone names with avatar.skeleton, so the skeleton has to be read before this runs; with
// an empty skeleton no entry could pass.
void ReadHuman(const json& entry, const Place& place, AvatarAssetDescription& avatar)
{
    const json* human = Find(entry, "human");
    // Leaving the list empty is what makes BuildAvatar take the generic path. An empty array has
    // the same effect.
    if (human == nullptr)
        return;
    if (!human->is_array())
        place.FailField("human", "must be an array of human bones");
    std::vector<std::string> skeletonNames;
    for (const AvatarSkeletonBoneDescription& bone : avatar.skeleton)
        skeletonNames.push_back(bone.name);
    const std::vector<std::string>& humanNames = HumanTrait::GetBoneNames();
    for (const json& item : *human)
    {
        const Place at = place.Inside("human bone #" + std::to_string(avatar.human.size() + 1));
        RequireObject(item, at, "every entry of 'human'");
        HumanRecord bone;
        ReadFields(item, at, kHumanFields, bone, [&](const std::string& key) {
            if (key == "bone")
            {
                bone.bone = ReadString(item, "bone", at, true);
                if (std::find(skeletonNames.begin(), skeletonNames.end(), bone.bone) == skeletonNames.end())
                    at.FailField("bone", "names '" + bone.bone + "', which is not a bone of the skeleton" +
                                             DidYouMean(bone.bone, skeletonNames));
            }
            else if (key == "humanBone")
            {
                bone.humanBone = ReadString(item, "humanBone", at, true);
                if (std::find(humanNames.begin(), humanNames.end(), bone.humanBone) == humanNames.end())
                    at.FailField("humanBone", "names '" + bone.humanBone + "', which is not a human bone" +
                                                  DidYouMean(bone.humanBone, humanNames));
            }
            else if (const json* limit = Find(item, key.c_str()))
            {
                // The keys left at this point are "min" and "max", so whatever is not "min" fills
                // the maximum.
                ReadNumbers(*limit, key, at, key == "min" ? bone.min : bone.max, 3);
                // One limit is enough to set the flag, and the other then stays at the record's
                // zeros: "max": [90, 10, 10] alone gives 0 to 90 on the first axis.
                bone.limited = true;
            }
        });
        avatar.human.push_back(bone);
    }
}
} // namespace

// The key tables are taken from the field tables used for reading, so a field added above shows up
// in both.
const KeyTable KeyTables::kAvatar = kAvatarFields.Keys();
const KeyTable KeyTables::kAvatarSkeletonBone = kSkeletonFields.Keys();
const KeyTable KeyTables::kAvatarHumanBone = kHumanFields.Keys();

// Appends one record an entry. The path is read first under the entry's number, so that later
// messages can name the avatar by its path.
void ReadAvatarAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("avatars", "must be an array of avatars");
    for (const json& entry : given)
    {
        const std::string number = "avatar #" + std::to_string(game.avatars.size() + 1);
        const Place numbered(number);
        RequireObject(entry, numbered, "every entry of 'avatars'");
        AvatarAssetDescription avatar;
        avatar.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, avatar.path, "avatar", numbered);
        const Place place("avatar '" + avatar.path + "'");
        ReadFields(entry, place, kAvatarFields, avatar, [&](const std::string& key) {
            if (key == "skeleton")
                ReadSkeleton(entry, place, avatar);
            else if (key == "human")
                ReadHuman(entry, place, avatar);
        });
        // Checked after ReadFields because both members must be in place to be compared.
        if (!avatar.human.empty() && !avatar.rootMotionBone.empty())
            place.FailField("rootMotionBone", "is for generic avatars; a humanoid's root motion comes from its body");
        // The builder's own checks, with its texts.
        auto built = NewAvatar(avatar.path);
        // Without a registered avatar class there is no trial and no error. The record is still
        // kept, and WriteAvatarAssets skips it for the same reason.
        const std::string error = built != nullptr ? BuildAvatar(avatar, *built) : std::string();
        // The field to blame follows the path BuildAvatar took: a generic build depends on the
        // root-motion bone, a humanoid one on the human map.
        if (!error.empty())
            place.FailField(avatar.human.empty() ? "rootMotionBone" : "human", "does not fit the skeleton: " + error);
        game.avatars.push_back(avatar);
    }
}

void WriteAvatarAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.avatars.size(); ++i)
    {
        auto avatar = NewAvatar(game.avatars[i].path);
        // The path ID comes from the index, so a skipped avatar leaves a gap and does not move the
        // IDs of the ones after it.
        if (avatar == nullptr || !BuildAvatar(game.avatars[i], *avatar).empty())
            continue; // refused while reading
        PlaceholderReferences references;
        WriteEngineObject(*avatar, AvatarAssetPathID(game, i), references, file);
    }
}

int64_t AvatarAssetPathID(const GameDescription& game, size_t index)
{
    // Asking for the override controller one past the last gives the first free ID. With three of
    // them, the ID for index 3 belongs to avatar 0 and the next to avatar 1, so adding an override
    // controller moves the avatars' IDs.
    return AnimatorOverrideControllerAssetPathID(game, game.animatorOverrideControllers.size()) + int64_t(index);
}

int64_t FindAvatarAssetPathID(const GameDescription& game, const std::string& path)
{
    // The comparison is exact in case, unlike the lookup of billboards by path.
    for (size_t i = 0; i < game.avatars.size(); ++i)
        if (game.avatars[i].path == path)
            return AvatarAssetPathID(game, i);
    return 0;
}
