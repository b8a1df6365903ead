/*
 * Keeps the screen's state and the resolution changes waiting to be applied, and owns the pointer
 * through which the engine reaches the current screen. Requests only fill the pending fields;
 * ApplyRequestedResolution later merges them with the current state, passes the result to the
 * virtual SetResolutionImmediate and clears them. The pointer starts at a static base object,
 * moves to the platform's object on creation and returns to the static one on destruction.
 */
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"

namespace
{
// Answers while the platform has no screen manager (before engine initialisation, after its
// shutdown, in programs without a platform).
constinit ScreenManager s_AbsentScreen;
// Never null, so the frame asks the screen without testing for one.
ScreenManager* s_ScreenManager = &s_AbsentScreen;
} // namespace

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = preferredRefreshRate;
}

bool ScreenManager::HasPendingRequest() const
{
    // In each field -1 means nothing is requested, so one field set on its own is enough to make a
    // request pending.
    return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullscreen != -1 ||
           m_RequestedRefreshRate != -1;
}

void ScreenManager::ClearRequests()
{
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    m_Width = width;
    m_Height = height;
    m_Fullscreen = fullscreen;
    return true;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (!HasPendingRequest())
        return false;
    // Fields left at -1 fall back to the current state. With only full screen pending on a 1280 by
    // 720 screen, the call below receives 1280, 720 and true. All four are worked out before
    // ClearRequests wipes them.
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    const bool fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullscreen();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    ClearRequests();
    return true;
}

std::vector<Resolution> ScreenManager::GetResolutions(int) { return {}; }

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Sends the unchanged visibility again, so that an override of SetShowCursor can act on the
    // new inside state; the base ignores it.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetSizeFromFloats(float width, float height)
{
    m_Width = static_cast<int>(width + 0.5f);
    m_Height = static_cast<int>(height + 0.5f);
}

void ScreenManager::SetAllowedAutorotation(int bits, bool allow)
{
    // Only the given bits change: from 5, disallowing 4 leaves 1, and allowing 2 gives 7.
    m_AllowedAutorotation = allow ? (m_AllowedAutorotation | bits) : (m_AllowedAutorotation & ~bits);
}

void ScreenManager::RequestFullscreen(bool fullscreen)
{
    // A pending value outranks the current one, so asking for windowed mode while a switch to full
    // screen is pending replaces that switch with 0.
    const bool current = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : IsFullscreen();
    if (current != fullscreen)
        m_RequestedFullscreen = fullscreen ? 1 : 0;
}

void ScreenManager::SetFullscreenImmediate(bool fullscreen)
{
    if (fullscreen == IsFullscreen())
        return;
    // Pending requests are left alone here and still take effect at the next
    // ApplyRequestedResolution.
    const Resolution current = GetCurrentResolution();
    SetResolutionImmediate(current.width, current.height, fullscreen, current.refreshRate);
}

void ScreenManager::SetIsFocused(bool focused)
{
    m_IsFocused = focused;
    if (!focused)
        SetCursorLockMode(kCursorLockNone);
}

void CreateScreenManager()
{
    if (s_ScreenManager != &s_AbsentScreen)
        return;
    // On a null result the static base object stays in place, which keeps the pointer valid.
    if (ScreenManager* platformScreen = GetPlatformServices().CreateScreenManager())
        s_ScreenManager = platformScreen;
}

void DestroyScreenManager()
{
    ScreenManager* platformScreen = s_ScreenManager;
    // Done before the early return, because the static base object can hold copy pass objects too.
    platformScreen->ReleaseBlitCopyPass();
    if (platformScreen == &s_AbsentScreen)
        return;
    // Redirected before the delete, so GetScreenManager already answers with the base object while
    // the destructor runs.
    s_ScreenManager = &s_AbsentScreen;
    delete platformScreen;
}

ScreenManager& GetScreenManager() { return *s_ScreenManager; }
