/*
 * Asks for one key, button or joystick axis in a small window with its own message loop. Each pass
 * of PromptForInput feeds the waiting messages to the input devices, polls them into the input
 * manager, tests the readings with one of the two choice functions, then repaints and sleeps. The
 * devices are pointed at the prompt's window meanwhile and pointed back before that window is
 * destroyed. The choice functions touch no window, only the readings they are given.
 */
#include "Platform/Windows/Dialog/InputPrompt.h"
#include "Platform/Windows/Dialog/DialogFont.h"
#include "Platform/Windows/Dialog/DialogPlacement.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Paint.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"

#include <cmath>
#include <string>
#include <thread>

int FindHeldInputKey(const InputManager& input)
{
    for (int key = 0; key < 570; ++key)
    {
        // An any-joystick code does not tell which joystick was pressed, and being lower than the
        // codes from 350 on it would be found before them.
        if (key >= 330 && key < 350)
            continue;
        if (input.GetKey(key))
            return key;
    }
    return -1;
}

bool FindMovedJoystickAxis(const JoystickAxisTable& snapshot, const JoystickAxisTable& now, int& joystick, int& axis)
{
    // The bar rises with each find: movements of 0.25, 0.5 and 0.5 give the second axis, as 0.25
    // is below the start value and the last 0.5 is not greater than the one before.
    float furthest = 0.3f;
    bool found = false;
    for (size_t row = 1; row < now.size(); ++row)
        for (size_t index = 0; index < now[row].size(); ++index)
        {
            const float moved = std::fabs(now[row][index] - snapshot[row][index]);
            if (moved > furthest)
            {
                furthest = moved;
                joystick = static_cast<int>(row);
                axis = static_cast<int>(index);
                found = true;
            }
        }
    return found;
}

namespace
{
const char kPromptClass[] = "KavriInputPrompt";
constexpr int kPromptWidth = 320, kPromptHeight = 90;

JoystickAxisTable ReadJoystickAxes(const InputManager& input)
{
    JoystickAxisTable table{};
    for (size_t row = 0; row < table.size(); ++row)
        for (size_t index = 0; index < table[row].size(); ++index)
            table[row][index] = input.GetJoystickPosition(int(row), int(index));
    return table;
}

LRESULT PromptProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 0; // the prompt ends when input comes, not by its close box
    return DefWindowProc(window, message, wParam, lParam);
}

// The prompt's text, one line per "\r\n"-separated part, centred.
void PaintPrompt(HWND window, const std::string& text, const DialogFont& font)
{
    if (!BeginPaint(window))
        return;
    FillRect(window, 0, 0, kPromptWidth, kPromptHeight, 0xF0F0F0FF);
    std::vector<std::string> lines;
    // A text without a separator gives one line; a trailing separator gives an empty last line
    // that still takes up height.
    for (size_t start = 0;;)
    {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // Two lines of height 13 would start at (90 - 26) / 2 = 32.
    int y = (kPromptHeight - static_cast<int>(lines.size()) * font.LineHeight()) / 2;
    for (const std::string& line : lines)
    {
        const DialogTextImage image = font.Render(line.c_str(), 0x000000FF);
        DrawImage(window, (kPromptWidth - image.width) / 2, y, image.width, image.height, image.rgba.data());
        y += font.LineHeight();
    }
    EndPaint(window);
}
} // namespace

InputPromptResult PromptForInput(HWND root, const char* text, bool joystickAxis)
{
    InputPromptResult result;
    InputManager* input = GetInputManagerPtr();
    if (!IsWindowSystemAvailable() || input == nullptr)
        return result;
    WNDCLASS windowClass;
    windowClass.procedure = PromptProcedure;
    windowClass.className = kPromptClass;
    RegisterClass(windowClass); // a second registration fails harmlessly
    HWND prompt = CreateWindowEx(0, kPromptClass, "Input Configuration", WS_CAPTION, 0, 0, kPromptWidth, kPromptHeight,
                                 nullptr, nullptr);
    if (prompt == nullptr)
        return result;
    CenterWindowOnParent(prompt, root);
    ShowWindow(prompt, SW_SHOW);
    SetForegroundWindow(prompt);
    const DialogFont font(13);
    const std::string message = text;

    // The devices read the prompt's messages while it shows, then go back to their window.
    const HWND devicesWindow = InputDevicesWindow();
    // Without this test the call would create the devices instead of only moving them to another
    // window.
    if (InputDevicesExist())
        InitializeWindowsInput(prompt);
    input->ResetInput();
    // Turns polling on, without which InputDevicesPoll applies nothing, and drops key transitions
    // gathered before the prompt so that they are not read as the answer.
    InputDevicesActivate();
    JoystickAxisTable snapshot{};
    for (bool first = true;; first = false)
    {
        MSG msg;
        bool quit = false;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                // The quit message is put back, so this loop must stop at once or it would fetch
                // the same message again without end.
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the dialog's own loop
                quit = true;
                break;
            }
            bool handled = false;
            ProcessWindowsInputMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam, handled);
            // The root window takes no input while the prompt shows.
            if (msg.hwnd != root)
                DispatchMessage(msg);
        }
        if (quit)
            break;
        InputDevicesPoll(false);
        // Taken after the first poll, so that the axes hold current values; a control resting away
        // from zero then counts as unmoved.
        if (first)
            snapshot = ReadJoystickAxes(*input);
        if (!joystickAxis)
        {
            const int key = FindHeldInputKey(*input);
            if (key >= 0)
            {
                result = {true, key, 0, 0};
                break;
            }
        }
        else
        {
            if (FindMovedJoystickAxis(snapshot, ReadJoystickAxes(*input), result.joystick, result.axis))
            {
                result.chosen = true;
                break;
            }
            // Tested after the axes, so a movement seen in the same pass wins; leaving here keeps
            // chosen false.
            if (input->GetKey(27) || input->GetKey(323))
                break;
        }
        PaintPrompt(prompt, message, font);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Releases the chosen key and stops the devices before they return to their old window. The
    // prompt is destroyed last, when neither the devices nor the foreground depend on it.
    InputDevicesReset();
    if (InputDevicesExist())
        InitializeWindowsInput(devicesWindow);
    input->ResetInput();
    SetForegroundWindow(root);
    DestroyWindow(prompt);
    return result;
}
