#pragma once
// The clipboard text behind the scripting API's system copy buffer, in UTF-8. Served by the
// window system's clipboard once one is up, else by a store inside the process.
#include "Runtime/Foundation/Containers/KavriString.h"

// "" when the clipboard holds no text.
KavriStr GetClipboardText();
void SetClipboardText(const KavriStr& utf8Text);
