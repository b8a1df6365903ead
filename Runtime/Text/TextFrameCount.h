#pragma once
// The text module's frame count: advanced once a frame by the module's frame hook. Glyphs
// remember the frame they were last drawn in, cached text generators the frame they were last
// asked for; both compare against this count. Main thread only.
int GetTextFrameCount();
void AdvanceTextFrameCount();
