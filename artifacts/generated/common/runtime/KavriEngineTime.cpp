// KavriEngine.Time: the time manager's clocks and counters; double clocks are rounded to float
// here. Before the time manager exists (settings not loaded yet) every value reads 0 and the
// setters do nothing.
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// The value that read takes from the time manager, or 0 without one.
template<typename Read> auto FromTimeManager(Read read) -> decltype(read(GetTimeManager()))
{
    // Looked up again on every call and not cached, so the getters begin to return real values as
    // soon as the manager exists.
    const TimeManager* time = GetTimeManagerPtr();
    // The empty parentheses value-initialise whatever type read returns, so a float getter gives
    // 0.0f and an int getter gives 0. Without a manager read is never run, so the lambdas below
    // may use their reference without a test.
    return time != nullptr ? read(*time) : decltype(read(*time))();
}

// Counterpart of FromTimeManager for setters. A value given before the manager exists is dropped,
// not kept for later, so it has to be set again afterwards.
template<typename Write> void ToTimeManager(Write write)
{
    if (TimeManager* time = GetTimeManagerPtr())
        write(*time);
}

float Time_Get_Custom_PropTime()
{
    // A float has 24 significant bits, so the clock gets coarser as it grows: from 131072 on,
    // neighbouring values are 1/64 apart and smaller steps vanish.
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetCurTime()); });
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetTimeSinceLevelLoad()); });
}

float Time_Get_Custom_PropDeltaTime()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetDeltaTime(); });
}

float Time_Get_Custom_PropFixedTime()
{
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetFixedTime()); });
}

float Time_Get_Custom_PropUnscaledTime()
{
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetUnscaledTime()); });
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    // The delta is rounded on its own, so it stays finer than the difference of two already
    // rounded clock values would be.
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetUnscaledDeltaTime()); });
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetFixedDeltaTime(); });
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    // The value goes on unchecked, zero and negative numbers included; any limit has to come from
    // TimeManager itself.
    ToTimeManager([value](TimeManager& time) { time.SetFixedDeltaTime(value); });
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetMaximumDeltaTime(); });
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    ToTimeManager([value](TimeManager& time) { time.SetMaximumDeltaTime(value); });
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetSmoothDeltaTime(); });
}

float Time_Get_Custom_PropTimeScale()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetTimeScale(); });
}

void Time_Set_Custom_PropTimeScale(float value)
{
    ToTimeManager([value](TimeManager& time) { time.SetTimeScale(value); });
}

int Time_Get_Custom_PropFrameCount()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetFrameCount(); });
}

int Time_Get_Custom_PropRenderedFrameCount()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetRenderedFrameCount(); });
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    return FromTimeManager([](const TimeManager& time) { return static_cast<float>(time.GetRealtime()); });
}

int Time_Get_Custom_PropCaptureFramerate()
{
    return FromTimeManager([](const TimeManager& time) { return time.GetCaptureFramerate(); });
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    ToTimeManager([value](TimeManager& time) { time.SetCaptureFramerate(value); });
}

} // namespace
