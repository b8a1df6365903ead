#pragma once
// Modeless dialogs made from the program's dialog templates. A template is registered by name
// (the stand-in for a dialog resource: its size in pixels and its window style); a dialog made
// from it is a window of the dialog class whose messages go to a dialog procedure. A dialog with
// WS_CHILD in its template is a child of the given parent (a tab page, for example).
#include <cstdint>
#include "External/Win32/Window.h"

typedef intptr_t INT_PTR;
// Answers nonzero when it handled the message (that value is the message's answer); zero leaves
// the message to the default window procedure.
typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct DialogTemplate
{
    int width = 0, height = 0;
    uint32_t style = 0;
};

// Adds or replaces the template of that name. False for a null or empty name.
bool RegisterDialogTemplate(const char* name, const DialogTemplate& dialogTemplate);

// Makes a hidden dialog from the named template at (0, 0), then sends the procedure
// WM_INITDIALOG with `initParam` in lParam. Null for an unknown template, no procedure, or a
// child template without a parent.
HWND CreateDialogParam(const char* templateName, HWND parent, DLGPROC procedure, LPARAM initParam);
