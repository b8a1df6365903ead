#pragma once
// The tab control (class WC_TABCONTROL): a row or column of tab items, one of them selected.
// Items have one fixed size (TCM_SETITEMSIZE; 96 x 20 at first) and lie side by side from 2
// pixels in from the control's edge: along the top, along the bottom with TCS_BOTTOM, down the
// left side with TCS_VERTICAL and down the right side with both (a vertical item is the item
// size turned: its height across, its width along). A click on an item that is not selected
// asks the parent (WM_NOTIFY, TCN_SELCHANGING; a nonzero answer refuses), selects it and tells
// the parent (TCN_SELCHANGE). The control draws nothing; its parent paints the items.
#include <cstdint>
#include "External/Win32/Window.h"

#define WC_TABCONTROL "SysTabControl32"

enum : uint32_t
{
    TCS_BOTTOM = 0x0002, // with TCS_VERTICAL: the items on the right
    TCS_RIGHT = 0x0002,
    TCS_VERTICAL = 0x0080
};

enum : UINT
{
    TCM_GETITEMCOUNT = 0x1304,
    TCM_INSERTITEM = 0x1307,  // wParam index, lParam const TCITEM*; answers the index or -1
    TCM_GETITEMRECT = 0x130A, // wParam index, lParam RECT* (the control's client coordinates)
    TCM_GETCURSEL = 0x130B,
    TCM_SETCURSEL = 0x130C,  // answers the previous selection, -1 for an index out of range
    TCM_SETITEMSIZE = 0x1329 // lParam MAKELPARAM(width, height); answers the previous size so packed
};

enum : UINT
{
    TCIF_TEXT = 0x0001,
    TCIF_IMAGE = 0x0002
};

struct TCITEM
{
    UINT mask = 0;
    const char* text = nullptr; // UTF-8
    int image = -1;
};

// WM_NOTIFY's lParam; wParam is the control's id.
struct NMHDR
{
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// Registers the tab control's window class (once; the stand-in for initialising the common
// controls). Answers whether the class exists.
bool InitTabControlClass();
