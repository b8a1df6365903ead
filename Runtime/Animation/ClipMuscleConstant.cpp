/*
 * Moves a compiled clip constant through a transfer, with one templated body per record serving
 * reading, writing and the other transfer kinds alike. TransferClipMuscleConstant is the way in:
 * it lends the memory list to the transfer as user data, transfers the constant, whose body nests
 * the poses and the curve data, and puts the earlier user data back. The names and the order of
 * the calls are the stored form, so changing either changes the data format.
 */
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

template<class F> void HumanGoal::Transfer(F& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
    transfer.Transfer(m_HintT, "m_HintT");
    transfer.Transfer(m_HintWeightT, "m_HintWeightT");
}
// The header only declares the Transfer template, so it has to be instantiated here, where its
// body is visible, for other source files to link against it. The same holds for the records
// below.
INSTANTIATE_TEMPLATE_TRANSFER(HumanGoal)

template<class F> void HandPose::Transfer(F& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    // The member is a plain C array whose length is part of its type, hence the helper instead of
    // a direct transfer.
    TransferStaticVector(m_DoFArray, "m_DoFArray", transfer);
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}
INSTANTIATE_TEMPLATE_TRANSFER(HandPose)

template<class F> void HumanPose::Transfer(F& transfer)
{
    // The nested records add up: a goal holds 19 floats and a hand 36, so a whole pose is 12 + 4 +
    // 4 + 4 * 19 + 2 * 36 + 52 = 220 floats, besides what the arrays' stored form adds.
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    TransferStaticVector(m_GoalArray, "m_GoalArray", transfer);
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    TransferStaticVector(m_DoFArray, "m_DoFArray", transfer);
}
INSTANTIATE_TEMPLATE_TRANSFER(HumanPose)

template<class F> void StreamedClip::Transfer(F& transfer)
{
    TransferBlobArray(data, "data", transfer);
    transfer.Transfer(curveCount, "curveCount");
}
INSTANTIATE_TEMPLATE_TRANSFER(StreamedClip)

template<class F> void DenseClip::Transfer(F& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    TransferBlobArray(m_SampleArray, "m_SampleArray", transfer);
}
INSTANTIATE_TEMPLATE_TRANSFER(DenseClip)

template<class F> void ConstantClip::Transfer(F& transfer) { TransferBlobArray(data, "data", transfer); }
INSTANTIATE_TEMPLATE_TRANSFER(ConstantClip)

template<class F> void ValueConstant::Transfer(F& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_TypeID, "m_TypeID");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Index, "m_Index");
}
INSTANTIATE_TEMPLATE_TRANSFER(ValueConstant)

template<class F> void ValueArrayConstant::Transfer(F& transfer)
{
    // Not followed by its instantiation as the other records are; that stands at the end of the
    // file, where the blob writer is included.
    TransferBlobArray(m_ValueArray, "m_ValueArray", transfer);
}

template<class F> void ValueDelta::Transfer(F& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Stop, "m_Stop");
}
INSTANTIATE_TEMPLATE_TRANSFER(ValueDelta)

template<class F> void Clip::Transfer(F& transfer)
{
    // The three kinds of curve data go in the order of the clip's curve index space: streamed,
    // dense, constant.
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    TransferOffsetPtr(m_Binding, "m_Binding", transfer);
}
INSTANTIATE_TEMPLATE_TRANSFER(Clip)

template<class F> void ClipMuscleConstant::Transfer(F& transfer)
{
    // Has to rise whenever the stored fields change meaning; the version test further down relies
    // on it to recognise older data.
    transfer.SetVersion(2);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
    // The target is transferred in place, so the whole curve data, with its key stream, samples
    // and value array, lies between m_AverageSpeed and m_StartTime in the stored form.
    TransferOffsetPtr(m_Clip, "m_Clip", transfer);
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    // The constructor sets every entry to -1, so a default constant stores 134 times -1 here, not
    // zeros.
    TransferStaticVector(m_IndexArray, "m_IndexArray", transfer);
    TransferBlobArray(m_ValueArrayDelta, "m_ValueArrayDelta", transfer);
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    // Has to be transferred before the version test below, which copies it: a version 1 constant
    // with m_LoopBlend true ends with m_LoopTime true, whatever m_LoopTime held until then.
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    // Constants stored before the loop-time switch existed looped exactly when they blended.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_LoopTime = m_LoopBlend;
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    // The run of ten bools ends here; aligning after them lets whatever is stored next start on an
    // aligned position.
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(ClipMuscleConstant)

ClipMuscleConstant* ClipMuscleConstantCreate(AnimationMemoryList& memory)
{
    // The alignment of 16 is what the float4 and xform members demand. The storage belongs to the
    // list, so the constant must not be deleted by itself and is gone once the list frees its
    // memory.
    void* place = AnimationMemoryListAllocate(memory, sizeof(ClipMuscleConstant), 16);
    return new (place) ClipMuscleConstant();
}

template<class TransferFunction>
void TransferClipMuscleConstant(ClipMuscleConstant& constant, AnimationMemoryList& memory, TransferFunction& transfer)
{
    // The user data is a single slot of the transfer, so the caller's value is kept and restored;
    // otherwise later transfers would find this list in its place.
    void* previous = transfer.GetUserData();
    // User data is an untyped pointer, so readers must cast it back to exactly BlobAllocator; the
    // address of a base can differ from that of the whole object, which makes this cast more than
    // decoration.
    transfer.SetUserData(static_cast<BlobAllocator*>(&memory));
    transfer.Transfer(constant, "m_MuscleClip");
    transfer.SetUserData(previous);
}

// The header holds no body for this template, so other source files can use only the transfer
// kinds listed here; a further kind needs its own line or its callers fail to link.
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, SafeBinaryRead&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, StreamedBinaryRead<false>&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, StreamedBinaryRead<true>&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, StreamedBinaryWrite<false>&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, StreamedBinaryWrite<true>&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, ProxyTransfer&);
template void TransferClipMuscleConstant(ClipMuscleConstant&, AnimationMemoryList&, RemapPPtrTransfer&);

// The value array constant is also stored by itself (the animator controller's default values,
// which the controller's constant also writes into its blob): its transfer is made for every kind
// and the blob writer here, not only where the clip's transfer happens to inline it.
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(ValueArrayConstant)
