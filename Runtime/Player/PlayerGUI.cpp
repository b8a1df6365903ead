/*
 * Connects the immediate-mode GUI to the player by handing it engine callbacks, then driving its
 * events and repaints. The hook table is shared state: start-up fills it before the manager
 * exists, and clean-up empties it after the manager is gone.
 */
#include "Runtime/Player/PlayerGUI.h"

#include "Runtime/IMGUI/GUIManagedCalls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIRepaintOffset.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
void GetScreenSize(int& width, int& height)
{
    ScreenManager& screen = GetScreenManager();
    width = screen.GetWidth();
    height = screen.GetHeight();
}

bool IsCursorLocked() { return GetScreenManager().GetCursorLockMode() == kCursorLocked; }
} // namespace

void PlayerInitGUI()
{
    gIMGUIHooks.getScreenSize = &GetScreenSize;
    gIMGUIHooks.isCursorLocked = &IsCursorLocked;
    GUIManager::InitGUIManager();
    // A script source that is already set is kept, so a repeated call does not replace it.
    if (GUIManager* manager = GetGUIManagerPtr())
        if (manager->GetScriptSource() == nullptr)
            manager->SetScriptSource(CreateMonoGUIScriptSource());
    SetGUIDefaultFont(nullptr);
}

void PlayerCleanupGUI()
{
    GUIManager::CleanupGUIManager();
    gIMGUIHooks = IMGUIHooks();
}

void PlayerSendGUIEvents(bool playing)
{
    // Runs before the early return, so queued events are handled even when the game is not
    // playing, and GetMouseUsed below is read after them.
    GUIManager::SendQueuedEvents();
    const BuildSettings* settings = GetBuildSettingsPtr();
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    if (!playing || settings == nullptr || !settings->usesOnMouseEvents || classes == nullptr ||
        !classes->doSendMouseEvents.IsValid())
        return;
    ScriptingInvocation invocation(classes->doSendMouseEvents);
    invocation.arguments.AddInt(GUIManager::GetMouseUsed() ? 1 : 0);
    invocation.arguments.AddInt(1);
    invocation.Invoke();
}

void PlayerRepaintGUI() { GUIManager::Repaint(); }

void PlayerRepaintGUITile(float offsetX, float offsetY)
{
    // Must stay a named local: a temporary would end before the repaint.
    GUIRepaintOffsetScope shifted(Vector2f(offsetX, offsetY));
    GUIManager::Repaint();
}
