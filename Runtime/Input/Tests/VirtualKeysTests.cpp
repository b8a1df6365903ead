// The virtual-key table: each virtual key of the window layer's key messages and its key code.
#include <gtest/gtest.h>
#include "External/Win32/Keyboard.h"
#include "Runtime/Input/VirtualKeys.h"

namespace
{
// One row of the table: the virtual key passed to GetVirtualKeyCode and the exact code it must
// return, with 0 for no key.
struct VirtualKeyCase
{
    int virtualKey;
    int code;
};

// Runs of keys are checked at their ends: '0' and '9' give 48 and 57, F1 and F15 give 282 and 296,
// and 0x69, the last numpad digit, gives 256 + 9 = 265. Letters map to lower-case codes, so 'A'
// (65) gives 97. Two keys may share a code, as VK_OEM_5 and VK_OEM_102 share 92. The last rows
// expect 0 for keys without an entry and for 256 and -1, which no one-byte virtual key can reach,
// so the lookup has to answer on both sides of its range.
const VirtualKeyCase kVirtualKeys[] = {{VK_BACK, 8},       {VK_TAB, 9},        {VK_RETURN, 13},
                                       {VK_PAUSE, 19},     {VK_ESCAPE, 27},    {VK_SPACE, 32},
                                       {VK_CONTROL, 306},  {VK_CAPITAL, 301},  {VK_PRIOR, 280},
                                       {VK_NEXT, 281},     {VK_END, 279},      {VK_HOME, 278},
                                       {VK_LEFT, 276},     {VK_UP, 273},       {VK_RIGHT, 275},
                                       {VK_DOWN, 274},     {VK_SNAPSHOT, 317}, {VK_INSERT, 277},
                                       {VK_DELETE, 127},   {'0', 48},          {'9', 57},
                                       {'A', 97},          {'Z', 122},         {VK_LWIN, 310},
                                       {VK_RWIN, 309},     {VK_APPS, 319},     {VK_NUMPAD0, 256},
                                       {0x69, 265},        {VK_MULTIPLY, 268}, {VK_ADD, 270},
                                       {VK_SUBTRACT, 269}, {VK_DECIMAL, 266},  {VK_DIVIDE, 267},
                                       {VK_F1, 282},       {VK_F15, 296},      {VK_NUMLOCK, 300},
                                       {VK_SCROLL, 302},   {VK_LSHIFT, 304},   {VK_RSHIFT, 303},
                                       {VK_LCONTROL, 306}, {VK_RCONTROL, 305}, {VK_LMENU, 308},
                                       {VK_RMENU, 307},    {VK_OEM_1, 59},     {VK_OEM_PLUS, 61},
                                       {VK_OEM_COMMA, 44}, {VK_OEM_MINUS, 45}, {VK_OEM_PERIOD, 46},
                                       {VK_OEM_2, 47},     {VK_OEM_3, 96},     {VK_OEM_4, 91},
                                       {VK_OEM_5, 92},     {VK_OEM_6, 93},     {VK_OEM_7, 39},
                                       {VK_OEM_8, 96},     {VK_OEM_102, 92},   {VK_SHIFT, 0},
                                       {VK_MENU, 0},       {0x7F, 0},          {0, 0},
                                       {255, 0},           {256, 0},           {-1, 0}};

TEST(VirtualKeys, EachVirtualKeyHasItsKeyCode)
{
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed virtual key tells which row
    // failed.
    for (const VirtualKeyCase& entry : kVirtualKeys)
        EXPECT_EQ(entry.code, GetVirtualKeyCode(entry.virtualKey)) << entry.virtualKey;
}
} // namespace
