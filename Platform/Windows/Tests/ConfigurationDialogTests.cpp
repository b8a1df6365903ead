// The configuration dialog's data: when it shows, the preferences created at first run, the
// resolutions, quality levels and monitors offered and selected, and what "Play!" writes.
#include <gtest/gtest.h>
#include "External/Win32/Keyboard.h"
#include "Platform/Windows/Startup/ConfigurationDialog.h"
#include "Platform/Windows/Startup/InputRemapping.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"

namespace
{
// Gives each test known defaults: quality levels 0 to 2 with 1 as the current one, so a stored
// level outside that range can be seen to fall back to 1.
class ConfigurationDialogTest : public ScreenTest
{
protected:
    ConfigurationDialogTest()
    {
        ScreenSettings& settings = GetScreenSettings();
        settings.defaultScreenWidth = 1280;
        settings.defaultScreenHeight = 720;
        settings.defaultIsFullScreen = true;
        settings.qualityLevelNames = {"Fast", "Good", "Beautiful"};
        settings.qualityLevel = 1;
    }
};
}

TEST(ConfigurationDialogChoice, ShownAlwaysWithOneAndWithTwoOnlyOnAModifierOrTheOption)
{
    struct Case
    {
        int setting;
        bool modifier, option, shown;
    };
    // Settings 0 and 3 stay hidden even with the modifier and the option both given, 1 shows with
    // neither, and 2 needs one of them. A failing row prints its setting.
    const Case cases[] = {{0, true, true, false}, {1, false, false, true}, {2, false, false, false},
                          {2, true, false, true}, {2, false, true, true},  {3, true, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShouldShowConfigurationDialog(c.setting, c.modifier, c.option), c.shown) << c.setting;
}

TEST(ConfigurationDialogChoice, ShiftCtrlOrAltOfEitherSideCountsAsTheModifier)
{
    // Key messages as the window system sends them: the generic key, the side in the scan code
    // (Shift) or the extended bit (Ctrl, Alt).
    struct Case
    {
        int key;
        LPARAM lParam;
        bool held;
    };
    // The two Shift rows differ only in the scan code and expect the same answer; Caps Lock and a
    // letter show that not every held key counts.
    const Case cases[] = {{VK_SHIFT, LPARAM(kLeftShiftScanCode) << 16, true},
                          {VK_SHIFT, LPARAM(kRightShiftScanCode) << 16, true},
                          {VK_CONTROL, kKeyExtendedBit, true},
                          {VK_MENU, 0, true},
                          {VK_CAPITAL, 0, false},
                          {'A', 0, false}};
    for (const Case& c : cases)
    {
        // The keyboard state outlives a single case, so it is cleared before each one and once
        // more after the loop; otherwise a held key could leak into the next check.
        ResetKeyboardState();
        NoteKeyboardMessage(WM_KEYDOWN, WPARAM(c.key), c.lParam);
        EXPECT_EQ(IsConfigurationModifierKeyHeld(), c.held) << c.key;
        NoteKeyboardMessage(WM_KEYUP, WPARAM(c.key), c.lParam);
        EXPECT_FALSE(IsConfigurationModifierKeyHeld()) << c.key;
    }
    ResetKeyboardState();
}

TEST_F(ConfigurationDialogTest, FirstRunPreferencesComeFromTheDefaults)
{
    // DISPLAY1 comes first in the list but starts at x = 0, while DISPLAY2 starts at -1920. From
    // left to right DISPLAY1 is therefore number 1, the value expected below.
    UseMonitors(
        {TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080), TestMonitor("\\\\.\\DISPLAY2", -1920, 0, 1920, 1080)}, {});
    // Only the width exists beforehand, so one call shows both sides: a stored value survives
    // while the missing ones are filled in.
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", 800);
    CreateMissingConfigurationPreferences();
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 800); // kept
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Height", 0), 720);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", 0), 1);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriGraphicsQuality", 0), 1);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriSelectMonitor", -1), 1); // the primary sorts right of the other
}

