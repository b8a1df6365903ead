// The configuration dialog's data: when it shows, the preferences created at first run, the
// resolutions, quality levels and monitors offered and selected, and what "Play!" writes.
#include <gtest/gtest.h>
#include "Platform/Windows/Startup/ConfigurationDialog.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"

namespace
{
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
    const Case cases[] = {{0, true, true, false}, {1, false, false, true}, {2, false, false, false},
                          {2, true, false, true}, {2, false, true, true},  {3, true, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShouldShowConfigurationDialog(c.setting, c.modifier, c.option), c.shown) << c.setting;
}

TEST_F(ConfigurationDialogTest, FirstRunPreferencesComeFromTheDefaults)
{
    UseMonitors(
        {TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080), TestMonitor("\\\\.\\DISPLAY2", -1920, 0, 1920, 1080)}, {});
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
    const std::vector<KavriStr> monitors = {"Display 1 (Left)", "Display 2", "Display 3 (Right)"};
    EXPECT_EQ(data.monitorNames, monitors);
    EXPECT_EQ(data.selectedMonitor, 2); // past the end: the last
    EXPECT_TRUE(data.windowed);
    EXPECT_FALSE(data.stereoShown);

    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080)}, {});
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
    EXPECT_EQ(PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", -1), 0);
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriSelectMonitor", -1), 1);

    ConfigurationDialogData empty;
    empty.selectedQuality = 5;
    PlayerPrefsDeleteAllRegistry();
    WriteConfigurationChoices(empty);
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("Screenmanager Resolution Width"));
    EXPECT_EQ(PlayerPrefsGetIntRegistry("KavriGraphicsQuality", 0), 1); // out of range: the current level
    EXPECT_FALSE(PlayerPrefsHasKeyRegistry("KavriSelectMonitor"));
}
