#pragma once
// The legacy animation's clock: the time manager's active time, which is the fixed-step clock
// inside a fixed step, and whether the frame is in a fixed step (which picks the update list).

// The active time in seconds; 0 without a time manager.
double GetLegacyAnimationActiveTime();
// False without a time manager.
bool IsLegacyAnimationInFixedStep();
