/*
 * Pure calculations on a mode list and on sizes, with no calls to the system. A list is filled
 * through FindOrAddMode and sorted; FindBestModeIndex then picks an index, which ChooseRefreshRate
 * turns into a rate. Indices are positions in the list, so those taken before sorting no longer
 * fit afterwards. ComputeLetterbox stands apart and needs no list.
 */
#include "Platform/Windows/Screen/DisplayModes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

int FindOrAddMode(DisplayModeList& list, int width, int height, AspectRatioFilter filter)
{
    for (size_t i = 0; i < list.modes.size(); ++i)
    {
        if (list.modes[i].width == width && list.modes[i].height == height)
            return static_cast<int>(i);
    }
    // The filter is asked about new sizes only; a size already in the list was returned above.
    // Appending can move the modes, so references into the list must not be held across this call.
    if (filter != nullptr && !filter(width, height))
        return -1;
    list.modes.push_back(DisplayMode{width, height, {}});
    return static_cast<int>(list.modes.size()) - 1;
}

void SortDisplayModes(DisplayModeList& list)
{
    std::stable_sort(list.modes.begin(), list.modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        const bool aPortrait = a.height > a.width;
        const bool bPortrait = b.height > b.width;
        // Orientation outranks size: 1920x1080 comes before 1080x1920, and also before a portrait
        // mode as small as 480x640.
        if (aPortrait != bPortrait)
            return !aPortrait;
        if (a.width != b.width)
            return a.width < b.width;
        return a.height < b.height;
    });
}

int FindBestModeIndex(const DisplayModeList& list, int width, int height, bool fullscreen)
{
    int best = -1;
    // 64-bit, starting above every penalty: far-off requests multiply past what 32 bits hold,
    // and a non-empty list always yields a mode.
    long long bestPenalty = LLONG_MAX;
    for (size_t i = 0; i < list.modes.size(); ++i)
    {
        const int w = list.modes[i].width;
        const int h = list.modes[i].height;
        long long penalty =
            std::llabs(static_cast<long long>(width) - w) + std::llabs(static_cast<long long>(height) - h);
        if (!fullscreen)
        {
            // The surcharge outweighs ordinary size differences. Asking for 1280x720 on a
            // 1920x1080 desktop, 1280x800 costs 80, while 1920x1080 costs 640 + 360 + 1048576 =
            // 1049576.
            if (!(w < list.desktopWidth && h < list.desktopHeight))
                penalty += 1048576;
        }
        else if (w > list.desktopWidth || h > list.desktopHeight)
        {
            // Being a factor, this leaves a penalty of 0 at 0, so an exact match wins even when it
            // is larger than the desktop.
            penalty *= 8;
        }
        if (h > w)
            penalty *= 16;
        if (penalty < bestPenalty)
        {
            bestPenalty = penalty;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int ChooseRefreshRate(const DisplayModeList& list, int index, int preferredRefreshRate)
{
    if (index < 0 || index >= static_cast<int>(list.modes.size()))
        return 0;
    const DisplayMode& mode = list.modes[index];
    std::set<int> depths, rates;
    for (const DisplayModeVariant& variant : mode.variants)
    {
        depths.insert(variant.bitsPerPixel);
        rates.insert(variant.refreshRate);
    }
    const long long preferred = preferredRefreshRate == 0 ? list.desktopRefreshRate : preferredRefreshRate;
    int chosen = 0;
    long long chosenDistance = LLONG_MAX;
    for (int rate : rates) // ascending, so the lower rate keeps a tie
    {
        // If 32-bit colour offers 60 and 144 Hz but 16-bit only 60, then 144 is skipped and 60 is
        // chosen even when 144 is preferred.
        const bool atEveryDepth = std::all_of(depths.begin(), depths.end(), [&](int depth) {
            return std::any_of(mode.variants.begin(), mode.variants.end(), [&](const DisplayModeVariant& v) {
                return v.refreshRate == rate && v.bitsPerPixel == depth;
            });
        });
        const long long distance = std::llabs(preferred - rate);
        // The strict comparison keeps the earlier rate: with 60 preferred, 50 and 70 are equally
        // far and 50 stays.
        if (atEveryDepth && distance < chosenDistance)
        {
            chosen = rate;
            chosenDistance = distance;
        }
    }
    return chosen;
}

Letterbox ComputeLetterbox(int monitorWidth, int monitorHeight, int gameWidth, int gameHeight)
{
    monitorWidth = std::max(monitorWidth, 1);
    monitorHeight = std::max(monitorHeight, 1);
    gameWidth = std::max(gameWidth, 1);
    gameHeight = std::max(gameHeight, 1);
    Letterbox box{0, 0, monitorWidth, monitorHeight, 1.0f, 1.0f};
    // Below 1 the monitor is narrower in shape than the game, so bars go above and below; above 1
    // they go left and right. Equal shapes fill the whole buffer.
    const float ratio = (static_cast<float>(monitorWidth) / static_cast<float>(monitorHeight)) /
                        (static_cast<float>(gameWidth) / static_cast<float>(gameHeight));
    if (ratio < 1.0f)
    {
        const int imageHeight = static_cast<int>(std::floor(static_cast<float>(monitorHeight) * ratio + 0.5f));
        // For a 1920x1080 game on a 1920x1200 monitor the ratio is 0.9, the image height 1080 and
        // the offset 60.
        const int offset = (monitorHeight - imageHeight) / 2;
        box.y = offset;
        // Taken from the offset and not from imageHeight, so both bars are equal and an odd
        // leftover pixel goes to the image: 1080 with an image of 1075 gives offset 2 and height
        // 1076.
        box.height = monitorHeight - 2 * offset;
    }
    else if (ratio > 1.0f)
    {
        const int imageWidth = static_cast<int>(std::floor(static_cast<float>(monitorWidth) / ratio + 0.5f));
        const int offset = (monitorWidth - imageWidth) / 2;
        box.x = offset;
        box.width = monitorWidth - 2 * offset;
    }
    // A 1024x768 game on a 1920x1080 monitor gets a box 1440 wide at x = 240, so one buffer pixel
    // covers about 0.71 game pixels.
    box.scaleX = static_cast<float>(gameWidth) / static_cast<float>(box.width);
    box.scaleY = static_cast<float>(gameHeight) / static_cast<float>(box.height);
    return box;
}
