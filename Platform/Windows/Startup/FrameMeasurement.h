#pragma once
// "-measure-frames <count> [<warm-up>]": the processor time of a fixed number of frames, for the
// cube-scene benchmark (Benchmarks/CubeScene). After the warm-up frames (10 by default, at least 1) the
// player reads its process's processor time and each thread's (/proc/self/task/*/stat), runs
// count frames, reads them again, prints
//   "Frame CPU process: <µs> us per frame over <count> frames"
//   "Frame CPU thread <id> <name>: <µs> us per frame"
// (threads in the order of their IDs; a thread started during the frames counts whole) and
// asks the player to quit. A missing count or one below 1 is refused with a message and nothing
// is measured.
#include <string>

// Reads the option from the command line; false (with a message on the console) when it is
// given with a count that is not a positive number.
bool SetupFrameMeasurement();
// Called after each frame with the frames run so far.
void OnFrameMeasured(int framesRun);

// One thread's processor time in clock ticks from the text of its /proc stat file; false when
// the text is not of that form.
bool ParseThreadStat(const std::string& text, std::string& name, unsigned long long& ticks);
