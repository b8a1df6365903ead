// The input manager's key sets, axis ramps, joystick dead zone and scaling, mouse axes, named
// queries and default axes, each shown against values worked out by hand.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Input/InputManager.h"

namespace
{
// Each test gets a new manager holding the default axes, and several tests pick axes by their
// index in that list: 0 is the keyboard "Horizontal", 8 the mouse wheel and 9 the joystick
// "Horizontal".
class InputManagerTest : public testing::Test
{
protected:
    InputManager m_Input{kMemBaseObject, kCreationDefault};

    // Holds the keys for one frame of dt seconds and answers "Horizontal".
    float Frame(std::initializer_list<const char*> held, float dt)
    {
        // Releases all four keys of the axis first, so a key missing from this frame's list does
        // not stay down from the frame before.
        for (const char* key : {"right", "left", "a", "d"})
            m_Input.SetKeyState(StringToKey(key), false);
        for (const char* key : held)
            m_Input.SetKeyState(StringToKey(key), true);
        // Axis values are computed from the keys set above, so this comes before InputEndFrame,
        // which closes the frame's key transitions. The axis value survives the end of the frame
        // and can be read afterwards.
        m_Input.ProcessInput(dt);
        m_Input.InputEndFrame();
        return m_Input.GetAxis("Horizontal");
    }
};

TEST_F(InputManagerTest, KeyAxisRampsWithSensitivityFallsWithGravityAndSnaps)
{
    struct Step
    {
        std::initializer_list<const char*> held;
        float expected;
        float raw;
    };
    // Each row starts from the value the row before left behind, so the order matters: the fourth
    // is 0.3 + 3 * 0.1 = 0.6. The last would reach -0.9 - 0.3 = -1.2 and is held at -1.
    const Step steps[] = {
        {{"right"}, 0.3f, 1.0f},         // sensitivity 3 for 0.1 s from rest
        {{}, 0.0f, 0.0f},                // gravity 3 for 0.1 s
        {{"right"}, 0.3f, 1.0f},         //
        {{"right"}, 0.6f, 1.0f},         //
        {{"right", "left"}, 0.6f, 0.0f}, // both: the value stays, raw 0
        {{"left"}, 0.0f, -1.0f},         // snap: the opposite key jumps to 0 in that frame
        {{"a"}, -0.3f, -1.0f},           // then ramps toward -1 (the alternative key)
        {{"a"}, -0.6f, -1.0f},
        {{"a"}, -0.9f, -1.0f},
        {{"a"}, -1.0f, -1.0f}, // and stops at -1
    };
    for (const Step& step : steps)
    {
        // The ramp adds up rounded floats, hence the tolerance; the raw value is exactly -1, 0 or
        // 1.
        EXPECT_NEAR(step.expected, Frame(step.held, 0.1f), 1e-5f);
        EXPECT_EQ(step.raw, m_Input.GetAxisRaw("Horizontal"));
    }
}

TEST_F(InputManagerTest, WithoutSnapTheOppositeKeyRampsThroughGravity)
{
    InputAxis& axis = m_Input.GetAxes()[0];
    axis.snap = false;
    // Differs from the sensitivity of 3, so the share of each can be told apart in the results
    // below.
    axis.gravity = 1.0f;
    EXPECT_NEAR(0.3f, Frame({"right"}, 0.1f), 1e-5f);
    // 0.3 - 3 x 0.05 = 0.15, still positive: gravity pulls it a further 1 x 0.05 toward -1.
    EXPECT_NEAR(0.1f, Frame({"left"}, 0.05f), 1e-5f);
    // 0.1 - 0.15 = -0.05: no longer positive, so gravity stays out.
    EXPECT_NEAR(-0.05f, Frame({"left"}, 0.05f), 1e-5f);
}

TEST_F(InputManagerTest, JoystickAxesHaveADeadZoneAndScale)
{
    // The dead zone is 0.19 and the rest is stretched to the full range: (0.595 - 0.19) / (1 -
    // 0.19) = 0.5. A reading of exactly 0.19 still gives 0, and results stop at -1 and 1.
    // Sensitivity comes before the dead zone: 0.2975 * 2 = 0.595, which again gives 0.5.
    struct Case
    {
        float reading;
        float sensitivity;
        float expected;
    };
    const Case cases[] = {{0.1f, 1.0f, 0.0f},   {0.595f, 1.0f, 0.5f}, {1.2f, 1.0f, 1.0f},    {-0.595f, 1.0f, -0.5f},
                          {-3.0f, 1.0f, -1.0f}, {0.19f, 1.0f, 0.0f},  {0.2975f, 2.0f, 0.5f}, {-0.1f, 1.0f, 0.0f}};
    InputAxis& axis = m_Input.GetAxes()[9]; // the joystick "Horizontal"
    ASSERT_EQ(kJoystickAxis, axis.type);
    for (const Case& entry : cases)
    {
        axis.sensitivity = entry.sensitivity;
        // The reading is set on joystick 2 although the axis has joystick number 0: it follows row
        // 0, which takes the strongest reading of any joystick.
        m_Input.SetJoystickPosition(2, 0, entry.reading);
        m_Input.ProcessInput(0.1f);
        EXPECT_NEAR(entry.expected, axis.m_Value, 1e-5f) << entry.reading;
        // The raw value is the reading itself, without sensitivity, dead zone or limit, so 1.2
        // stays 1.2.
        EXPECT_EQ(entry.reading, axis.m_RawValue);
    }
}

TEST_F(InputManagerTest, RowZeroHoldsTheStrongestJoystickAndTheTableIgnoresOutsiders)
{
    m_Input.SetJoystickPosition(1, 3, 0.5f);
    // Strength is the absolute value and the sign is kept: -0.7 beats 0.5, and joystick 5's equal
    // 0.7 comes too late to replace it.
    m_Input.SetJoystickPosition(4, 3, -0.7f);
    m_Input.SetJoystickPosition(5, 3, 0.7f);
    // Joystick 12 and, below, axis 20 lie just outside the table. Had joystick 12 been stored, its
    // 1.0 would have won row 0.
    m_Input.SetJoystickPosition(12, 3, 1.0f);
    m_Input.SetJoystickPosition(1, 20, 1.0f);
    // A time step of 0 is enough, as joystick values do not ramp over time.
    m_Input.ProcessInput(0.0f);
    EXPECT_EQ(-0.7f, m_Input.GetJoystickPosition(0, 3)) << "the first of equal strengths wins";
    EXPECT_EQ(0.0f, m_Input.GetJoystickPosition(12, 3));
    EXPECT_EQ(0.0f, m_Input.GetJoystickPosition(1, 20));
    // The default vertical joystick axis is inverted: pushing the stick's y down reads up.
    m_Input.SetJoystickPosition(1, 1, -1.0f);
    m_Input.ProcessInput(0.0f);
    EXPECT_EQ(1.0f, m_Input.GetAxis("Vertical"));
}

TEST_F(InputManagerTest, MouseAxesScaleMovementAndBothWheels)
{
    // A copy, not a reference, so the vertical wheel axis keeps its settings and the push_back
    // below cannot invalidate it.
    InputAxis horizontalWheel = m_Input.GetAxes()[8];
    // Axis 2 reads the scroll delta's y and axis 3 its x.
    horizontalWheel.axis = 3;
    horizontalWheel.m_Name = "Mouse HorizontalWheel";
    m_Input.GetAxes().push_back(horizontalWheel);
    m_Input.SetMouseDelta(Vector2f(10.0f, -4.0f));
    m_Input.SetMouseScrollDelta(Vector2f(2.0f, -1.0f));
    // Sensitivity is the one factor for mouse axes: 10 * 0.1 = 1.0 for "Mouse X". The frame time,
    // also 0.1, is not multiplied in, or the result would be 0.1.
    m_Input.ProcessInput(0.1f);
    EXPECT_FLOAT_EQ(1.0f, m_Input.GetAxis("Mouse X"));
    EXPECT_FLOAT_EQ(-0.4f, m_Input.GetAxis("Mouse Y"));
    EXPECT_FLOAT_EQ(-0.1f, m_Input.GetAxis("Mouse ScrollWheel"));
    EXPECT_FLOAT_EQ(0.2f, m_Input.GetAxis("Mouse HorizontalWheel"));
    EXPECT_FLOAT_EQ(0.2f, m_Input.GetAxisRaw("Mouse HorizontalWheel")) << "raw is the value for mouse axes";
    // Ending the frame clears the mouse movement, so the next frame reads 0 without a new
    // SetMouseDelta.
    m_Input.InputEndFrame();
    m_Input.ProcessInput(0.1f);
    EXPECT_EQ(0.0f, m_Input.GetAxis("Mouse X"));
}

TEST_F(InputManagerTest, KeyStatesRecordTransitionsOnceUntilTheFrameEnds)
{
    const int space = StringToKey("space");
    // The key is not down yet, so this release has nothing to end.
    m_Input.SetKeyState(space, false);
    EXPECT_FALSE(m_Input.GetKeyUp(space)) << "an up without a down records nothing";
    m_Input.SetKeyState(space, true);
    m_Input.SetKeyState(space, true);
    m_Input.SetKeyState(space, false);
    EXPECT_TRUE(m_Input.GetKey(space)) << "pressed and released between frames still reads held";
    EXPECT_TRUE(m_Input.GetKeyDown(space));
    EXPECT_TRUE(m_Input.GetKeyUp(space));
    // ProcessInput has not run in this test: button queries look at the key states of the named
    // axes, not at their ramped values.
    EXPECT_TRUE(m_Input.GetButton("Jump"));
    EXPECT_TRUE(m_Input.GetButtonDown("Jump"));
    // Space is the alternative key of the second "Submit" axis, so one key can answer for several
    // names.
    EXPECT_TRUE(m_Input.GetButtonUp("Submit"));
    EXPECT_TRUE(m_Input.GetAnyKey());
    EXPECT_TRUE(m_Input.GetAnyKeyThisFrame());
    // The release that came within the frame takes effect now, and the key stops reading as held.
    m_Input.InputEndFrame();
    EXPECT_FALSE(m_Input.GetKey(space));
    EXPECT_FALSE(m_Input.GetAnyKey());
    // Codes outside the table read as not held; kKeyCodeCount is one past the last valid code.
    EXPECT_FALSE(m_Input.GetKey(-1));
    EXPECT_FALSE(m_Input.GetKey(kKeyCodeCount));
}

TEST_F(InputManagerTest, NamedQueriesTakeTheStrongestAxisAndUnknownNamesReadZero)
{
    // Values are written directly and ProcessInput is not called, so the test covers just the
    // choice between the two axes named "Horizontal". The larger absolute value wins and keeps its
    // sign.
    m_Input.GetAxes()[0].m_Value = 0.5f;
    m_Input.GetAxes()[9].m_Value = -0.8f;
    EXPECT_EQ(-0.8f, m_Input.GetAxis("Horizontal"));
    m_Input.GetAxes()[9].m_Value = -0.5f;
    EXPECT_EQ(0.5f, m_Input.GetAxis("Horizontal")) << "the first wins a tie";
    EXPECT_EQ(0.0f, m_Input.GetAxis("horizontal"));
    EXPECT_FALSE(m_Input.GetButton("No Such Axis"));
    EXPECT_FALSE(m_Input.HasAxis("No Such Axis"));
}

TEST_F(InputManagerTest, FindKeyDownSkipsTheAnyJoystickCodes)
{
    int key = -1;
    EXPECT_FALSE(m_Input.FindKeyDownThisFrame(key));
    // Code 333, below the 353 of joystick 1's own button 3. A search in ascending order that did
    // not skip the any-joystick codes would find this one first.
    m_Input.SetKeyState(StringToKey("joystick button 3"), true);
    m_Input.SetKeyState(StringToKey("joystick 1 button 3"), true);
    ASSERT_TRUE(m_Input.FindKeyDownThisFrame(key));
    EXPECT_EQ(StringToKey("joystick 1 button 3"), key);
}

TEST_F(InputManagerTest, DefaultAxesAreTheEighteenOfTheTable)
{
    struct Row
    {
        const char* name;
        // Compared with the axis type: 0 for key axes, 1 for mouse axes, 2 for joystick axes.
        int kind;
        // An empty key name becomes code 0, meaning that no key is assigned.
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    };
    // The order is checked too, since the same name occurs more than once and a tie goes to the
    // first. With sensitivity 1000 a key axis reaches 1 in any frame of a millisecond or more, so
    // these act as plain buttons.
    const Row rows[] = {{"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
                        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
                        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
                        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
                        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
                        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
                        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
                        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
                        {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0}};
    const std::vector<InputAxis>& axes = m_Input.GetAxes();
    // Must hold before the loop, which indexes rows by the position in axes.
    ASSERT_EQ(std::size(rows), axes.size());
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = axes[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(row.name, axis.m_Name.c_str());
        EXPECT_EQ(row.kind, axis.type);
        EXPECT_EQ(StringToKey(row.positive), axis.positiveButton);
        EXPECT_EQ(StringToKey(row.negative), axis.negativeButton);
        EXPECT_EQ(StringToKey(row.altPositive), axis.altPositiveButton);
        EXPECT_EQ(StringToKey(row.altNegative), axis.altNegativeButton);
        EXPECT_EQ(row.gravity, axis.gravity);
        EXPECT_EQ(row.dead, axis.dead);
        EXPECT_EQ(row.sensitivity, axis.sensitivity);
        EXPECT_EQ(row.snap, axis.snap);
        EXPECT_EQ(row.invert, axis.invert);
        EXPECT_EQ(row.axis, axis.axis);
        EXPECT_EQ(0, axis.joyNum);
    }
}

// The negative side uses its own text if it has one, otherwise the positive side's name with "
// (-)". The positive side gets " (+)" when a negative key is set but has no text of its own, as in
// "Right (+)"; with "Left" given, it stays plain "Right".
TEST(InputAxis, DescriptiveNamesFallBackToTheAxisName)
{
    struct Case
    {
        const char* name;
        const char* positive;
        const char* negative;
        bool hasNegativeKey;
        const char* shownPositive;
        const char* shownNegative;
    };
    const Case cases[] = {{"Move", "", "", true, "Move (+)", "Move (-)"},
                          {"Jump", "", "", false, "Jump", "Jump (-)"},
                          {"Move", "Right", "", true, "Right (+)", "Right (-)"},
                          {"Move", "Right", "Left", true, "Right", "Left"},
                          {"Move", "Right", "", false, "Right", "Right (-)"}};
    for (const Case& entry : cases)
    {
        InputAxis axis;
        axis.m_Name = entry.name;
        axis.descriptiveName = entry.positive;
        axis.descriptiveNegativeName = entry.negative;
        // Which key is used does not matter, just that the code is not 0.
        axis.negativeButton = entry.hasNegativeKey ? StringToKey("left") : 0;
        // The argument selects the side: false for positive, true for negative.
        EXPECT_STREQ(entry.shownPositive, axis.GetDescriptiveName(false).c_str());
        EXPECT_STREQ(entry.shownNegative, axis.GetDescriptiveName(true).c_str());
    }
}
} // namespace
