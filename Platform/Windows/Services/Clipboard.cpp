/*
 * Passes text between callers' UTF-8 strings and the UTF-16 clipboard calls, converting in each
 * direction.
 */
#include "Platform/Windows/Services/Clipboard.h"

#include <string>
#include "External/Win32/WindowSystem.h"
#include "Runtime/Foundation/Strings/UTF8.h"

KavriStr GetClipboardText()
{
    std::u16string wide;
    KavriStr text;
    // On failure the conversion is skipped and text stays empty.
    if (GetClipboardUnicodeText(wide))
        ConvertUTF16toUTF8(wide.data(), wide.size(), text);
    return text;
}

void SetClipboardText(const KavriStr& utf8Text)
{
    KavriStr16 wide;
    ConvertUtf8ToWide(utf8Text.data(), utf8Text.size(), wide);
    SetClipboardUnicodeText(std::u16string(wide.data(), wide.size()));
}
