/*
 * Answers questions about a rigged character from one block of constant data, and reads, replaces,
 * repairs and drops that block. Bone queries map a human bone to a skeleton node and then to that
 * node's axes, falling back to a neutral value wherever a step finds nothing. The constant arrives
 * either through Transfer followed by AwakeFromLoad, or through SetAsset; both paths validate it
 * before telling the users. All its memory comes from one allocator list, so dropping it
 * invalidates every pointer handed out earlier.
 */
#include "Runtime/Animator/Avatar/Avatar.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kLargestReservation = 1u << 20;
const float4 kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// The node IDs of a skeleton that holds them (a damaged one may not).
bool HasIDs(const Rig::Skeleton* skeleton) { return skeleton != nullptr && !skeleton->m_ID.IsNull(); }

// Anything other than 0 or 1 selects z, so callers must keep axis within 0 to 2; w can't be
// reached.
float& Component(float4& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
float ComponentOf(const float4& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

// The null test comes first because the check takes a reference. Other methods dereference m_Human
// on the strength of a true result here.
bool Avatar::IsHuman() const { return m_Avatar != nullptr && IsHumanAvatarConstant(*m_Avatar); }

bool Avatar::HasRootMotion() const { return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1; }

float Avatar::GetHumanScale() const { return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f; }

float Avatar::GetLeftFeetBottomHeight() const
{
    return IsHuman() ? HumanGetFootLength(*m_Avatar->m_Human, true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    return IsHuman() ? HumanGetFootLength(*m_Avatar->m_Human, false) : 0.0f;
}

int Avatar::GetHumanSkeletonNode(int humanBone) const
{
    // The tests below run in ascending order and check only upper bounds, so a negative bone has
    // to be turned away first.
    if (humanBone < 0 || !IsHuman())
        return -1;
    const Rig::Human& human = *m_Avatar->m_Human;
    if (humanBone < HumanTrait::kBodyBoneCount)
        return human.m_HumanBoneIndex[humanBone];
    // Finger bones index their hand's own array from zero: kLeftFingerBoneStart + 2 reads slot 2
    // of the left hand. A rig may lack either hand, which gives -1.
    if (humanBone < HumanTrait::kRightFingerBoneStart)
        return human.m_LeftHand.IsNull()
                   ? -1
                   : human.m_LeftHand->m_HandBoneIndex[humanBone - HumanTrait::kLeftFingerBoneStart];
    if (humanBone < HumanTrait::kBoneCount)
        return human.m_RightHand.IsNull()
                   ? -1
                   : human.m_RightHand->m_HandBoneIndex[humanBone - HumanTrait::kRightFingerBoneStart];
    return -1;
}

bool Avatar::HasCollider(int humanBone) const
{
    // The range test must stay ahead of the array access; finger bones have no entry in the
    // collider table.
    return humanBone >= 0 && humanBone < HumanTrait::kBodyBoneCount && IsHuman() &&
           m_Avatar->m_Human->m_ColliderIndex[humanBone] != -1;
}

// Shared by all the axis queries and by SetMuscleMinMax, which writes through the result. The
// pointer leads into the constant's memory and dies with it.
Rig::Axes* Avatar::GetHumanBoneAxes(int humanBone) const
{
    const int node = GetHumanSkeletonNode(humanBone);
    return node >= 0 ? SkeletonNodeAxes(m_Avatar->m_Human->m_Skeleton.Get(), node) : nullptr;
}

float Avatar::GetAxisLength(int humanBone) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

float4 Avatar::GetPreRotation(int humanBone) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    return NormalizeFast(axes != nullptr ? axes->m_PreQ : kIdentity);
}

float4 Avatar::GetPostRotation(int humanBone) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    return NormalizeFast(axes != nullptr ? axes->m_PostQ : kIdentity);
}

float4 Avatar::GetLimitSign(int humanBone) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    return axes != nullptr ? float4{axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z, 0.0f} : float4{1.0f, 1.0f, 1.0f, 0.0f};
}

