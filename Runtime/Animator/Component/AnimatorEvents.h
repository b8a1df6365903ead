#pragma once
// Animation events of the clips an Animator plays: after each evaluation, every clip play record
// of the controller workspace (in record order) fires the events of its clip that playback
// crossed between the record's previous and current clip times (its first evaluation includes
// the start time; a negative time scale plays backwards), each once, with the state that played
// it and the clip's instance ID and weight.
//
// Events reach scripts through the handler the scripting bindings install. A handler may unbind
// the Animator, give it another controller or destroy it: the Animator's binding generation then
// changes and the remaining events of the evaluation are dropped, so no freed record is read.
// Main thread only.
class Animator;
struct AnimationEvent;

// event.animatorStateInfo and event.animatorClipInfo point at the AnimatorStateInfo and
// AnimatorClipInfo (AnimatorControl.h) of the play record during the call.
typedef void (*AnimatorAnimationEventHandler)(const AnimationEvent& event, Animator& animator);
void SetAnimatorAnimationEventHandler(AnimatorAnimationEventHandler handler);
AnimatorAnimationEventHandler GetAnimatorAnimationEventHandler();

// Nothing unless the Animator is bound, fires events and a handler is installed.
void FireAnimatorAnimationEvents(Animator& animator);
