// The clip's stored form and what loading repairs.
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/ClipBindingUpgrade.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"

namespace
{
const TransferMetaFlags kCompressionFlags = TransferMetaFlags(16);

// Keys with times that are finite, strictly increasing: the order evaluation relies on.
template<class Curve> bool HasOrderedFiniteKeys(const Curve& curve)
{
    // The loop passes an empty curve and a curve with one finite key, so neither is ever
    // rewritten. The first key has no predecessor, hence the i > 0 guard.
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const float time = curve.GetKey(i).time;
        // The comparison is negated so that equal times fail as well: with times 0, 1, 1 the third
        // key is rejected, because 1 < 1 is false.
        if (!std::isfinite(time) || (i > 0 && !(curve.GetKey(i - 1).time < time)))
            return false;
    }
    return true;
}

// Drops keys without a finite time, sorts the rest and keeps the first of equal times.
template<class Curve> void RepairKeys(Curve& curve)
{
    auto& keys = curve.m_Curve;
    // Must come before the sort: NaN compares false with everything, which breaks the ordering
    // std::stable_sort requires.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const auto& key) { return !std::isfinite(key.time); }),
               keys.end());
    // Stable, so that of several keys with one time the first stored also comes first here, and is
    // the one std::unique keeps. Keys at 2, NaN, 1 (a), 1 (b) end as 1 (a), 2.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time == b.time; }),
               keys.end());
    // The keys were changed directly in m_Curve, so a cached segment could still describe keys
    // that are gone.
    curve.InvalidateCache();
}

// Names the clip, the stored field and the curve's path. The attribute is empty for transform
// curves, which have none; otherwise it follows the quoted path.
void WarnRepairedCurve(const AnimationClip& clip, const char* field, const KavriStr& path, const KavriStr& attribute)
{
    KavriStr message = "AnimationClip '" + KavriStr(clip.GetName()) + "': " + field + " curve '" + path;
    if (!attribute.empty())
        message += "' " + attribute;
    else
        message += "'";
    message += " has keys out of time order or without a valid time; the invalid keys were dropped and the rest "
               "sorted.";
    WarningStringObject(message.c_str(), clip.GetInstanceID());
}

// Checks each curve first and rewrites only those that fail, so well-formed data costs one pass
// and gives no warning. Shared by the three transform lists, whose records have a path but no
// attribute.
template<class Record> void RepairPathCurves(const AnimationClip& clip, std::vector<Record>& records, const char* field)
{
    for (Record& record : records)
        if (!HasOrderedFiniteKeys(record.curve))
        {
            WarnRepairedCurve(clip, field, record.path, KavriStr());
            RepairKeys(record.curve);
        }
}
} // namespace

