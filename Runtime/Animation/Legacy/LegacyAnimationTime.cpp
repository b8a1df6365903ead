/*
 * Reads the legacy animation clock and its step mode from the time manager, which is fetched again
 * on each call.
 */
#include "Runtime/Animation/Legacy/LegacyAnimationTime.h"

#include "Runtime/PlayerManagers/TimeManager.h"

double GetLegacyAnimationActiveTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool IsLegacyAnimationInFixedStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->IsUsingFixedTimeStep();
}
