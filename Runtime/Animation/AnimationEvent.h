#pragma once
// A script method to call when playback of a clip passes a time, with one optional argument
// taken from the event. Clips keep their events in ascending time order.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/PPtr.h"

class Object;

struct AnimationEvent
{
    float time = 0.0f; // clip seconds
    KavriStr functionName;
    KavriStr data; // the string argument
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0; // also the argument for an enum parameter
    int32_t messageOptions = 0;
    // Set only while the event's method is being called (never stored): the legacy state, the
    // animator's state information and clip information that fire it.
    const void* stateSender = nullptr;
    const void* animatorStateInfo = nullptr;
    const void* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Calls fire(event) for every event of a time interval of playback, in playback order:
//  - forward (reverse false), from < to: from < t ≤ to (from ≤ t with includeFrom);
//  - forward, from > to (wrapped past the clip's end): t > from, then t < to;
//  - reverse, from > to: to ≤ t < from (t ≤ from with includeFrom);
//  - reverse, from < to (wrapped past the start): t < from descending, then t > to descending.
// from equal to to fires nothing. The events are in ascending time order.
template<class Fire>
void ForEachEventInInterval(const std::vector<AnimationEvent>& events, float from, float to, bool includeFrom,
                            bool reverse, Fire&& fire)
{
    if (from == to)
        return;
    const int n = int(events.size());
    if (!reverse && from < to)
    {
        for (int i = 0; i < n; ++i)
        {
            const float t = events[size_t(i)].time;
            if ((from < t || (includeFrom && from == t)) && t <= to)
                fire(events[size_t(i)]);
            if (t >= to)
                break;
        }
    }
    else if (!reverse)
    {
        for (int i = 0; i < n; ++i)
            if (events[size_t(i)].time > from)
                fire(events[size_t(i)]);
        for (int i = 0; i < n; ++i)
            if (events[size_t(i)].time < to)
                fire(events[size_t(i)]);
    }
    else if (from > to)
    {
        for (int i = n - 1; i >= 0; --i)
        {
            const float t = events[size_t(i)].time;
            if (to <= t && (t < from || (includeFrom && t == from)))
                fire(events[size_t(i)]);
            if (t <= to)
                break;
        }
    }
    else
    {
        for (int i = n - 1; i >= 0; --i)
            if (events[size_t(i)].time < from)
                fire(events[size_t(i)]);
        for (int i = n - 1; i >= 0; --i)
            if (events[size_t(i)].time > to)
                fire(events[size_t(i)]);
    }
}