float4 Avatar::GetZYRoll(int humanBone, const float4& values) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    if (axes == nullptr)
        return kIdentity;
    // Muscle values become angles within the bone's limits, then half-angle tangents. Tangent is
    // odd, so flipping a tangent's sign below equals flipping its angle: 0.5 rad gives about
    // 0.255, and a negative sign makes it -0.255, the tangent for -0.5 rad.
    float4 tangents = HalfTan(LimitUnproject(axes->m_Limit, float4{values.x, values.y, values.z, 0.0f}));
    for (int axis = 0; axis < 3; ++axis)
        if (ComponentOf(axes->m_Sgn, axis) < 0.0f)
            Component(tangents, axis) = -Component(tangents, axis);
    return NormalizeFast(ZYRollToQuaternion(tangents));
}

float4 Avatar::GetZYPostQ(int humanBone, const float4& parentRotation, const float4& rotation) const
{
    const Rig::Axes* axes = GetHumanBoneAxes(humanBone);
    if (axes == nullptr)
        return kIdentity;
    // For a unit quaternion the conjugate is the inverse, so this takes the parent's rotation out
    // and leaves the bone's local one.
    const float4 relative = NormalizeFast(QuaternionMul(QuaternionConjugate(parentRotation), rotation));
    float4 values = QuaternionToAxes(relative, *axes);
    // x holds the roll; y and z keep the swing.
    values.x = 0.0f;
    const float4 withoutRoll = AxesToQuaternion(values, *axes);
    // The parent goes back on the left and the post-rotation on the right; quaternion products
    // don't commute, so this order matters.
    return NormalizeFast(NormalizeFast(QuaternionMul(parentRotation, QuaternionMul(withoutRoll, axes->m_PostQ))));
}

void Avatar::SetMuscleMinMax(int muscle, float minimum, float maximum)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    Rig::Axes* axes = GetHumanBoneAxes(bone);
    if (axes == nullptr)
        return;
    // Finds which of the bone's three axes the muscle drives by asking the reverse mapping; the
    // other axes keep their limits.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (HumanTrait::MuscleFromBone(bone, axis) != muscle)
            continue;
        // Multiplied in double and rounded once to float; 90 degrees is stored as about 1.5708.
        Component(axes->m_Limit.m_Min, axis) = float(double(minimum) * double(kDegreesToRadians));
        Component(axes->m_Limit.m_Max, axis) = float(double(maximum) * double(kDegreesToRadians));
    }
}

void Avatar::SetParameter(int parameter, float value)
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return;
    Rig::Human& human = *m_Avatar->m_Human;
    // The order must match AvatarParameter, whose values index this array: kAvatarArmStretch is 4
    // and selects m_ArmStretch.
    float* const members[] = {&human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                              &human.m_ArmStretch, &human.m_LegStretch,   &human.m_FeetSpacing};
    if (parameter >= 0 && parameter < int(std::size(members)))
        *members[parameter] = value;
}

void Avatar::SetAsset(const AvatarConstant& constant, const PathTable& paths)
{
    // Packed before the old memory goes, so a constant of this avatar's own memory is safe too.
    BlobWrite::container_type packed(kMemDynamicArray);
    WriteConstantBlob(const_cast<AvatarConstant&>(constant), packed);
    DropConstant();
    // If this allocation fails the avatar stays without a constant, yet the path table is still
    // replaced and the users are still told.
    void* copy = m_ConstantAllocator.Allocate(packed.size(), 16);
    if (copy != nullptr)
    {
        // A plain byte copy has to yield a usable constant, so the packed form can't depend on the
        // address it was built at.
        memcpy(copy, packed.data(), packed.size());
        m_Avatar = static_cast<AvatarConstant*>(copy);
        m_AvatarSize = uint32_t(packed.size());
    }
    // A caller may pass back the table from GetPaths, which needs no copy.
    if (&paths != &m_TOS)
        m_TOS = paths;
    if (m_Avatar != nullptr && !AvatarConstantIsValid(*m_Avatar))
    {
        ErrorStringObject(
            ("The avatar '" + std::string(GetName()) + "' was given a damaged rig description; it is left without one")
                .c_str(),
            GetInstanceID());
        DropConstant();
    }
    // Sent on success and failure alike, since the old constant's memory is already gone and users
    // must let go of it.
    NotifyUsers();
}

