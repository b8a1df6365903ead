#pragma once
// Avatar (class 90): the asset that carries a compiled avatar (Constants/AvatarConstant.h) for
// Animators. It owns the constant's memory (read into its own memory list, freed as a whole) and
// the table from node IDs back to the transform paths they were made from, and tells its users
// (Animators) "OnDidModifyAvatar" when it wakes, when its constant is replaced and before it
// goes.
//
// A constant read from data is repaired (CheckConsistency: a human-to-avatar node map of the
// wrong length is rebuilt from the node IDs) and then checked when the asset wakes: one that
// fails AvatarConstantIsValid is dropped with one error naming the avatar, so its Animators
// stay unbound. A stored avatar without a constant reads with a default (valid, generic) one.
//
// Human bones in the queries are 0 to 53 (Human/HumanTrait.h). Every query answers a default for
// a missing constant, a generic rig, a bone out of range, an unmapped bone or a node without
// axes; the setters change nothing then. Main thread only; the setters must not run while an
// evaluation reads the constant.
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/UserList.h"

struct AvatarConstant;
namespace Rig
{
struct Axes;
}

// The human parameters SetParameter writes, by ID.
enum AvatarParameter
{
    kAvatarArmTwist = 0,
    kAvatarForeArmTwist,
    kAvatarUpperLegTwist,
    kAvatarLegTwist,
    kAvatarArmStretch,
    kAvatarLegStretch,
    kAvatarFeetSpacing,
};

class Avatar : public NamedObject
{
    REGISTER_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Avatar)

public:
    typedef std::map<uint32_t, std::string> PathTable;

    Avatar(MemLabelId label, ObjectCreationMode mode);

    // Repairs and checks a constant read from data (a damaged one is dropped), then tells the
    // users.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Tells the users before the avatar goes.
    void MainThreadCleanup() override;
    // A human constant's node map of the wrong length is rebuilt from the node IDs.
    void CheckConsistency() override;

    const AvatarConstant* GetAsset() const { return m_Avatar; }
    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    // The human's scale; 1 for a generic rig.
    float GetHumanScale() const;
    // The ankle's height above the sole of each foot; 0 for a generic rig.
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    // The human-skeleton node of a human bone, or -1.
    int GetHumanSkeletonNode(int humanBone) const;
    // Whether the human gives a body bone (0 to 23) a collider; false for a generic rig.
    bool HasCollider(int humanBone) const;
    // The length of the bone's axes; 0 without.
    float GetAxisLength(int humanBone) const;
    // The bone's pre- and post-rotation; identity without axes.
    float4 GetPreRotation(int humanBone) const;
    float4 GetPostRotation(int humanBone) const;
    // The sign of each axis (x, y, z; w 0); (1, 1, 1) without axes.
    float4 GetLimitSign(int humanBone) const;
    // The rotation of muscle-space angles (x roll, y and z swing, in the bone's limits) as swing ×
    // roll; identity without axes.
    float4 GetZYRoll(int humanBone, const float4& values) const;
    // A rotation (under a parent rotation) with its roll about the bone's axis removed, then its
    // post-rotation applied; identity without axes.
    float4 GetZYPostQ(int humanBone, const float4& parentRotation, const float4& rotation) const;

    // The limits of the axis muscle m turns, in degrees (stored in radians); no user is told.
    void SetMuscleMinMax(int muscle, float minimum, float maximum);
    // A human parameter (AvatarParameter); nothing for another ID or a generic rig (sound: the
    // parameters exist only in a human description). No user is told.
    void SetParameter(int parameter, float value);
    // Replaces the constant with a packed copy of constant (its own constant too) and the path
    // table, then tells the users. A constant that fails its check is not
    // taken (one error; the avatar is left without a constant).
    void SetAsset(const AvatarConstant& constant, const PathTable& paths);

    void NotifyUsers();
    UserList& GetUsers() { return m_Users; }
    const PathTable& GetPaths() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

private:
    // The axes of a human bone's node in the owned constant, or null.
    Rig::Axes* GetHumanBoneAxes(int humanBone) const;
    void DropConstant();

    AnimationMemoryList m_ConstantAllocator{4096};
    AvatarConstant* m_Avatar = nullptr;
    PathTable m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_Users{this};
};
