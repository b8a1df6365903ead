#pragma once
// Script data stores and reads the engine's own curve in place (AnimationCurveTpl<float>, whose
// members keep their stored names).
//
// Stream: the key count (int32), each key's time, value, inSlope and outSlope (float), then
// "m_PreInfinity" and "m_PostInfinity" (int32). Type tree: version 2; "m_Curve" a "vector" of
// "Keyframe"; the three members flagged 0x1.
#include "Runtime/Animation/AnimationCurve.h"