void Avatar::NotifyUsers() { m_Users.SendMessage(kDidModifyAvatar); }

void Avatar::DropConstant()
{
    // Cleared before the memory is freed. The list goes as a whole, including any index array
    // CheckConsistency added.
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    AnimationMemoryListFree(m_ConstantAllocator);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsHuman())
        return;
    const Rig::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    const Rig::Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get();
    const uint32_t count = humanSkeleton->m_Count;
    // Only the length is compared; a map of the right length keeps its contents.
    if (m_Avatar->m_HumanSkeletonIndexArray.count == count || !HasIDs(humanSkeleton))
        return;
    // Taken from the constant's own list, so it is freed along with it. The replaced array isn't
    // released separately.
    int32_t* indices = AnimationMemoryListNew<int32_t>(m_ConstantAllocator, count);
    if (HasIDs(avatarSkeleton))
        SkeletonBuildIndexArray(indices, *humanSkeleton, *avatarSkeleton);
    else
        std::fill(indices, indices + count, -1);
    m_Avatar->m_HumanSkeletonIndexArray.count = count;
    m_Avatar->m_HumanSkeletonIndexArray.data.Set(indices);
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Avatar != nullptr)
    {
        // Repair runs before validation, so a map that merely has the wrong length is rebuilt
        // before the constant is judged.
        CheckConsistency();
        if (!AvatarConstantIsValid(*m_Avatar))
        {
            ErrorStringObject(("The avatar '" + std::string(GetName()) +
                               "' holds a damaged rig description; it is dropped and its Animators stay unbound")
                                  .c_str(),
                              GetInstanceID());
            DropConstant();
        }
    }
    NotifyUsers();
}

void Avatar::MainThreadCleanup()
{
    // Users are told before the base class cleans up, while the avatar can still be queried.
    NotifyUsers();
    Super::MainThreadCleanup();
}

// The constant is read into one block reserved at its stored size (a hostile size reserves no
// more than 1 MB; further pieces chain blocks of their own). A reader or writer without a
// constant first makes a default one, so the stored form always holds one and an avatar read
// without it still has one; describing a tree uses a default constant of its own.
template<class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Must precede the constant, because reading uses this size for the reservation below.
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
    {
        AnimationMemoryList scratch;
        AvatarConstant described;
        // The user data slot carries the allocator to nested transfers, so the caller's value is
        // saved here and put back afterwards.
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<BlobAllocator*>(&scratch));
        transfer.Transfer(m_Avatar != nullptr ? *m_Avatar : described, "m_Avatar");
        transfer.SetUserData(previous);
    }
    else if (!transfer.IsRemapPPtrTransfer())
    {
        if (m_Avatar == nullptr)
        {
            // A stored size of 3,000,000 reserves 1,048,576 bytes; a smaller one is reserved as it
            // stands.
            AnimationMemoryListReserve(m_ConstantAllocator, std::min(m_AvatarSize, kLargestReservation));
            m_Avatar = AnimationMemoryListNew<AvatarConstant>(m_ConstantAllocator);
        }
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<BlobAllocator*>(&m_ConstantAllocator));
        transfer.Transfer(*m_Avatar, "m_Avatar");
        transfer.SetUserData(previous);
    }
    transfer.Transfer(m_TOS, "m_TOS");
}

IMPLEMENT_REGISTER_CLASS(Avatar)
IMPLEMENT_OBJECT_SERIALIZE(Avatar)