TEST_F(ConfigurationDialogTest, OffersTheModesQualitiesAndMonitorsWithTheStoredChoicesSelected)
{
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080), TestMonitor("\\\\.\\DISPLAY2", 1920, 0, 1280, 1024),
                 TestMonitor("\\\\.\\DISPLAY3", 3200, 0, 1280, 1024)},
                {{800, 600, 60, 32}, {1280, 720, 60, 32}, {1280, 1024, 60, 32}, {768, 1024, 60, 32}});
    StartScreen();
    // No mode has this size. The expected entry 2, 1280 x 1024, is off by 10 and 24; entry 1, 1280
    // x 720, is off by 10 and 280.
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", 1270);
    PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", 1000);
    PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", 0);
    PlayerPrefsSetIntRegistry("KavriGraphicsQuality", 17);
    PlayerPrefsSetIntRegistry("KavriSelectMonitor", 9);
    const ConfigurationDialogData data = PrepareConfigurationDialog();
    const std::vector<KavriStr> resolutions = {"800 x 600", "1280 x 720", "1280 x 1024", "768 x 1024 (rotated)"};
    EXPECT_EQ(data.resolutionNames, resolutions);
    EXPECT_EQ(data.selectedResolution, 2);
    EXPECT_EQ(data.selectedQuality, 1); // out of range: the current level
    // With three monitors side by side only the outer two get a side; the single monitor further
    // down gets none.
    const std::vector<KavriStr> monitors = {"Display 1 (Left)", "Display 2", "Display 3 (Right)"};
    EXPECT_EQ(data.monitorNames, monitors);
    EXPECT_EQ(data.selectedMonitor, 2); // past the end: the last
    EXPECT_TRUE(data.windowed);
    EXPECT_FALSE(data.stereoShown);

    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080)}, {});
    // Both the setting and the stored choice are negative here, and the selection must still land
    // on 0, the one entry in the list.
    GetScreenSettings().monitorIndex = -5;
    PlayerPrefsSetIntRegistry("KavriSelectMonitor", -3);
    const ConfigurationDialogData single = PrepareConfigurationDialog();
    EXPECT_EQ(single.monitorNames, std::vector<KavriStr>{"Display 1"});
    EXPECT_EQ(single.selectedMonitor, 0);
}

TEST_F(ConfigurationDialogTest, PlayWritesTheChoicesAndAnEmptyListWritesNoResolution)
{
    ConfigurationDialogData data;
    data.resolutions = {{1024, 768, 60}, {1600, 900, 60}};
    data.selectedResolution = 1;
    data.qualityNames = {"Fast", "Good", "Beautiful"};
    data.selectedQuality = 2;
    data.windowed = true;
    data.selectedMonitor = 1;
    WriteConfigurationChoices(data);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", 0), 1600);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Resolution Height", 0), 900);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriGraphicsQuality", 0), 2);
    // Windowed is stored as its opposite, full screen 0. The fallback -1 proves that the 0 was
    // written and not merely missing.
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", -1), 0);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriSelectMonitor", -1), 1);

    ConfigurationDialogData empty;
    empty.selectedQuality = 5;
    // Without this the values written by the first half would still be there and the two checks
    // for absent keys would fail.
    PlayerPrefsDeleteAllRegistry();
    WriteConfigurationChoices(empty);
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("Screenmanager Resolution Width"));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriGraphicsQuality", 0), 1); // out of range: the current level
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("KavriSelectMonitor"));
}

namespace
{
// A 0 for a key means that the direction has no such key.
InputAxis KeyAxis(const char* name, int positive, int negative, int altPositive, int altNegative)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.MakeDigitalAxis(positive, negative, altPositive, altNegative);
    return axis;
}

InputAxis JoystickAxis(const char* name, int joystick, int index)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.MakeJoystickAxis(index);
    axis.joyNum = joystick;
    return axis;
}
} // namespace

