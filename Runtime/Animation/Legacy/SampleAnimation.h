#pragma once
// Samples one clip onto a game object's hierarchy at a time, without an Animation component:
// the time is wrapped into the clip's range by the clip's wrap mode (loop, ping-pong, else
// clamped), every curve whose property binds below the game object is evaluated there and
// written, and the moved transforms announce their change.
class AnimationClip;
namespace Kavri
{
class GameObject;
}

//
// A game object with an Animator is first offered to the Animator (with the time unwrapped);
// when it samples the clip itself, no curve is written here.
void SampleAnimationClip(AnimationClip& clip, Kavri::GameObject& gameObject, float time);

// The Animator's sampling of a clip onto its game object: true when it sampled the clip.
// Installed by the animator library; none, the default, leaves every clip to the curves.
typedef bool (*AnimatorClipSampler)(Kavri::GameObject& gameObject, AnimationClip& clip, float time);
void SetAnimatorClipSampler(AnimatorClipSampler sampler);