// Brings keys and events into time order and drops a compiled clip whose counts contradict its
// samples. Each repair is preceded by a warning. A second call finds the curves and events already
// in order and leaves them alone.
void AnimationClip::RepairLoadedData()
{
    RepairPathCurves(*this, m_RotationCurves, "m_RotationCurves");
    RepairPathCurves(*this, m_PositionCurves, "m_PositionCurves");
    RepairPathCurves(*this, m_ScaleCurves, "m_ScaleCurves");
    for (FloatCurve& record : m_FloatCurves)
        if (!HasOrderedFiniteKeys(record.curve))
        {
            WarnRepairedCurve(*this, "m_FloatCurves", record.path, record.attribute);
            RepairKeys(record.curve);
        }
    // Object-reference curves are plain key vectors without a cache, so they are repaired here
    // rather than by RepairKeys. Unlike the other curves they may keep several keys at one time:
    // the order test accepts equal times and nothing removes them.
    for (PPtrCurve& record : m_PPtrCurves)
    {
        auto& keys = record.curve;
        const auto invalid = [](const PPtrKeyframe& key) { return !std::isfinite(key.time); };
        const bool ordered = std::is_sorted(
            keys.begin(), keys.end(), [](const PPtrKeyframe& a, const PPtrKeyframe& b) { return a.time < b.time; });
        // The order test alone is not enough: a last key at +infinity is in order, and NaN never
        // compares as smaller, yet neither is a usable time.
        if (!ordered || std::any_of(keys.begin(), keys.end(), invalid))
        {
            WarnRepairedCurve(*this, "m_PPtrCurves", record.path, record.attribute);
            keys.erase(std::remove_if(keys.begin(), keys.end(), invalid), keys.end());
            std::stable_sort(keys.begin(), keys.end(),
                             [](const PPtrKeyframe& a, const PPtrKeyframe& b) { return a.time < b.time; });
        }
    }
    // Events follow the same rule as object-reference keys: times must be finite and must not
    // decrease. Events that share a time all stay, and the stable sort keeps their stored
    // sequence.
    const auto badEvent = [](const AnimationEvent& event) { return !std::isfinite(event.time); };
    const bool eventsOrdered =
        std::is_sorted(m_Events.begin(), m_Events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (!eventsOrdered || std::any_of(m_Events.begin(), m_Events.end(), badEvent))
    {
        WarningStringObject(("AnimationClip '" + KavriStr(GetName()) +
                             "': m_Events are out of time order or have no valid time; the invalid events were "
                             "dropped and the rest sorted.")
                                .c_str(),
                            GetInstanceID());
        m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(), badEvent), m_Events.end());
        std::stable_sort(m_Events.begin(), m_Events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // The null tests must come first, since the consistency check dereferences m_Clip. A clip
    // without compiled data passes through untouched.
    if (m_MuscleClip != nullptr && !m_MuscleClip->m_Clip.IsNull() && !IsClipDataConsistent(*m_MuscleClip->m_Clip))
    {
        WarningStringObject(("AnimationClip '" + KavriStr(GetName()) +
                             "': m_MuscleClip's dense samples disagree with its frame and curve counts; the compiled "
                             "clip was dropped.")
                                .c_str(),
                            GetInstanceID());
        ClearCompiledData();
    }
}

// Rotation curves have two stored lists, and m_Compressed decides which one carries the data, so
// that flag must be transferred before this call. The compressed list exists only in a local
// vector: reading decodes it into the clip, and other transfers build it from the clip.
template<class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool skipCompressed = transfer.IsFlagSet(kUnusedAssetWalk);
    if (transfer.IsReading())
    {
        std::vector<QuaternionCurve> plain;
        std::vector<CompressedAnimationCurve> compressed;
        // For a compressed clip the plain list is read into a local and discarded, which consumes
        // the field without overwriting m_RotationCurves.
        transfer.Transfer(m_Compressed ? plain : m_RotationCurves, "m_RotationCurves", kMetaInnerField);
        // An uncompressed clip still reads the compressed field, to keep its place in the stored
        // order, and ignores the result. With the skip flag set, a compressed clip neither reads
        // nor decodes it.
        if (!(m_Compressed && skipCompressed))
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaInnerField);
        if (m_Compressed && !skipCompressed)
            DecompressRotationCurves(compressed);
        return;
    }
    std::vector<QuaternionCurve> none;
    std::vector<CompressedAnimationCurve> compressed;
    // A compressed clip presents an empty plain list here, so the rotations are not stored twice.
    transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", kMetaInnerField);
    if (m_Compressed && skipCompressed)
        return;
    if (m_Compressed)
        CompressRotationCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaInnerField);
}

// The stored size is reserved first so that the whole constant lands in one block.
template<class TransferFunction> void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    // Transferred first because the reservation below uses the value just read. A constant that
    // already exists is transferred in place and nothing is reserved.
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if (m_MuscleClip == nullptr)
    {
        // A hostile size reserves no more than a default block; the blob's pieces chain further
        // blocks as they are read.
        AnimationMemoryListReserve(m_ClipMemory, std::min<uint32_t>(m_MuscleClipSize, 1u << 20));
        m_MuscleClip = ClipMuscleConstantCreate(m_ClipMemory);
    }
    TransferClipMuscleConstant(*m_MuscleClip, m_ClipMemory, transfer);
}

