/*
 * Keeps one frame counter, starting at zero, behind a getter and an increment.
 */
#include "Runtime/Text/TextFrameCount.h"

namespace
{
int s_TextFrameCount = 0;
}

int GetTextFrameCount() { return s_TextFrameCount; }

void AdvanceTextFrameCount() { ++s_TextFrameCount; }
