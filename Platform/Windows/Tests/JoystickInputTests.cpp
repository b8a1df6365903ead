// Joysticks through the window system: an SDL virtual joystick on a virtual X server is
// connected, moved, its hat turned and its buttons pressed, and the input manager's joystick
// table, button keys and "Horizontal" axis follow; unplugging and plugging it back logs and keeps
// its number. The hat-direction table is checked on its own. Skipped, saying why, without Xvfb.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <memory>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/SdlWindowSystem.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Platform/Windows/Input/JoystickDevices.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualXServer.h"

namespace
{
TEST(JoystickHats, EachPositionPointsItsWay)
{
    const float d = 0.70710677f;
    const struct
    {
        int position;
        float x, y;
    } cases[] = {{0, 0, 1},   {1, d, d},  {2, 1, 0},  {3, d, -d}, {4, 0, -1},
                 {5, -d, -d}, {6, -1, 0}, {7, -d, d}, {-1, 0, 0}, {8, 0, 0}};
    for (const auto& entry : cases)
    {
        float x = 9, y = 9;
        HatDirection(entry.position, x, y);
        EXPECT_EQ(entry.x, x) << entry.position;
        EXPECT_EQ(entry.y, y) << entry.position;
    }
}

// The SDL functions a test needs to make and drive a virtual joystick (the back-end has the
// library open already).
struct VirtualJoystickFunctions
{
    decltype(&SDL_JoystickAttachVirtual) attach = nullptr;
    decltype(&SDL_JoystickDetachVirtual) detach = nullptr;
    decltype(&SDL_JoystickOpen) open = nullptr;
    decltype(&SDL_JoystickClose) close = nullptr;
    decltype(&SDL_JoystickSetVirtualAxis) setAxis = nullptr;
    decltype(&SDL_JoystickSetVirtualButton) setButton = nullptr;
    decltype(&SDL_JoystickSetVirtualHat) setHat = nullptr;
    void* library = nullptr;

    bool Load()
    {
        library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        attach = reinterpret_cast<decltype(attach)>(dlsym(library, "SDL_JoystickAttachVirtual"));
        detach = reinterpret_cast<decltype(detach)>(dlsym(library, "SDL_JoystickDetachVirtual"));
        open = reinterpret_cast<decltype(open)>(dlsym(library, "SDL_JoystickOpen"));
        close = reinterpret_cast<decltype(close)>(dlsym(library, "SDL_JoystickClose"));
        setAxis = reinterpret_cast<decltype(setAxis)>(dlsym(library, "SDL_JoystickSetVirtualAxis"));
        setButton = reinterpret_cast<decltype(setButton)>(dlsym(library, "SDL_JoystickSetVirtualButton"));
        setHat = reinterpret_cast<decltype(setHat)>(dlsym(library, "SDL_JoystickSetVirtualHat"));
        return attach && detach && open && close && setAxis && setButton && setHat;
    }
    ~VirtualJoystickFunctions()
    {
        if (library != nullptr)
            dlclose(library);
    }
};

// The console's plain lines while it exists.
class ConsoleLines
{
public:
    ConsoleLines() { SetConsoleCapture(&Append, &m_Text); }
    ~ConsoleLines() { SetConsoleCapture(nullptr, nullptr); }
    const std::string& Text() const { return m_Text; }

private:
    static void Append(LogType, const char* text, void* lines) { *static_cast<std::string*>(lines) += text; }
    std::string m_Text;
};

class VirtualJoystickTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualXServer::Available())
            GTEST_SKIP() << "Xvfb, xwininfo or xdotool is not installed (Debian xvfb, x11-utils, xdotool)";
        m_Server = std::make_unique<VirtualXServer>(640, 480);
        ASSERT_TRUE(m_Server->Started());
        setenv("DISPLAY", m_Server->Display().c_str(), 1);
        ASSERT_TRUE(InstallSdlWindowSystem()) << "SDL could not open the virtual display";
        ASSERT_TRUE(m_Sdl.Load()) << "SDL2 lacks the virtual joysticks";
    }
    void TearDown() override
    {
        UninstallSdlWindowSystem();
        unsetenv("DISPLAY");
        m_Server.reset();
    }

    // One idle turn: the window system's events become current, then the devices are read and
    // applied, and the frame ends.
    void Turn()
    {
        MSG message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        m_Devices.Update();
        m_Devices.Apply(m_Input);
        m_Devices.ClearTransitions();
        m_Input.ProcessInput(0.1f);
    }
    int Attach()
    {
        const int index = m_Sdl.attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 8, 1);
        Turn();
        return index;
    }

    std::unique_ptr<VirtualXServer> m_Server;
    VirtualJoystickFunctions m_Sdl;
    JoystickDevices m_Devices;
    InputManager m_Input{kMemBaseObject, kCreationDefault};
};

