#pragma once
// Text typed through an input method (Chinese, Japanese, Korean input) on the main window: the
// text being composed becomes the input's composition string, which the game shows itself;
// committed text is appended to the input string like typed characters. HandleImeMessage is the
// window procedure's last handler: when it answers handled, the procedure returns its result.
#include <cstdint>
#include "External/Win32/WindowMessages.h"
#include "Runtime/Foundation/Containers/KavriString.h"

// The input manager's text fields that the input method writes.
struct ImeInputState
{
    KavriStr inputString;       // UTF-8 text typed this frame
    KavriStr compositionString; // UTF-8 text being composed
    int compositionCursorX = 0; // window client pixels
    int compositionCursorY = 0;
    bool imeNativeMode = false; // the input method converts to a non-Latin script
};

// The input manager's fields, installed when the input manager starts (null: no input manager,
// every message is left to the default handling).
void SetImeInputState(ImeInputState* state);
ImeInputState* GetImeInputState();

bool HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// One UTF-16 unit to UTF-8, appended to the input string. A lone surrogate half gives nothing
// on its own; a high half followed by its low half gives the character.
void AppendUtf16CharToInput(char16_t unit);
