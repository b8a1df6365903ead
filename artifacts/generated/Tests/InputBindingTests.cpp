// The Input class on the real runtime: keys, buttons and axes as scripts read them, and the
// exception texts of bad arguments.
#include <gtest/gtest.h>
#include <string>
#include "Tests/Support/ConsoleCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
// The joined name is a temporary that lives until RunManaged returns, so the pointer from c_str()
// stays valid for the whole call.
std::string RunInputTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.InputTests::") + method).c_str());
}

TEST(InputBindings, KeysReadByCodeAndNameForOneFrame)
{
    EXPECT_EQ("True True True True True False False", RunInputTest("KeysByCodeAndName"));
    // Depends on the run before it: the input manager keeps its state between runs, and the frame
    // ended in between, so the two lines cannot be swapped or split into separate tests.
    EXPECT_EQ("False False", RunInputTest("KeysNextFrame")) << "the runner ended the frame";
    EXPECT_EQ("True True True True False", RunInputTest("MouseButtons"));
    EXPECT_EQ("True", RunInputTest("MouseReleased"));
}

TEST(InputBindings, BadArgumentsRaiseArgumentExceptions)
{
    // Each outcome is the exception's type name, a colon and its message. Codes and button indices
    // are tried on both sides of their range, and the key name Space, with its capital, is refused
    // and quoted back as given.
    const struct
    {
        const char* method;
        const char* outcome;
    } cases[] = {
        {"UnknownKeyCodeHigh", "System.ArgumentException: Invalid KeyCode enum."},
        {"UnknownKeyCodeNegative", "System.ArgumentException: Invalid KeyCode enum."},
        {"UnknownKeyName", "System.ArgumentException: Input Key named: Space is unknown"},
        {"MouseButtonSeven", "System.ArgumentException: Invalid mouse button index."},
        {"MouseButtonNegative", "System.ArgumentException: Invalid mouse button index."},
        {"TouchOutOfRange", "System.ArgumentException: Index out of bounds."},
        {"AccelerationEventOutOfRange", "System.ArgumentException: Index out of bounds."},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.outcome, RunInputTest(entry.method)) << entry.method;
}

TEST(InputBindings, AxesTakeTheStrongestAndUnknownNamesReadIdle)
{
    // Unlike the unknown key name above, which raises, an unknown name here reads as idle.
    EXPECT_EQ("0.30 1 -1.00 0 False", RunInputTest("Axes"));
}

TEST(InputBindings, MouseTextAndDevices)
{
    // The last field holds a backslash and an n, two characters and not a line break, so the typed
    // newline comes back escaped; the é shows that text beyond ASCII survives the trip.
    EXPECT_EQ("12.5 30 0 -1 2 hé\\n", RunInputTest("Mouse"));
    EXPECT_EQ("0 0 False 0 True", RunInputTest("NoDevices"));
    EXPECT_EQ("On 3 4 False 0 Unknown False False", RunInputTest("InputMethodAndSensors"));
}

// The desktop has no gyroscope, compass or location service: fixed neutral readings, returned by
// value (vectors, the attitude and the location record), and switches that change nothing.
TEST(InputBindings, SensorsReadNeutralValues)
{
    // The attitude 0,0,0,1 is the identity rotation, so its w must be 1 where the vectors are all
    // zero.
    EXPECT_EQ("0,0,0 0,0,0 0,0,0 0,0,0 0,0,0,1 False 0 True", RunInputTest("GyroscopeReadings"));
    EXPECT_EQ("0 0 0 0,0,0 0 False True", RunInputTest("CompassReadings"));

    // Has to exist before the run below, or the notes would be printed uncounted.
    ConsoleCapture console;
    EXPECT_EQ("True Stopped Stopped 0,0,0,0,0,0 True", RunInputTest("LocationReadings"));
    EXPECT_EQ(2, console.Count("Location service updates are not enabled. Check LocationService.status before "
                               "querying last location.\n"))
        << "every read of the last location notes that the service is not running";
}
} // namespace
