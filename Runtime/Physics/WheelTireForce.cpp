/*
 * Turns tyre slip into forces: each slip is looked up by size on its friction curve and gets its
 * sign back, and the two values are limited together before stiffness and load scale them. With
 * positive curve values the lateral force is opposite in sign to its slip.
 */
#include "Runtime/Physics/WheelTireForce.h"
#include <cmath>

float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    float x = std::fabs(slip);
    float xe = curve.extremumSlip, ye = curve.extremumValue, xa = curve.asymptoteSlip, ya = curve.asymptoteValue;
    if (x < xe)
    {
        // Rises to the extremum and arrives there flat: half the extremum slip gives 0.625 of the
        // value. An extremum slip of 0 never gets here, so nothing divides by it.
        float u = x / xe;
        return (u + u * u - u * u * u) * ye;
    }
    if (x < xa)
    {
        float u = (x - xe) / (xa - xe);
        return ye + (ya - ye) * (3 * u * u - 2 * u * u * u);
    }
    return ya;
}

void WheelTireForce(const void* tireForceData, float longitudinalSlip, float lateralSlip, float wheelRadius,
                    float tireLoad, float& wheelTorque, float& longitudinalForce, float& lateralForce,
                    float& aligningMoment)
{
    const auto& curves = *static_cast<const WheelFrictionCurves*>(tireForceData);
    float g = EvaluateWheelFrictionCurve(curves.forward, longitudinalSlip) * (longitudinalSlip >= 0 ? 1.0f : -1.0f);
    float h = -(EvaluateWheelFrictionCurve(curves.sideways, lateralSlip) * (lateralSlip >= 0 ? 1.0f : -1.0f));
    // Friction circle: both directions together never exceed their extremum values (a curve
    // whose extremum value is 0 gives no force to share).
    float a = curves.forward.extremumValue != 0 ? g / curves.forward.extremumValue : 0;
    float b = curves.sideways.extremumValue != 0 ? h / curves.sideways.extremumValue : 0;
    float q = a * a + b * b;
    if (q > 1)
    {
        // Full use of both directions gives q = 2 and scales each to about 0.707.
        float scale = 1 / std::sqrt(q);
        g *= scale;
        h *= scale;
    }
    longitudinalForce = curves.forward.stiffness * g * tireLoad;
    lateralForce = curves.sideways.stiffness * h * tireLoad;
    wheelTorque = -longitudinalForce * wheelRadius;
    aligningMoment = 0;
}
