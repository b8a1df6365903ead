#pragma once
// The transform curves of a game's animation clips, completed once the scenes are read. A clip
// stores one position, rotation and scale curve per path, each with every component, so a clip
// that keys only "localPosition.y" would hold x and z at 0. Here:
// - a transform curve's property is "localPosition", "localRotation", "localScale" (or the stored
//   names "m_LocalPosition", "m_LocalRotation", "m_LocalScale") or "localEulerAngles", a dot and
//   a component (x, y, z; w too for the rotation); any other name, a component keyed twice, or
//   Euler and rotation curves on one path are refused, with the closest name for a misspelling;
// - a component left unkeyed gets a constant curve holding the value of the transform the clip
//   animates: the object at the curve's path below each object whose Animation component lists
//   the clip. No such object, or several holding different values, is refused with the advice
//   to key the component;
// - "localEulerAngles" curves (degrees; the rotation turns about z, then x, then y) become the
//   path's rotation curve: sampled at every key and at the clip's frame rate (more densely where
//   the rotation turns more than kEulerSampleDegrees between samples) into unit quaternion keys
//   with their exact slopes, each key on the same side as the one before it, so the rotation
//   between keys stays within a small fraction of a degree of the Euler curves'. The Euler
//   curves of a path wrap alike; a looping or ping-pong one spans the keys of the others.
// The added curves go into each clip's addedCurves; the Euler curves themselves are not written.
#include <string>

struct AnimationClipCurveDescription;
struct GameDescription;

// The most a sampled rotation turns from one key to the next.
constexpr double kEulerSampleDegrees = 5.0;
// The most keys one sampled rotation curve may have; a longer clip is refused.
constexpr size_t kMaxSampledRotationKeys = 200000;

// Faults (DescriptionFault) name the clip, the curve and what to do.
void CompleteClipTransformCurves(GameDescription& game);

// True for a "localEulerAngles" curve, which the clip does not store as given.
bool IsEulerAnglesCurve(const AnimationClipCurveDescription& curve);
