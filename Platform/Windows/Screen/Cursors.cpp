/*
 * Keeps one process-wide set of cursors: the default, the one in use and a cache keyed by texture
 * ID. Setting a cursor finds or builds an entry, copies it into the current slot and, for a game
 * cursor, shows it through ApplyCursor; window messages later show it again. Handles belong to the
 * default slot or to the cache, and the current slot merely borrows one. The set is created on
 * first use and freed by DestroyCursors.
 */
#include "Platform/Windows/Screen/Cursors.h"
#include "External/Win32/Cursor.h"
#include "External/Win32/Display.h"
#include "Runtime/Player/ScreenManager.h"

#include <cmath>
#include <map>
#include <vector>

namespace
{
struct CursorManager
{
    CursorEntry defaultCursor;
    CursorEntry currentCursor;
    // True while the default handle is the system's arrow, which must not be destroyed here.
    bool defaultIsSystemArrow = false;
    // Each entry remembers the hotspot it was asked for: a hardware cursor's own hotspot is
    // scaled to the cursor size, so comparing against that would never find it again.
    struct CachedCursor
    {
        CursorEntry entry;
        float requestedX, requestedY;
    };
    std::map<TextureID, CachedCursor> cache;
};

CursorManager* g_Cursors = nullptr;

CursorManager& Cursors()
{
    if (g_Cursors == nullptr)
        g_Cursors = new CursorManager;
    return *g_Cursors;
}

// A software cursor's texture is taken to exist while it has an instance ID: the cursor code
// does not look the object up.
bool TextureExists(int instanceID) { return instanceID != 0; }

bool MouseOverGameArea() { return GetScreenManager().GetCursorInsideWindow(); }

// Nearest-pixel scaling of the texture into the cursor's size.
std::vector<uint8_t> ScaleToCursor(const CursorTexture& texture, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
    {
        // The product is taken in 64 bits and divided last. Scaling 64 rows to 32, y = 5 reads row
        // 10 and y = 31 reads row 62; since y stays below height, the result stays below
        // texture.height.
        const int sourceY = static_cast<int>(static_cast<long long>(y) * texture.height / height);
        for (int x = 0; x < width; ++x)
        {
            const int sourceX = static_cast<int>(static_cast<long long>(x) * texture.width / width);
            const uint8_t* source = texture.rgba + (static_cast<size_t>(sourceY) * texture.width + sourceX) * 4;
            std::copy(source, source + 4, pixels.begin() + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
    return pixels;
}
}

bool CompareApproximately(float a, float b, float epsilon) { return std::fabs(a - b) <= epsilon; }

HCURSOR CreateCursorFromPixels(const uint8_t* rgba, int width, int height, float hotspotX, float hotspotY)
{
    // Non-finite or far-off hotspots are clamped by the cursor call; truncation toward zero first.
    const int x = std::isfinite(hotspotX) ? static_cast<int>(std::fmax(std::fmin(hotspotX, 65535.0f), -1.0f)) : 0;
    // The clamp must come before the cast, because converting a float outside int's range is
    // undefined. 7.9 becomes 7, 1e9 becomes 65535 and NaN becomes 0.
    const int y = std::isfinite(hotspotY) ? static_cast<int>(std::fmax(std::fmin(hotspotY, 65535.0f), -1.0f)) : 0;
    return CreateCursorFromRGBA(rgba, width, height, x, y);
}

CursorEntry CreateCursorFromTexture(const CursorTexture& texture, float hotspotX, float hotspotY, int mode)
{
    // Decided before the pixel check, so a texture whose pixels could not be read still works as a
    // software cursor. Its hotspot stays in texture pixels.
    if (mode == kCursorModeForceSoftware)
        return CursorEntry{nullptr, texture.instanceID, hotspotX, hotspotY};
    if (texture.rgba == nullptr || texture.width <= 0 || texture.height <= 0)
        return CursorEntry{nullptr, 0, hotspotX, hotspotY};
    const int width = GetSystemMetrics(SM_CXCURSOR);
    const int height = GetSystemMetrics(SM_CYCURSOR);
    const std::vector<uint8_t> pixels = ScaleToCursor(texture, width, height);
    // The hotspot scales with the image: for a 64-pixel texture and a 32-pixel cursor, 15 becomes
    // 7.5. The entry keeps 7.5, while the system cursor gets the truncated 7.
    const float x = static_cast<float>(width) / static_cast<float>(texture.width) * hotspotX;
    const float y = static_cast<float>(height) / static_cast<float>(texture.height) * hotspotY;
    return CursorEntry{CreateCursorFromPixels(pixels.data(), width, height, x, y), 0, x, y};
}

void SetDefaultCursor(const CursorTexture* texture, float hotspotX, float hotspotY)
{
    CursorManager& cursors = Cursors();
    // A replaced default is never in the cache, so nothing else would free it.
    if (!cursors.defaultIsSystemArrow && cursors.defaultCursor.handle != nullptr)
        DestroyCursor(cursors.defaultCursor.handle);
    if (texture != nullptr)
    {
        cursors.defaultCursor = CreateCursorFromTexture(*texture, hotspotX, hotspotY, kCursorModeAuto);
        cursors.defaultIsSystemArrow = false;
    }
    else
    {
        cursors.defaultCursor = CursorEntry{LoadArrowCursor(), 0, 0.0f, 0.0f};
        cursors.defaultIsSystemArrow = true;
    }
    // This also drops a cursor the game had set. Nothing is shown yet; the change appears with the
    // next ApplyCursor or handled mouse message.
    cursors.currentCursor = cursors.defaultCursor;
}

void SetGameCursor(const CursorTexture* texture, float hotspotX, float hotspotY, int mode)
{
    CursorManager& cursors = Cursors();
    if (texture == nullptr)
    {
        // The cache is kept, so going back to an earlier texture needs no rebuild.
        cursors.currentCursor = cursors.defaultCursor;
        ApplyCursor();
        return;
    }
    auto cached = cursors.cache.find(texture->id);
    if (cached != cursors.cache.end())
    {
        const CursorEntry& entry = cached->second.entry;
        // Automatic mode needs a hardware handle and forced software needs a texture ID, so an
        // entry built for the other mode is rebuilt. Any other mode value accepts whatever is
        // cached.
        const bool suits = mode == kCursorModeAuto            ? entry.handle != nullptr
                           : mode == kCursorModeForceSoftware ? TextureExists(entry.softwareTexture)
                                                              : true;
        // The cache holds one entry per texture, so asking for the same texture with another
        // hotspot replaces the entry.
        const bool sameHotspot = CompareApproximately(cached->second.requestedX, hotspotX, 1e-6f) &&
                                 CompareApproximately(cached->second.requestedY, hotspotY, 1e-6f);
        if (!suits || !sameHotspot)
        {
            // The handle is destroyed before the erase because entry refers into the cache node
            // and ends with it.
            if (entry.handle != nullptr)
                DestroyCursor(entry.handle);
            cursors.cache.erase(cached);
            cached = cursors.cache.end();
        }
    }
    if (cached == cursors.cache.end())
    {
        const CursorEntry created = CreateCursorFromTexture(*texture, hotspotX, hotspotY, mode);
        // The hotspot is stored as requested, before scaling, so that the next identical request
        // matches.
        cached = cursors.cache.emplace(texture->id, CursorManager::CachedCursor{created, hotspotX, hotspotY}).first;
    }
    cursors.currentCursor = cached->second.entry;
    ApplyCursor();
}

void ApplyCursor()
{
    // A software cursor has a null handle, and SetCursor with null removes the system pointer,
    // which leaves the engine's drawn cursor alone on screen.
    if (MouseOverGameArea())
        SetCursor(Cursors().currentCursor.handle);
}

bool HandleCursorMessage(UINT message)
{
    if (!MouseOverGameArea() || (message != WM_SETCURSOR && message != WM_MOUSEMOVE))
        return false;
    ApplyCursor();
    // WM_SETCURSOR is reported as handled because the default window procedure could otherwise put
    // the window class's cursor back. WM_MOUSEMOVE answers false, so other handling of the mouse
    // still sees it.
    return message == WM_SETCURSOR;
}

int GetCurrentCursorTexture() { return Cursors().currentCursor.softwareTexture; }

void GetCurrentCursorHotspot(float& x, float& y)
{
    x = Cursors().currentCursor.hotspotX;
    y = Cursors().currentCursor.hotspotY;
}

const CursorEntry& GetCurrentCursor() { return Cursors().currentCursor; }

void DestroyCursors()
{
    if (g_Cursors == nullptr)
        return;
    if (!g_Cursors->defaultIsSystemArrow && g_Cursors->defaultCursor.handle != nullptr)
        DestroyCursor(g_Cursors->defaultCursor.handle);
    // The current cursor is not freed separately: it is a copy of the default or of a cache entry,
    // and its handle would be destroyed twice.
    for (auto& [id, cached] : g_Cursors->cache)
    {
        if (cached.entry.handle != nullptr)
            DestroyCursor(cached.entry.handle);
    }
    delete g_Cursors;
    // Back to null, so a later call starts a fresh, empty set. References from GetCurrentCursor
    // are dead from here on.
    g_Cursors = nullptr;
}
