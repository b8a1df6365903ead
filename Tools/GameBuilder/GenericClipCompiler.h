#pragma once
// The compiled form a non-legacy clip is played through by an Animator: every editable curve
// becomes streamed component curves of the clip's constant, with one generic binding per curve
// record in the same order (a position or scale takes three curves, a rotation four, a float
// one), so the k-th binding's values start at the sum of the counts before it.
//
// Bindings: transforms by the CRC-32 of their path and their field code (1 position, 2 rotation,
// 3 scale), other properties by the CRC-32 of their dotted path with their class and script;
// the values the renderers bind ("material.<name>[.<c>]" of any renderer, a "Material" curve's
// property as such, "blendShape.<name>" of a skinned mesh renderer, a sprite renderer's
// "m_Sprite") by their custom binding type and the attribute that binding makes. Object-reference
// curves (sprites, a script's object fields) are curves of indices into the clip's reference
// table, each key held until the next. An
// Animator curve named after a humanoid curve ("Left Lower Leg Stretch", "RootT.y", ...) binds as
// a humanoid value and takes its place in the constant's muscle index table. Every curve's values
// at the start and stop are kept; a humanoid clip also keeps its body and feet at the start and
// its delta pose (from the stop back to the start: the body and goals as transforms, the muscles
// as differences), which root motion and loop blending read.
// Start and stop time are the clip's range; the clip loops when its wrap mode does. Curves
// without keys take no binding.
#include <cstdint>
#include <string>

class AnimationClip;
struct ClipMuscleConstant;

// The wrap mode of a clip whose time loops.
constexpr int kLoopWrapMode = 2;

// Whether the renderers' binding takes a curve's material property as an Animator binds it (one
// property of a renderer's "material." with an optional one-letter component, or a "Material"
// curve's property alike); true for every curve that names no material property.
bool AnimatorTakesMaterialCurve(int32_t classID, const std::string& property);

// Replaces the clip's compiled data and bindings with those of its current curves; the constant
// made (the caller sets its root-motion switches).
ClipMuscleConstant& CompileGenericClip(AnimationClip& clip);
