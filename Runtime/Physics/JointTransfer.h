#pragma once
// The serialized pieces the concrete joints combine: the head (connected body, anchors, axis)
// and the tail (break values and switches), the spring record and the soft limit records, old
// and current. Templates, included by the concrete joints' sources.
#include <cmath>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/SoftJointLimit.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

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

template<class TransferFunction> void OldSoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(spring, "spring");
    transfer.Transfer(damper, "damper");
}

// The limit part of an old record: its limit and bounciness, contact distance 0.
inline SoftJointLimit CurrentLimit(const OldSoftJointLimit& old)
{
    SoftJointLimit limit;
    limit.limit = old.limit;
    limit.bounciness = old.bounciness;
    return limit;
}

// The one spring record that replaces the springs of a pair of old limits (a twist pair, a swing
// pair): the larger spring and the larger damper of the two; a NaN loses to a number. A limit
// alone passes itself twice.
inline SoftJointLimitSpring SharedLimitSpring(const OldSoftJointLimit& a, const OldSoftJointLimit& b)
{
    SoftJointLimitSpring spring;
    spring.spring = std::fmax(a.spring, b.spring);
    spring.damper = std::fmax(a.damper, b.damper);
    return spring;
}
