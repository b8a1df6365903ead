#pragma once
// Values of the engine's own types in the layout the player stores them in: an animation curve
// ("AnimationCurve", version 2), a gradient ("GradientNEW", 68 bytes) and a packed colour
// ("ColorRGBA", version 2).
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Gradient.h"

class ObjectDataBuilder;

void WriteAnimationCurve(const AnimationCurve& curve, const char* name, ObjectDataBuilder& out);
void WriteGradientNEW(const GradientNEW& gradient, const char* name, ObjectDataBuilder& out);
void WriteColorRGBA32(ColorRGBA32 color, const char* name, ObjectDataBuilder& out);
