#pragma once
// The input method (IME) calls of a window, shaped like IMM32: each window has an input context
// holding the text being composed, the committed result, the open status and the conversion
// mode. The window-system back-end fills them from its text-editing events and then posts the
// IME messages below, as the system would; tests fill them the same way.
#include <cstdint>
#include <string>
#include "External/Win32/WindowMessages.h"

struct HIMC__;
typedef HIMC__* HIMC; // null: the window has no input context

enum : UINT
{
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_IME_NOTIFY = 0x0282,
    WM_IME_REQUEST = 0x0288
};
enum : uint32_t
{
    GCS_COMPSTR = 0x0008,
    GCS_RESULTSTR = 0x0800,
    SCS_SETSTR = 0x0009
};
enum : WPARAM
{
    IMN_CHANGECANDIDATE = 0x0003,
    IMN_CLOSECANDIDATE = 0x0004,
    IMN_OPENCANDIDATE = 0x0005,
    IMN_SETCONVERSIONMODE = 0x0006,
    IMR_QUERYCHARPOSITION = 0x0006
};
enum : uint32_t
{
    IME_CMODE_NATIVE = 0x1,
    IACE_DEFAULT = 0x10
};

// WM_IME_REQUEST with IMR_QUERYCHARPOSITION: lParam points at this record.
struct IMECHARPOSITION
{
    uint32_t dwSize;
    uint32_t dwCharPos;
    int ptX, ptY; // where the candidate list goes, screen pixels
    uint32_t cLineHeight;
};

HIMC ImmGetContext(HWND window);
bool ImmReleaseContext(HWND window, HIMC context);
// IACE_DEFAULT gives the window its default context again.
bool ImmAssociateContextEx(HWND window, HIMC context, uint32_t flags);
// Detaches the window's context (null) and answers the previous one.
HIMC ImmAssociateContext(HWND window, HIMC context);
// GCS_COMPSTR: the text being composed; GCS_RESULTSTR: the committed text. False for a null
// context or another index.
bool ImmGetCompositionString(HIMC context, uint32_t index, std::u16string& text);
// SCS_SETSTR replaces the text being composed.
bool ImmSetCompositionString(HIMC context, uint32_t index, const std::u16string& text);
bool ImmSetOpenStatus(HIMC context, bool open);
bool ImmGetOpenStatus(HIMC context);
bool ImmGetConversionStatus(HIMC context, uint32_t& conversion, uint32_t& sentence);

// The system's side, used by the back-end (and tests) before posting the IME messages.
void ImmSystemSetComposition(HWND window, const std::u16string& composition, const std::u16string& result);
void ImmSystemSetConversionMode(HWND window, uint32_t conversion);
// Forgets the window's context (when the window goes).
void ImmSystemForgetWindow(HWND window);