TEST_F(VirtualJoystickTest, AxesHatAndButtonsReachTheInputManager)
{
    KavriTestSupport::LogCapture log;
    ConsoleLines console;
    const int index = Attach();
    ASSERT_GE(index, 0);
    SDL_Joystick* joystick = m_Sdl.open(index);
    ASSERT_NE(nullptr, joystick);
    EXPECT_NE(std::string::npos, console.Text().find("Joystick connected (\"Virtual Joystick\").\n")) << console.Text();
    ASSERT_EQ(1u, m_Devices.GetNames().size());
    EXPECT_EQ("Virtual Joystick", m_Devices.GetNames()[0]);

    m_Sdl.setAxis(joystick, 0, 32767);  // x fully right
    m_Sdl.setAxis(joystick, 1, -32768); // y fully up
    m_Sdl.setHat(joystick, 0, SDL_HAT_RIGHT);
    m_Sdl.setButton(joystick, 3, 1);
    Turn();
    EXPECT_EQ(1.0f, m_Input.GetJoystickPosition(1, 0));
    EXPECT_EQ(-1.0f, m_Input.GetJoystickPosition(1, 1));
    EXPECT_EQ(1.0f, m_Input.GetJoystickPosition(1, 4)) << "the hat's x follows the four axes";
    EXPECT_EQ(0.0f, m_Input.GetJoystickPosition(1, 5));
    EXPECT_EQ(1.0f, m_Input.GetAxis("Horizontal"));
    EXPECT_EQ(1.0f, m_Input.GetAxis("Vertical")) << "the default vertical axis is inverted: up reads +1";
    EXPECT_TRUE(m_Input.GetKeyDown(StringToKey("joystick button 3")));
    EXPECT_TRUE(m_Input.GetKeyDown(StringToKey("joystick 1 button 3")));
    EXPECT_TRUE(m_Input.GetButton("Jump"));

    m_Input.InputEndFrame();
    m_Sdl.setButton(joystick, 3, 0);
    m_Sdl.setAxis(joystick, 0, 3000); // inside the dead zone
    Turn();
    EXPECT_TRUE(m_Input.GetKeyUp(StringToKey("joystick 1 button 3")));
    EXPECT_EQ(0.0f, m_Input.GetAxis("Horizontal"));
    m_Sdl.close(joystick);

    m_Sdl.detach(index);
    Turn();
    EXPECT_TRUE(log.Contains("Joystick disconnected (\"Virtual Joystick\").")) << log.GetText();
    EXPECT_TRUE(m_Devices.GetNames().empty());

    // Plugged back in, the pad keeps its number.
    const int again = Attach();
    ASSERT_GE(again, 0);
    EXPECT_NE(std::string::npos, console.Text().find("Joystick reconnected (\"Virtual Joystick\").\n"))
        << console.Text();
    joystick = m_Sdl.open(again);
    m_Sdl.setAxis(joystick, 0, -32768);
    Turn();
    EXPECT_EQ(-1.0f, m_Input.GetJoystickPosition(1, 0));
    EXPECT_EQ(0.0f, m_Input.GetJoystickPosition(2, 0));
    m_Sdl.close(joystick);
    m_Sdl.detach(again);
}
} // namespace
