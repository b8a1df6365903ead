#pragma once
// Two services of the Animator apart from the frame: a text summary of the clips its controller
// plays (three lines: the clip count; the position, rotation, scale, muscle, generic and
// reference curve counts; the float curves and their constant, dense and streamed shares), and
// sampling one clip onto its hierarchy, which AnimationClip.SampleAnimation offers it first.
// Main thread only.
#include <string>

class AnimationClip;
class Animator;

// "Not initialized" when the Animator cannot bind.
std::string GetAnimatorStats(Animator& animator);

// True when the Animator sampled the clip itself. No controller of this system compiles a
// constant for one clip, so a non-legacy clip is left to the caller's curve sampling too
// (false), as is a legacy clip or an Animator without controller.
bool AnimatorSampleClip(Animator& animator, AnimationClip& clip, float time);

// Installs the Animator's sampling for AnimationClip.SampleAnimation (at class registration).
void InstallAnimatorClipSampler();
