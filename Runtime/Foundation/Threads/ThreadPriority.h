#pragma once
// The priorities a thread can run at. PlatformThread applies them as nice values relative to
// the process's own (GetNiceValueOffsetForPriority); the values are stored in an int.
enum ThreadPriority
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4 // 3 is not used
};
