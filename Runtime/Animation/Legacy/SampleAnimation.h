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

void SampleAnimationClip(AnimationClip& clip, Kavri::GameObject& gameObject, float time);
