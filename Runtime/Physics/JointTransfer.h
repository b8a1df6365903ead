#pragma once
// The serialized pieces the concrete joints combine: the head (connected body, anchors, axis)
// and the tail (break values and switches), the spring record and the soft limit records.
// Templates, included by the concrete joints' sources.
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"

template<class TransferFunction> void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kMetaStoredHint);
    transfer.Transfer(damper, "damper", kMetaStoredHint);
    transfer.Transfer(targetPosition, "targetPosition", kMetaStoredHint);
}

template<class TransferFunction> void Joint::TransferHead(TransferFunction& transfer, bool withAxis, bool withAnchors)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaStoredHint);
    if (!withAnchors)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaStoredHint);
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", kMetaStoredHint);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaStoredHint);
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaStoredHint);
}

template<class TransferFunction> void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    transfer.Align();
}

template<class TransferFunction> void SoftJointLimitSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring");
    transfer.Transfer(damper, "damper");
}

template<class TransferFunction> void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(contactDistance, "contactDistance");
}
