#pragma once
// What the immediate-mode GUI needs from the player above it: the screen's size (the clip stack's
// target when no render texture is active) and the cursor lock state (a locked cursor hovers
// nothing). The player fills the table at start-up (InitGUIManager's caller); empty slots read as
// a 0 x 0 screen and an unlocked cursor.
struct IMGUIHooks
{
    void (*getScreenSize)(int& width, int& height) = nullptr;
    bool (*isCursorLocked)() = nullptr;
};

extern IMGUIHooks gIMGUIHooks;
