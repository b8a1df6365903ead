/*
 * Advances one clip's playback: an update adds elapsed time to a raw time, wraps it into the
 * clip's range, fires the events passed on the way, then moves the weight fade, which may stop the
 * state. The event cursor's condition lives in two flag bits: with neither set m_EventIndex is
 * used as it stands, kEventSeekPending alone asks for a search, kNoEventAhead alone records that
 * none was found, and both together mean paused on a fired event. Handlers may call the setters in
 * mid-update, so UpdateAnimation and FireEvents compare the shared time, speed and flags
 * afterwards.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"
#include <cmath>
#include <limits>
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/CurveMath.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
LegacyAnimationEventHandler s_EventHandler = nullptr;
AnimationStateWrapperRelease s_WrapperRelease = nullptr;

// The cast truncates toward zero, so negatives are shifted down first: -0.5 becomes about -1.5 and
// gives -1, while -1.0 stays -1. Ping-pong cycle numbers need this for times before the clip's
// begin.
int FloorToInt(double x) { return x >= 0.0 ? int(x) : int(x - 0.99999994); }
int Sign(float x) { return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0); }
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
} // namespace

void SetLegacyAnimationEventHandler(LegacyAnimationEventHandler handler) { s_EventHandler = handler; }
LegacyAnimationEventHandler GetLegacyAnimationEventHandler() { return s_EventHandler; }
void SetAnimationStateWrapperRelease(AnimationStateWrapperRelease release) { s_WrapperRelease = release; }

AnimationState::AnimationState() { m_ClipLink.state = this; }

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    FreeCurves();
    LeaveClip();
    // The callback receives the state with its handle still set; the handle is zeroed only
    // afterwards.
    if (m_ScriptingHandle != 0 && s_WrapperRelease != nullptr)
        s_WrapperRelease(*this);
    m_ScriptingHandle = 0;
}

// Linking the node to itself at the end makes a repeated call harmless, as it then writes only to
// itself. Init and the destructor rely on that, since neither checks whether the state is in a
// list.
void AnimationState::LeaveClip()
{
    m_ClipLink.previous->next = m_ClipLink.next;
    m_ClipLink.next->previous = m_ClipLink.previous;
    m_ClipLink.previous = m_ClipLink.next = &m_ClipLink;
}

void AnimationState::Init(const KavriStr& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    SetFlag(kClipHasEvents, false);
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetRange();
        // A state initialised again may still be in its former clip's list, so it leaves that
        // before joining this one at the tail. With a null clip the old link, range and name stay
        // as they were.
        LeaveClip();
        AnimationClipStateLink& list = clip->GetAnimationStates();
        m_ClipLink.previous = list.previous;
        m_ClipLink.next = &list;
        list.previous->next = &m_ClipLink;
        list.previous = &m_ClipLink;
        m_Name = name;
        SetFlag(kClipHasEvents, clip->HasEvents());
    }
    m_BlendMode = kAnimationBlend;
    m_Layer = 0;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Speed = m_SyncedSpeed = 1.0f;
    // Only playback flags are reset. kOwnsCurves must survive, or FreeCurves would no longer
    // delete the table.
    m_Flags &= ~uint32_t(kFading | kEnabled | kStopWhenFadedOut | kAutoCleanup | kFadingOutNearEnd | kShouldCleanup |
                         kNoEventAhead);
    m_Flags |= kEventSeekPending;
    m_WrapMode = wrapMode;
    // Needs the range and wrap mode set above: for kWrapModeOnce and a range of 0.5 to 2, the
    // wrapped start is 0.5.
    m_WrappedTime = WrapTime(0.0f);
    m_StopTime = (wrapMode == kWrapModeDefault || wrapMode == kWrapModeOnce) ? m_ClipRange.second : kUnbounded;
    m_DirtyMask = kRebindDirty | kLayerDirty;
}

float AnimationState::WrapTime(float t) const
{
    const float begin = m_ClipRange.first;
    const float end = m_ClipRange.second;
    // The end itself counts as outside, so a loop wraps there, while the clamping modes still
    // return end. An empty range yields begin without calling the curve helpers, and the default
    // mode passes the time through unclamped.
    if (t >= end || t < begin)
    {
        switch (m_WrapMode)
        {
            case kWrapModeOnce:
            case kWrapModeClampForever: return t >= end ? end : begin;
            case kWrapModeLoop: return end > begin ? CurveRepeatTime(t, begin, end) : begin;
            case kWrapModePingPong: return end > begin ? CurvePingPongTime(t, begin, end) : begin;
            default: return t;
        }
    }
    return t;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only on the change from off to on. A state enabled at 15 after being off
    // since 10 advances 0.02 at an update at 15.02, not 5.02; doing this while already enabled
    // would drop elapsed time.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetLegacyAnimationActiveTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(float(time));
    // The cursor belongs to the old position, so the next FireEvents searches afresh from the new
    // one. Events between the two times are not fired by the jump.
    m_Flags &= ~uint32_t(kNoEventAhead);
    m_Flags |= kEventSeekPending;
}

void AnimationState::UpdateStopTime()
{
    // Reverse play ends at the clip's begin: with a range of 0 to 2 the stop time is 2 at speed 1
    // and 0 at speed -1.
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Speed >= 0.0f ? m_ClipRange.second : m_ClipRange.first;
    else
        m_StopTime = m_Speed >= 0.0f ? kUnbounded : -kUnbounded;
}

void AnimationState::SetSpeed(float speed)
{
    // While paused, the cursor still rests on the event that already fired, so resuming steps over
    // it. In odd ping-pong cycles positive speed moves backwards through the clip: with range 0 to
    // 2 and time 3, the cycle is 1 and the index goes down.
    if (HasFlag(kPausedAtEvent) && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        const float length = m_ClipRange.second - m_ClipRange.first;
        if (m_WrapMode == kWrapModePingPong && length > 0.0f &&
            (FloorToInt((m_Time - m_ClipRange.first) / double(length)) & 1) != 0)
            direction = -direction;
        m_Flags &= ~uint32_t(kPausedAtEvent);
        m_EventIndex += direction;
    }
    else if (!HasFlag(kPausedAtEvent) && Sign(speed) != Sign(m_Speed))
    {
        // A cursor found for one direction points at the wrong neighbour for the other, so a
        // change of sign, including to or from zero, asks for a new search.
        m_Flags &= ~uint32_t(kNoEventAhead);
        m_Flags |= kEventSeekPending;
    }
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetNormalizedSpeed(float value) { m_Speed = m_SyncedSpeed = value * GetLength(); }

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time));
    UpdateStopTime();
}

void AnimationState::Stop()
{
    // Read before kEnabled is cleared below: only a state that was running gets marked for
    // cleanup.
    if (GetEnabled() && HasFlag(kAutoCleanup))
        m_Flags |= kShouldCleanup;
    m_Flags &= ~uint32_t(kEnabled | kFading | kStopWhenFadedOut | kNoEventAhead);
    m_Flags |= kEventSeekPending;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f);
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFadedOut)
{
    // Fades of a millisecond or less get a speed so high that practically any step completes them.
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A faster fade to the same target is kept. At weight 0.5 fading to 0 at -2 per second, a
    // request for 0 over 2 seconds would give -0.25, so -2 stays.
    const bool keepRunning =
        IsFading() && std::fabs(m_FadeTarget - target) <= 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    // With zero speed a weight already on its target would never overshoot it and the fade would
    // never end. At 100000 a step of 0.02 adds 2000, and UpdateFading then snaps the weight back
    // to the target.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags &= ~uint32_t(kStopWhenFadedOut | kFadingOutNearEnd);
    SetFlag(kStopWhenFadedOut, stopWhenFadedOut);
    m_Flags |= kFading;
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFadedOut)
{
    m_Weight = weight;
    m_Flags &= ~uint32_t(kFading | kStopWhenFadedOut | kFadingOutNearEnd);
    SetFlag(kStopWhenFadedOut, stopWhenFadedOut);
}

// The comparison is strict, so a weight exactly on the target is not finished yet; the next step
// overshoots and the caller snaps it back.
bool AnimationState::FadeReachedTarget() const
{
    return (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
}

bool AnimationState::UpdateAnimation(double globalTime, Animation& owner)
{
    const float dt = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = float(double(m_SyncedSpeed) * double(dt));
    if (delta != 0.0f)
    {
        const double oldTime = m_Time;
        const double newTime = oldTime + double(delta);
        // Stored before any event fires, so a handler that calls SetTime or Stop has the last word
        // on the time.
        m_Time = newTime;
        const float oldWrapped = m_WrappedTime;
        const float candidate = float(double(oldWrapped) + double(delta));
        const bool forward = m_SyncedSpeed >= 0.0f;
        const float begin = m_ClipRange.first;
        const float end = m_ClipRange.second;
        const double length = double(end) - double(begin);
        const bool events = HasFlag(kClipHasEvents) && m_Clip != nullptr;
        const int lastEvent = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) - 1 : -1;
        float newWrapped = candidate;
        switch (m_WrapMode)
        {
            case kWrapModeLoop:
                if (candidate >= end || candidate < begin)
                {
                    const bool pastEnd = candidate >= end;
                    if (length > 0.0)
                    {
                        // Floor keeps times before begin in range too: for a range of 0 to 2, 2.2
                        // gives 0.2 and -0.3 gives 1.7.
                        const double d = newTime - double(begin);
                        newWrapped = float(double(begin) + (d - std::floor(d / length) * length));
                    }
                    else
                        newWrapped = begin;
                    // A wrap is walked in two legs, first to the edge being crossed, then from the
                    // opposite edge to the new time. The second leg is dropped if a handler
                    // changed playback during the first.
                    if (events && FireEvents(pastEnd ? end : begin, pastEnd, owner))
                    {
                        // The new lap starts at its outermost event. Clearing both bits matters
                        // because the first leg may have left kNoEventAhead set, which would
                        // silence the second.
                        m_EventIndex = pastEnd ? 0 : lastEvent;
                        m_Flags &= ~uint32_t(kPausedAtEvent);
                        FireEvents(newWrapped, pastEnd, owner);
                    }
                }
                else if (events)
                    FireEvents(candidate, forward, owner);
                break;
            case kWrapModeOnce:
            case kWrapModeClampForever:
                // Only the wrapped time is clamped; m_Time runs on, which lets UpdateFading notice
                // that the stop time has passed.
                newWrapped = float(std::fmin(std::fmax(newTime, double(begin)), double(end)));
                if (events)
                    FireEvents(float(newTime), forward, owner);
                break;
            case kWrapModeDefault:
                if (events)
                    FireEvents(candidate, forward, owner);
                break;
            case kWrapModePingPong:
            {
                newWrapped = length > 0.0 ? CurvePingPongTime(float(newTime), begin, end) : begin;
                if (!events || length <= 0.0)
                    break;
                const int oldCycle = FloorToInt((oldTime - double(begin)) / length);
                const int newCycle = FloorToInt((newTime - double(begin)) / length);
                // Odd cycles run against the speed's direction. With range 0 to 2, going from 1.8
                // to 2.3 enters cycle 1, so events fire forward up to 2 and then backward down to
                // 1.7.
                const bool cycleForward = forward != ((newCycle & 1) != 0);
                const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
                if (oldCycle == newCycle)
                    FireEvents(newWrapped, cycleForward, owner);
                else if (cycleForward)
                {
                    if (FireEvents(begin, false, owner))
                    {
                        // An event lying exactly on the turning point has already fired in the
                        // first leg, so the way back starts at its neighbour.
                        m_EventIndex = (!list.empty() && list.front().time == begin) ? 1 : 0;
                        m_Flags &= ~uint32_t(kPausedAtEvent);
                        FireEvents(newWrapped, true, owner);
                    }
                }
                else if (FireEvents(end, true, owner))
                {
                    m_EventIndex = (!list.empty() && list.back().time == end) ? lastEvent - 1 : lastEvent;
                    m_Flags &= ~uint32_t(kPausedAtEvent);
                    FireEvents(newWrapped, false, owner);
                }
                break;
            }
            default: ErrorString("Unknown wrapMode"); break;
        }
        // A different value means that a handler or FireEvents moved the wrapped time, and that
        // position must not be overwritten.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = newWrapped;
    }
    // Fades take the unscaled dt, so playback speed does not change how fast the weight moves.
    return UpdateFading(dt);
}

// Fires events up to and including toTime, relying on a non-null m_Clip and events in ascending
// time order. Returns true when the walk ran its course or nothing lay ahead, false when a handler
// changed playback.
bool AnimationState::FireEvents(float toTime, bool forward, Animation& owner)
{
    const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
    const int count = int(events.size());
    // Both bits together mean paused, so only a lone kEventSeekPending starts a search. An event
    // exactly at the current time is found in either direction.
    if (HasFlag(kEventSeekPending) && !HasFlag(kNoEventAhead))
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= m_WrappedTime)
                    found = i;
        if (found >= 0)
        {
            m_EventIndex = found;
            m_Flags &= ~uint32_t(kPausedAtEvent);
        }
        else
        {
            // Remembering the failed search lets later updates return at once until a wrap, a seek
            // or a change of direction clears the bit.
            m_Flags &= ~uint32_t(kEventSeekPending);
            m_Flags |= kNoEventAhead;
        }
    }
    if (HasFlag(kNoEventAhead))
        return true;
    const float wrappedBefore = m_WrappedTime;
    const int signBefore = Sign(m_SyncedSpeed);
    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        const AnimationEvent& event = events[size_t(m_EventIndex)];
        if (forward ? event.time > toTime : event.time < toTime)
            return true;
        const float eventTime = event.time;
        // A copy: a handler may edit the clip's events.
        AnimationEvent fired = event;
        fired.stateSender = this;
        if (s_EventHandler != nullptr)
            s_EventHandler(fired, owner, *this);
        // Both bits are clear when the walk starts, so a lone seek bit here was set by the
        // handler, through SetTime, Stop or a change in the speed's sign.
        if ((m_Flags & kPausedAtEvent) == kEventSeekPending)
        {
            if (Sign(m_SyncedSpeed) == signBefore || m_WrappedTime != wrappedBefore)
                return false;
            // The handler reversed or zeroed the speed without moving the time: hold at the event.
            m_Time += double(eventTime) - double(m_WrappedTime);
            m_WrappedTime = eventTime;
            // At zero speed the cursor stays on the fired event until SetSpeed steps over it;
            // after a reversal it moves to the neighbour at once, so that this event does not fire
            // a second time.
            if (m_SyncedSpeed == 0.0f)
                m_Flags |= kPausedAtEvent;
            else
            {
                m_Flags &= ~uint32_t(kPausedAtEvent);
                m_EventIndex += forward ? -1 : 1;
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
    }
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if ((m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce) && !HasFlag(kFadingOutNearEnd))
    {
        // How far time has run past the point where the fade-out starts. With stop time 2, fade
        // length 0.5 and time 1.6 it is 0.1; from weight 1 the fade speed is -2, so the catch-up
        // below brings the weight to 0.8.
        const double over = m_Speed >= 0.0f ? m_Time - double(m_StopTime - m_FadeOutLength)
                                            : double(m_StopTime + m_FadeOutLength) - m_Time;
        if (over > 0.0)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            m_Flags |= kFadingOutNearEnd;
            m_Weight += m_FadeSpeed * float(over);
            if (m_FadeOutLength == 0.0f || FadeReachedTarget())
            {
                m_Weight = m_FadeTarget;
                m_Flags &= ~uint32_t(kFading | kFadingOutNearEnd);
                // Stop rewinds the wrapped time, so the position is saved first for
                // BeginFinalSample.
                m_SavedWrappedTime = m_WrappedTime;
                Stop();
                stopped = true;
            }
        }
    }
    if (IsFading())
    {
        m_Weight += m_FadeSpeed * dt;
        stopped = false;
        if (FadeReachedTarget())
        {
            m_Weight = m_FadeTarget;
            m_Flags &= ~uint32_t(kFading | kFadingOutNearEnd);
            if (HasFlag(kStopWhenFadedOut))
            {
                m_SavedWrappedTime = m_WrappedTime;
                Stop();
                stopped = true;
            }
        }
    }
    return stopped;
}

// Swapping brings back the position saved before Stop rewound it, and EndFinalSample swaps again
// to restore the rewound one. The calls must therefore come in pairs, after an update that stopped
// the state.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = kFinalSampleWeight;
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Flags &= ~uint32_t(kEnabled);
    m_Weight = m_SavedWeight;
}

void AnimationState::AllocateCurves(size_t count)
{
    FreeCurves();
    m_Flags |= kOwnsCurves;
    // A count of zero still allocates one entry, so the table pointer is non-null; the trailing
    // parentheses set the entries to null.
    m_Curves = new const void*[count == 0 ? 1 : count]();
}

// Borrows the other state's table without owning it, so the pointer is valid only until that state
// frees or reallocates its curves.
void AnimationState::ShareCurves(const AnimationState& other)
{
    FreeCurves();
    m_Flags &= ~uint32_t(kOwnsCurves);
    m_Curves = other.m_Curves;
}

void AnimationState::FreeCurves()
{
    if (HasFlag(kOwnsCurves))
        delete[] m_Curves;
    m_Flags &= ~uint32_t(kOwnsCurves);
    m_Curves = nullptr;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    // An existing entry is left as it is: adding a transform again does not change its recursive
    // flag, which takes a removal first.
    m_MixingTransforms.emplace(transform.GetInstanceID(), recursive);
    m_DirtyMask |= kRebindDirty;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
    {
        KavriStr message = "RemoveMixingTransform couldn't find transform '";
        message += transform.GetName();
        message += "' in a list of mixing transforms. You can only remove transforms that have been added through "
                   "AddMixingTransform";
        ErrorString(message.c_str());
    }
    m_DirtyMask |= kRebindDirty;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    // An empty list means no restriction, so removing the last entry lets the state affect every
    // transform again.
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [instanceID, recursive] : m_MixingTransforms)
    {
        if (recursive)
        {
            // Entries hold instance IDs, not pointers, so one that no longer resolves to a
            // transform is skipped.
            Transform* mixing = dynamic_cast<Transform*>(Object::IDToPointer(instanceID));
            if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
                return true;
        }
        else if (instanceID == transform.GetInstanceID())
            return true;
    }
    return false;
}

void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClipStateLink& users)
{
    for (AnimationClipStateLink* link = users.next; link != &users; link = link->next)
    {
        AnimationState& state = *static_cast<AnimationStateClipLink*>(link)->state;
        if (clip != nullptr && state.m_Clip != nullptr)
        {
            state.m_ClipRange = state.m_Clip->GetRange();
            state.SetFlag(kClipHasEvents, state.m_Clip->HasEvents());
        }
        else
        {
            state.SetFlag(kClipHasEvents, false);
            state.m_Clip = nullptr;
        }
        state.m_DirtyMask |= kRebindDirty;
    }
    if (clip == nullptr)
    {
        // The next pointer is read before the node is linked to itself. Afterwards a state's own
        // LeaveClip touches only its node and not the list head of the departing clip.
        for (AnimationClipStateLink* link = users.next; link != &users;)
        {
            AnimationClipStateLink* next = link->next;
            link->previous = link->next = link;
            link = next;
        }
        users.previous = users.next = &users;
    }
}
