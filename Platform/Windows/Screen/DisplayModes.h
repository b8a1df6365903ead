#pragma once
// The display modes the game may use and the arithmetic around them: the sorted mode list,
// the best mode for a requested size, the refresh rate for a mode, and the letterbox that
// places a game image of one size inside a back buffer of another. Plain data and free
// functions, so the choices can be checked on fixed mode tables without any display.
#include <vector>

// One enumerated (refresh rate, colour depth) variant of a mode.
struct DisplayModeVariant
{
    int refreshRate; // hertz; 0 = the display's default
    int bitsPerPixel;
};

struct DisplayMode
{
    int width = 0, height = 0;
    std::vector<DisplayModeVariant> variants;
};

struct DisplayModeList
{
    std::vector<DisplayMode> modes;
    int desktopWidth = 0, desktopHeight = 0;
    int desktopRefreshRate = 0;
};

// Answers whether a width:height is allowed (the player settings' aspect ratios); null allows all.
typedef bool (*AspectRatioFilter)(int width, int height);

// The index of the mode of that size; otherwise appends it (no variants) unless the filter
// rejects the size, which answers -1.
int FindOrAddMode(DisplayModeList& list, int width, int height, AspectRatioFilter filter);
// Landscape and square modes first, then portrait ones; each group by width, then height.
void SortDisplayModes(DisplayModeList& list);
// Penalty = distance in width plus distance in height; windowed, a mode that does not fit
// strictly inside the desktop adds 1048576; full screen, a mode larger than the desktop counts
// eight times; a portrait mode counts sixteen times. The first smallest penalty wins; -1 for
// an empty list.
int FindBestModeIndex(const DisplayModeList& list, int width, int height, bool fullscreen);
// Among the refresh rates the mode offers at every one of its colour depths, the one nearest
// the preferred rate (0 = the desktop's), the lower one on a tie; 0 when there is none or the
// index is outside the list.
int ChooseRefreshRate(const DisplayModeList& list, int index, int preferredRefreshRate);

// Where a game image of gameWidth x gameHeight lies inside a back buffer of the monitor's size,
// keeping its aspect ratio, and how many game pixels one back-buffer pixel covers.
struct Letterbox
{
    int x = 0, y = 0, width = 0, height = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
};
// Sizes below 1 count as 1, so a bad request never divides by zero.
Letterbox ComputeLetterbox(int monitorWidth, int monitorHeight, int gameWidth, int gameHeight);
