// The key-name table both ways: fixed names, joystick-button names, and the names that are not.
#include <gtest/gtest.h>
#include "Runtime/Input/KeyCodes.h"

namespace
{
struct KeyNameCase
{
    const char* name;
    int code;
};

// Mostly the first and last code of each run, where an offset that is one out would show: 160 and
// 255 for the world keys, 282 and 296 for f1 and f15, 323 and 329 for the mouse, 569 as the
// highest code of all.
const KeyNameCase kNamedKeys[] = {{"backspace", 8},
                                  {"tab", 9},
                                  {"clear", 12},
                                  {"return", 13},
                                  {"pause", 19},
                                  {"escape", 27},
                                  {"space", 32},
                                  {"!", 33},
                                  {"'", 39},
                                  {"0", 48},
                                  {"@", 64},
                                  {"[", 91},
                                  {"\\", 92},
                                  {"a", 97},
                                  {"z", 122},
                                  {"delete", 127},
                                  {"world 0", 160},
                                  {"world 95", 255},
                                  {"[0]", 256},
                                  {"[9]", 265},
                                  {"[.]", 266},
                                  {"[/]", 267},
                                  {"[*]", 268},
                                  {"[-]", 269},
                                  {"[+]", 270},
                                  {"enter", 271},
                                  {"equals", 272},
                                  {"up", 273},
                                  {"page down", 281},
                                  {"f1", 282},
                                  {"f15", 296},
                                  {"numlock", 300},
                                  {"right ctrl", 305},
                                  {"left ctrl", 306},
                                  {"alt gr", 313},
                                  {"undo", 322},
                                  {"mouse 0", 323},
                                  {"mouse 6", 329},
                                  {"joystick button 0", 330},
                                  {"joystick button 19", 349},
                                  {"joystick 1 button 0", 350},
                                  {"joystick 2 button 5", 375},
                                  {"joystick 11 button 19", 569}};

TEST(KeyCodes, EveryNamedKeyReadsBothWays)
{
    // Both directions are checked, as they read separate tables.
    for (const KeyNameCase& entry : kNamedKeys)
    {
        EXPECT_EQ(entry.code, StringToKey(entry.name)) << entry.name;
        EXPECT_EQ(entry.name, KeyToString(entry.code)) << entry.code;
    }
}

TEST(KeyCodes, NamesAreExactAndCodesWithoutANameReadEmpty)
{
    // Several names are one step past a numbered run, such as "mouse 7" and "f16". "A" is missing
    // because codes 65 to 90 are left out, and "%" because 37 is skipped among the printable keys.
    const char* const unknown[] = {
        "Space",   "SPACE",    "A",   "", " space", "joystick 12 button 0", "joystick 1 button 20",
        "mouse 7", "world 96", "f16", "%"};
    for (const char* name : unknown)
        EXPECT_EQ(0, StringToKey(name)) << name;
    // These lie in the gaps beside named runs, such as 297 after f15 and 299 before numlock; 570
    // and -1 fall outside the table and must read empty as well.
    const int nameless[] = {0, 1, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570, -1};
    for (int code : nameless)
        EXPECT_EQ("", KeyToString(code)) << code;
}

TEST(KeyCodes, The238FixedAnd240JoystickNamesAreAll)
{
    // The fixed names are 47 listed singly, 63 printable characters, 96 world keys, 10 bracketed
    // digits, 15 function keys and 7 mouse buttons. The joystick names are 12 rows of 20.
    EXPECT_EQ(238 + 240, GetNamedKeyCount());
    int named = 0;
    // Counts again through the public lookup, so the stored count is compared with what callers
    // can actually read.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (!KeyToString(code).empty())
        {
            ++named;
            // Also shows that names are distinct: if two codes shared one, the name could lead
            // back to just one of them.
            EXPECT_EQ(code, StringToKey(KeyToString(code))) << code;
        }
    EXPECT_EQ(GetNamedKeyCount(), named);
}
} // namespace
