#pragma once
// A new clip from a time range of another: the rotation, position, scale and float curves cut
// between the two times (shifted to start at 0), clamped at both ends, optionally closed with a
// loop frame one sample after the range. Object-reference curves and events are not copied; the
// destination's lists are appended to (the caller empties them first).
class AnimationClip;

void CopyAnimationClipRange(AnimationClip& source, AnimationClip& destination, float first, float last,
                            bool addLoopFrame);
