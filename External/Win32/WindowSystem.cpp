/*
 * Routes message box and clipboard calls through a table of function pointers that one atomic
 * pointer selects. The pointer starts at the headless table, whose clipboard is a mutex-guarded
 * store in this process. Each call loads the pointer afresh, so a newly set table serves the calls
 * that follow.
 */
#include "External/Win32/WindowSystem.h"

#include <atomic>
#include <mutex>

namespace
{
// The headless clipboard: text, or "something that is not text", or nothing.
struct ProcessClipboard
{
    std::mutex lock;
    std::u16string text;
    bool holdsText = false;
};

ProcessClipboard& Clipboard()
{
    // Allocated once and never freed, so a call made while static objects are destroyed at exit
    // still finds a live mutex and string.
    static ProcessClipboard* clipboard = new ProcessClipboard;
    return *clipboard;
}

int HeadlessMessageBox(HWND, const char*, const char*, UINT) { return 0; }

bool HeadlessSetClipboardText(const std::u16string& text)
{
    ProcessClipboard& clipboard = Clipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    clipboard.text = text;
    clipboard.holdsText = true;
    return true;
}

bool HeadlessGetClipboardText(std::u16string& text)
{
    ProcessClipboard& clipboard = Clipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    text = clipboard.holdsText ? clipboard.text : std::u16string();
    return clipboard.holdsText;
}

// Fills just the first four entries; the rest keep their null defaults, so test them before
// calling.
const WindowSystemBackend kHeadless = {"headless", HeadlessMessageBox, HeadlessSetClipboardText,
                                       HeadlessGetClipboardText};

std::atomic<const WindowSystemBackend*> g_Backend{&kHeadless};
}

void SetWindowSystemBackend(const WindowSystemBackend* backend)
{
    g_Backend.store(backend != nullptr ? backend : &kHeadless);
}

const WindowSystemBackend& GetWindowSystemBackend() { return *g_Backend.load(); }

bool IsWindowSystemAvailable() { return g_Backend.load() != &kHeadless; }

int MessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type)
{
    return GetWindowSystemBackend().showMessageBox(owner, utf8Text, utf8Caption, type);
}

bool SetClipboardUnicodeText(const std::u16string& text) { return GetWindowSystemBackend().setClipboardText(text); }

bool GetClipboardUnicodeText(std::u16string& text)
{
    if (GetWindowSystemBackend().getClipboardText(text))
        return true;
    // Keeps the emptied-text promise even if the back-end wrote something before answering false.
    text.clear();
    return false;
}

void SetClipboardNonText()
{
    ProcessClipboard& clipboard = Clipboard();
    std::lock_guard<std::mutex> guard(clipboard.lock);
    clipboard.text.clear();
    clipboard.holdsText = false;
}