// Generic clips stored before root motion had its own curves drove the root through the motion
// curves: "MotionT.x" ... "MotionQ.w" on the Animator become "RootT.x" ... "RootQ.w".
void AnimationClip::RenameMotionCurvesToRoot()
{
    // The length test demands exactly nine characters: the six of the prefix, a kind, a dot and an
    // axis. It runs before the indexing, so positions 6, 7 and 8 exist. "MotionQ.w" has kind Q and
    // axis w and becomes "RootQ.w"; "MotionT.w" is left alone, since a position has no w.
    static const char kMotionPrefix[] = "Motion";
    const size_t prefixLength = sizeof(kMotionPrefix) - 1;
    for (FloatCurve& record : m_FloatCurves)
    {
        const KavriStr& attribute = record.attribute;
        if (record.classID != ClassID(Animator) || attribute.size() != prefixLength + 3 ||
            attribute.compare(0, prefixLength, kMotionPrefix) != 0)
            continue;
        const char kind = attribute[prefixLength];
        const char axis = attribute[prefixLength + 2];
        const bool position = kind == 'T' && axis >= 'x' && axis <= 'z';
        const bool rotation = kind == 'Q' && ((axis >= 'x' && axis <= 'z') || axis == 'w');
        if (attribute[prefixLength + 1] == '.' && (position || rotation))
            record.attribute = KavriStr("Root") + attribute.substr(prefixLength);
    }
}

// The order of the calls matters beyond the stored layout: m_Compressed selects the rotation list,
// the float curves must be present before they are renamed, and the compiled constant must be
// present before bindings are derived from it.
template<class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    // Clips stored before the legacy flag named their kind instead; 1 was legacy animation.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Starts at 1, so the clip counts as legacy unless the transfer puts another number here.
        // The result replaces whatever m_Legacy held.
        int32_t animationType = 1;
        transfer.Transfer(animationType, "m_AnimationType");
        m_Legacy = animationType == 1;
    }
    transfer.Transfer(m_Compressed, "m_Compressed", kCompressionFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kCompressionFlags);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaInnerField);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaInnerField);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaInnerField);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaInnerField);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
        RenameMotionCurvesToRoot();
    // A remap pass leaves the compiled constant out, which also keeps it from creating one:
    // TransferMuscleClip allocates when there is none.
    if (!transfer.IsRemapPPtrTransfer())
        TransferMuscleClip(transfer);
    // Comes after the compiled constant, because an empty binding list may be filled from that
    // constant just below.
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    // Older files kept no generic bindings: the constant's value array gives them. Data that
    // stored its bindings keeps them alone, so a type-tree read never doubles them.
    if (transfer.IsReadingBackwardsCompatible() && m_ClipBindingConstant.genericBindings.empty())
        UpgradeGenericBindingsFromValueArray(GetMuscleClip(), m_ClipBindingConstant.genericBindings);
    transfer.Transfer(m_Events, "m_Events", kMetaInnerField);
}

IMPLEMENT_REGISTER_CLASS(AnimationClip)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

void RegisterClass_Motion();
void RegisterClass_Animation();

// Hands over function pointers only: one registration function for each of three classes, and the
// setup and cleanup functions of the animation module. None of them is called here.
void RegisterAnimationClasses()
{
    SetClassRegistrations({
        {ClassID(Motion), &RegisterClass_Motion},
        {ClassID(AnimationClip), &RegisterClass_AnimationClip},
        {ClassID(Animation), &RegisterClass_Animation},
    });
    SetModuleLifetime({PlayerModule::Animation, &SetupAnimationModule, &CleanupAnimationModule});
}
