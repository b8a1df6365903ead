// KavriEngine.Display: every call takes the display's index in the player's display table.
#include "Platform/Windows/Screen/DisplayActivation.h"
#include "Platform/Windows/Screen/Displays.h"

namespace
{
// The monitor's size, for both the system and the rendering extent; the outputs stay as they
// are past the table.
void Display_CUSTOM_GetSystemExtImpl(int display, int* width, int* height)
{
    GetDisplaySystemExtent(display, *width, *height);
}

// This platform has no per-display buffers or rendering resolution.
void Display_CUSTOM_GetRenderingBuffersImpl(int, void*, void*) {}
void Display_CUSTOM_SetRenderingResolutionImpl(int, int, int) {}

void Display_CUSTOM_ActivateDisplayImpl(int display, int width, int height, int refreshRate)
{
    ActivateDisplay(display, width, height, refreshRate);
}

void Display_CUSTOM_SetParamsImpl(int display, int width, int height, int x, int y)
{
    SetDisplayParams(display, width, height, x, y);
}

int Display_CUSTOM_RelativeMouseAtImpl(int x, int y, int* relativeX, int* relativeY)
{
    return RelativeMouseAt(x, y, *relativeX, *relativeY);
}
} // namespace
