/*
 * Finds out whether a modifier is down by asking the X server: the virtual key becomes one or two
 * key symbols, each symbol a keycode, and the keycode picks a bit in the server's key map. The
 * loaded library is kept between questions, while the display connection lasts for one question.
 */
#include "External/Win32/X11Keyboard.h"
#include "External/Win32/VirtualKeys.h"

#include <dlfcn.h>

namespace
{
// The few Xlib types and key symbols used, declared here so no Xlib macro reaches other code.
struct _XDisplay;
typedef _XDisplay XDisplayHandle;
typedef unsigned long XKeySym;
typedef unsigned char XKeyCode;
constexpr XKeySym kShiftLeft = 0xFFE1, kShiftRight = 0xFFE2, kControlLeft = 0xFFE3, kControlRight = 0xFFE4,
                  kAltLeft = 0xFFE9, kAltRight = 0xFFEA;

struct X11Functions
{
    XDisplayHandle* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(XDisplayHandle*) = nullptr;
    int (*queryKeymap)(XDisplayHandle*, char[32]) = nullptr;
    XKeyCode (*keysymToKeycode)(XDisplayHandle*, XKeySym) = nullptr;
    bool loaded = false;
};

const X11Functions& X11Library()
{
    // The lambda runs once, even when several threads ask first, and a failed load is remembered,
    // not retried.
    static const X11Functions functions = [] {
        X11Functions f;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL); // kept for the process's life
        if (library == nullptr)
            return f;
        f.openDisplay = reinterpret_cast<decltype(f.openDisplay)>(dlsym(library, "XOpenDisplay"));
        f.closeDisplay = reinterpret_cast<decltype(f.closeDisplay)>(dlsym(library, "XCloseDisplay"));
        f.queryKeymap = reinterpret_cast<decltype(f.queryKeymap)>(dlsym(library, "XQueryKeymap"));
        f.keysymToKeycode = reinterpret_cast<decltype(f.keysymToKeycode)>(dlsym(library, "XKeysymToKeycode"));
        // One missing function leaves this false, so callers test the flag instead of each
        // pointer.
        f.loaded = f.openDisplay != nullptr && f.closeDisplay != nullptr && f.queryKeymap != nullptr &&
                   f.keysymToKeycode != nullptr;
        return f;
    }();
    return functions;
}

// The X key symbols that stand for the virtual key (0 for none): both sides for a generic key.
void SymbolsOf(int virtualKey, XKeySym (&symbols)[2])
{
    // Slot 0 is filled first for every supported key, so a 0 there alone marks an unsupported one.
    symbols[0] = symbols[1] = 0;
    switch (virtualKey)
    {
        case VK_SHIFT: symbols[0] = kShiftLeft, symbols[1] = kShiftRight; break;
        case VK_LSHIFT: symbols[0] = kShiftLeft; break;
        case VK_RSHIFT: symbols[0] = kShiftRight; break;
        case VK_CONTROL: symbols[0] = kControlLeft, symbols[1] = kControlRight; break;
        case VK_LCONTROL: symbols[0] = kControlLeft; break;
        case VK_RCONTROL: symbols[0] = kControlRight; break;
        case VK_MENU: symbols[0] = kAltLeft, symbols[1] = kAltRight; break;
        case VK_LMENU: symbols[0] = kAltLeft; break;
        case VK_RMENU: symbols[0] = kAltRight; break;
        default: break;
    }
}
} // namespace

bool X11IsModifierKeyHeld(int virtualKey)
{
    XKeySym symbols[2];
    SymbolsOf(virtualKey, symbols);
    // Tested before X11Library(), so an unsupported key never loads libX11.
    if (symbols[0] == 0)
        return false;
    const X11Functions& x = X11Library();
    if (!x.loaded)
        return false;
    XDisplayHandle* display = x.openDisplay(nullptr);
    if (display == nullptr)
        return false;
    char keys[32] = {};
    x.queryKeymap(display, keys);
    bool held = false;
    for (XKeySym symbol : symbols)
    {
        const XKeyCode code = symbol != 0 ? x.keysymToKeycode(display, symbol) : XKeyCode(0);
        // One bit per keycode, lowest bit first: keycode 50 is byte 6, bit 2 (mask 4). Code 0
        // means the keyboard lacks that symbol. Either side being down is enough for a generic
        // key.
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
            held = true;
    }
    x.closeDisplay(display);
    return held;
}