TEST_F(ConfigurationDialogTest, InputPageListsEachDirectionOfKeyAndJoystickAxesWithTheirButtons)
{
    // Fire1 has no negative keys and so yields one row, Horizontal yields two, and the mouse axis
    // none. 323 is the code listed as "Left Mouse".
    std::vector<InputAxis> axes = {
        KeyAxis("Horizontal", StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a")),
        KeyAxis("Fire1", 323, 0, StringToKey("left ctrl"), 0), InputAxis(), JoystickAxis("Steer", 2, 3)};
    axes[1].descriptiveName = "Shoot";
    axes[2].m_Name = "Mouse X";
    axes[2].MakeMouseAxis(0); // mouse movement is not listed
    const std::vector<InputConfigurationRow> rows = ListInputConfigurationRows(axes);
    struct Expected
    {
        // The index into the axes, not the row number: the mouse axis at 2 is skipped, so the
        // fourth row refers to axis 3.
        size_t axis;
        bool negative;
        const char *control, *primary, *secondary;
    };
    const Expected expected[] = {{0, false, "Horizontal (+)", "right", "d"},
                                 {0, true, "Horizontal (-)", "left", "a"},
                                 {1, false, "Shoot", "Left Mouse", "left ctrl"},
                                 {3, false, "Steer", "Joystick 2 axis 3", ""}};
    // ASSERT rather than EXPECT, because the loop indexes the expected array by row and a surplus
    // row would read past its end.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].axis, expected[i].axis) << i;
        EXPECT_EQ(rows[i].negative, expected[i].negative) << i;
        const InputConfigurationCells cells = DescribeInputConfigurationRow(axes[rows[i].axis], rows[i].negative);
        EXPECT_EQ(cells.control, expected[i].control) << i;
        EXPECT_EQ(cells.primary, expected[i].primary) << i;
        EXPECT_EQ(cells.secondary, expected[i].secondary) << i;
    }
}

TEST_F(ConfigurationDialogTest, ChosenKeysAndJoystickAxesAreStoredAndAppliedAtTheNextStart)
{
    std::vector<InputAxis> axes = {KeyAxis("Horizontal", StringToKey("right"), StringToKey("left"), 0, 0),
                                   JoystickAxis("Steer", 1, 0), KeyAxis("Jump", StringToKey("space"), 0, 0, 0)};
    ChooseInputKey(axes[0], true, true, 325); // the negative direction's secondary cell
    EXPECT_EQ(axes[0].altNegativeButton, 325);
    // Choosing one cell stores the names of the axis's primary keys as well, so these are read
    // back too.
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Horizontal__Input Key Pos", ""), "right");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Horizontal__Input Key Neg", ""), "left");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Horizontal__Input Key Alt Pos", ""), "");
    // Stored by the input manager's key name, which reads back (the list's "Middle Mouse" would not).
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Horizontal__Input Key Alt Neg", ""), "mouse 2");
    ChooseInputJoystickAxis(axes[1], 4, 7);
    // The space at the end of the name is part of the preference's key; without it the lookup
    // would ask for another key.
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Steer__Input Joystick Number ", ""), "4");
    EXPECT_EQ(PlayerPrefsGetStringRegistry("Steer__Input Joystick Axis ", ""), "7");
    // Unusable stored values leave the axis as it is.
    PlayerPrefsSetStringRegistry("Jump__Input Key Pos", "no such key");
    // The two cells of Jump are judged separately: the unknown name leaves the space key in place
    // while "j" is still taken.
    PlayerPrefsSetStringRegistry("Jump__Input Key Alt Pos", "j");

    // The axes are built anew with their original keys, so the changed values checked below can
    // only come from the stored preferences. The names must match, since they begin the
    // preferences' keys.
    std::vector<InputAxis> fresh = {KeyAxis("Horizontal", StringToKey("right"), StringToKey("left"), 0, 0),
                                    JoystickAxis("Steer", 1, 0), KeyAxis("Jump", StringToKey("space"), 0, 0, 0)};
    ApplyInputRemapping(fresh);
    EXPECT_EQ(fresh[0].positiveButton, StringToKey("right"));
    EXPECT_EQ(fresh[0].negativeButton, StringToKey("left"));
    EXPECT_EQ(fresh[0].altPositiveButton, 0);
    EXPECT_EQ(fresh[0].altNegativeButton, StringToKey("mouse 2"));
    EXPECT_EQ(fresh[1].joyNum, 4);
    EXPECT_EQ(fresh[1].axis, 7);
    EXPECT_EQ(fresh[2].positiveButton, StringToKey("space"));
    EXPECT_EQ(fresh[2].altPositiveButton, StringToKey("j"));

    // "2x" is not read as 2, so the joystick stays 1, while -1 is taken as the axis. The two
    // values are applied independently.
    PlayerPrefsSetStringRegistry("Steer__Input Joystick Number ", "2x");
    PlayerPrefsSetStringRegistry("Steer__Input Joystick Axis ", "-1");
    std::vector<InputAxis> again = {JoystickAxis("Steer", 1, 0)};
    ApplyInputRemapping(again);
    EXPECT_EQ(again[0].joyNum, 1);
    EXPECT_EQ(again[0].axis, -1);
}
