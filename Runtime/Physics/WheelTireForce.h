#pragma once
// The wheel's friction curves and the tyre model every kit vehicle calls for each wheel.
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// A friction curve: rising from 0 to the extremum, then falling or rising to the asymptote, where
// it stays; the stiffness scales the whole curve.
struct WheelFrictionCurve
{
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;
    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
};

// A wheel's two curves as the tyre model reads them: ten floats, forward first.
struct WheelFrictionCurves
{
    WheelFrictionCurve forward;
    WheelFrictionCurve sideways;
};
static_assert(sizeof(WheelFrictionCurves) == 10 * sizeof(float), "the tyre model reads ten floats in a row");

// The curve's value at the slip's magnitude.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The tyre model (the kit's tyre-force function): tireForceData is a WheelFrictionCurves.
void WheelTireForce(const void* tireForceData, float longitudinalSlip, float lateralSlip, float wheelRadius,
                    float tireLoad, float& wheelTorque, float& longitudinalForce, float& lateralForce,
                    float& aligningMoment);
