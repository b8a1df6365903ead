#pragma once
// Raw input, shaped like the Win32 raw-input calls: a window registers for the mouse's raw
// movement (RegisterRawInputDevices, usage page 1, usage 2); the window system then posts
// WM_INPUT for each relative movement and each wheel turn the device reports, with a handle in
// lParam that GetRawInputData reads. Raw movement is the device's own, before pointer acceleration and
// whether or not the pointer can move (a locked pointer still reports it).
// A handle stays readable until a later record reuses its slot (the store keeps the last 256
// records), so a message left unread for long reads as unknown, never as another record.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

typedef uintptr_t HRAWINPUT;

enum : uint32_t
{
    RIM_TYPEMOUSE = 0,
    RIDEV_REMOVE = 0x00000001,
    RIDEV_INPUTSINK = 0x00000100,
    MOUSE_MOVE_RELATIVE = 0x0000,
    MOUSE_MOVE_ABSOLUTE = 0x0001,
    RI_MOUSE_WHEEL = 0x0400,
    RI_MOUSE_HWHEEL = 0x0800,
};

struct RAWINPUTDEVICE
{
    uint16_t usUsagePage;
    uint16_t usUsage;
    uint32_t dwFlags; // RIDEV_*
    HWND hwndTarget;
};

// One mouse record: movement in device units (relative unless usFlags says absolute) and the
// wheel's button flags with its delta (120 a notch) in usButtonData.
struct RAWMOUSE
{
    uint16_t usFlags;
    uint16_t usButtonFlags;
    int16_t usButtonData;
    int32_t lLastX;
    int32_t lLastY;
};

struct RAWINPUT
{
    uint32_t dwType; // RIM_TYPEMOUSE
    RAWMOUSE mouse;
};

// Registers (or with RIDEV_REMOVE unregisters) each listed window for the mouse's raw input;
// other usages are accepted and ignored. False for a null list.
bool RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count);
// False for an unknown or reused handle.
bool GetRawInputData(HRAWINPUT handle, RAWINPUT& data);

// For window-system back-ends: whether the window takes the mouse's raw input, and a record
// kept under a new handle (never 0) for the WM_INPUT message to carry.
bool IsRawMouseInputRegistered(HWND window);
HRAWINPUT StoreRawInput(const RAWINPUT& data);
