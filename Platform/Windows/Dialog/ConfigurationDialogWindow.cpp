/*
 * Builds the dialog window, then pumps messages until an action sets a non-zero result. Clicks
 * reach DialogProcedure first, which offers them to the tab control, then to the child window
 * under the point, and handles them itself only when neither takes them; a click on a page comes
 * back through PageProcedure in dialog coordinates. Both routes end in Act, which carries out the
 * action that the controls code answered. The window's user data points at one DialogWindow on the
 * stack of RunConfigurationDialog, so it must be set before the pages are made and cleared before
 * that function returns. Handlers only mark the dialog dirty; the loop does the painting.
 */
#include "Platform/Windows/Dialog/ConfigurationDialogWindow.h"
#include "Platform/Windows/Dialog/ConfigurationDialogPages.h"
#include "Platform/Windows/Dialog/DialogFont.h"
#include "Platform/Windows/Dialog/DialogPlacement.h"
#include "Platform/Windows/Dialog/InputPrompt.h"
#include "External/Win32/Display.h"
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Paint.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace L = ConfigurationDialogLayout;

namespace
{
const char kDialogClass[] = "KavriConfigurationDialog";
// Colours are 0xRRGGBBAA, so 0x0078D7FF is red 0x00, green 0x78, blue 0xD7 and fully opaque.
const uint32_t kBackground = 0xF0F0F0FF, kFace = 0xE1E1E1FF, kEdge = 0xADADADFF, kText = 0x000000FF,
               kGreyText = 0xA0A0A0FF, kWhite = 0xFFFFFFFF, kHighlight = 0x0078D7FF;

// The banner as the picture control shows it (PlaceBanner).
struct Banner
{
    // Where the picture goes in the dialog's client area; its size is also the size of rgba, which
    // has four bytes a pixel and no padding between rows.
    DialogRect place;
    std::vector<uint8_t> rgba;
};

// Answers an empty banner when there is no path or the file does not load, and the dialog goes on
// without a picture.
Banner LoadBanner(const char* path)
{
    Banner banner;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (path == nullptr || !LoadBitmapFile(path, pixels, width, height))
        return banner;
    banner.place = PlaceBanner(width, height);
    // PlaceBanner may give a smaller size than the file's, so the pixels are cropped, not scaled:
    // the top-left part is kept. Source rows are width * 4 bytes apart and the copied ones
    // place.width * 4. The placed size must not exceed the picture's, or the copy would read past
    // the end of pixels.
    banner.rgba.resize(size_t(banner.place.width) * size_t(banner.place.height) * 4);
    for (int row = 0; row < banner.place.height; ++row)
        std::copy_n(pixels.begin() + ptrdiff_t(row) * width * 4, size_t(banner.place.width) * 4,
                    banner.rgba.begin() + ptrdiff_t(row) * banner.place.width * 4);
    return banner;
}

// What the window procedures need, reached through the window's user data. It lives on the stack
// of RunConfigurationDialog and does not own the state, which is the caller's.
struct DialogWindow
{
    ConfigurationDialogState* state = nullptr;
    TabPages pages;
    Banner banner;
    DialogFont font{13};
    // Zero means still running, which works because IDOK and IDCANCEL are both non-zero.
    int result = 0; // IDOK or IDCANCEL once ended
    // Starts true so that the first round of the loop paints.
    bool dirty = true;
};

void Text(HWND window, const DialogFont& font, const std::string& text, int x, int y, uint32_t colour)
{
    const DialogTextImage image = font.Render(text.c_str(), colour);
    DrawImage(window, x, y, image.width, image.height, image.rgba.data());
}

// Text centred vertically in a line of the given height.
void TextInLine(HWND window, const DialogFont& font, const std::string& text, int x, int y, int lineHeight,
                uint32_t colour)
{
    // A font line of 16 in a line height of 20 starts 2 pixels below y.
    Text(window, font, text, x, y + (lineHeight - font.LineHeight()) / 2, colour);
}

void Button(HWND window, const DialogFont& font, const DialogRect& r, const char* label, bool isDefault)
{
    FillRect(window, r.x, r.y, r.width, r.height, kFace);
    FrameRect(window, r.x, r.y, r.width, r.height, isDefault ? kHighlight : kEdge);
    // A second frame one pixel further in gives the default button a border two pixels thick.
    if (isDefault)
        FrameRect(window, r.x + 1, r.y + 1, r.width - 2, r.height - 2, kHighlight);
    TextInLine(window, font, label, r.x + (r.width - font.Measure(label)) / 2, r.y, r.height, kText);
}

// Draws a label and a one-line chooser with an arrow at each end. Disabling it only greys the look
// here; whether clicks count is decided in the controls code.
void Choice(HWND window, const DialogFont& font, const char* label, int y, const std::vector<KavriStr>& names,
            int selected, bool enabled)
{
    const uint32_t text = enabled ? kText : kGreyText;
    TextInLine(window, font, label, L::kLabelX, y, L::kLineHeight, text);
    FillRect(window, L::kControlX, y, L::kControlWidth, L::kLineHeight, enabled ? kWhite : kBackground);
    FrameRect(window, L::kControlX, y, L::kControlWidth, L::kLineHeight, kEdge);
    for (const DialogRect& arrow : {L::PreviousArrow(y), L::NextArrow(y)})
    {
        FillRect(window, arrow.x, arrow.y, arrow.width, arrow.height, kFace);
        FrameRect(window, arrow.x, arrow.y, arrow.width, arrow.height, kEdge);
    }
    // The arrow rectangles come from the same layout functions for the box and its sign, so the
    // two move together when the layout changes.
    TextInLine(window, font, "<", L::PreviousArrow(y).x + 8, y, L::kLineHeight, text);
    TextInLine(window, font, ">", L::NextArrow(y).x + 8, y, L::kLineHeight, text);
    // An index outside the list, such as -1 or one in an empty list, leaves the field blank
    // instead of reading past the names.
    if (selected >= 0 && selected < static_cast<int>(names.size()))
        TextInLine(window, font, names[size_t(selected)].c_str(), L::kControlX + L::kArrowWidth + 8, y, L::kLineHeight,
                   text);
}

void CheckBox(HWND window, const DialogFont& font, const char* label, int y, bool checked)
{
    const DialogRect box = L::CheckBox(y);
    FillRect(window, box.x, box.y, box.width, box.height, kWhite);
    FrameRect(window, box.x, box.y, box.width, box.height, kText);
    // The mark is a filled square inset by 4 pixels on each side, so a box 16 wide would get a
    // mark 8 wide.
    if (checked)
        FillRect(window, box.x + 4, box.y + 4, box.width - 8, box.height - 8, kText);
    TextInLine(window, font, label, box.x + box.width + 8, y, L::kLineHeight, kText);
}

void PaintGraphicsPage(HWND window, const DialogFont& font, const ConfigurationDialogData& data)
{
    Choice(window, font, "Screen resolution", L::kResolutionY, data.resolutionNames, data.selectedResolution, true);
    CheckBox(window, font, "Windowed", L::kWindowedY, data.windowed);
    Choice(window, font, "Graphics quality", L::kQualityY, data.qualityNames, data.selectedQuality, true);
    Choice(window, font, "Select monitor", L::kMonitorY, data.monitorNames, data.selectedMonitor,
           data.monitorChoiceEnabled);
    // When stereo is not shown its row is simply left blank; the other rows have fixed positions
    // and do not move up.
    if (data.stereoShown)
        CheckBox(window, font, "Stereo 3D", L::kStereoY, data.stereoChecked);
}

void PaintInputPage(HWND window, const DialogFont& font, const ConfigurationDialogState& state)
{
    const DialogRect& list = L::kList;
    FillRect(window, list.x, list.y, list.width, list.height, kWhite);
    FrameRect(window, list.x, list.y, list.width, list.height, kEdge);
    const char* const headers[3] = {"Control", "Primary", "Secondary"};
    for (int column = 0; column < 3; ++column)
    {
        const int x = list.x + column * L::ColumnWidth();
        FrameRect(window, x, list.y, L::ColumnWidth(), L::kListRowHeight, kEdge);
        TextInLine(window, font, headers[column], x + 4, list.y, L::kListRowHeight, kText);
    }
    // The header takes the first line of the list, so data row i is drawn at line i + 1. With
    // firstVisibleRow 3, the first line under the header shows cells[3].
    for (int i = 0; i < VisibleInputRows(); ++i)
    {
        // The conversion to size_t turns a negative row into a huge number, so the one comparison
        // below stops at both ends of the range.
        const size_t row = size_t(state.firstVisibleRow + i);
        if (row >= state.cells.size())
            break;
        const int y = list.y + (i + 1) * L::kListRowHeight;
        const InputConfigurationCells& cells = state.cells[row];
        const KavriStr* texts[3] = {&cells.control, &cells.primary, &cells.secondary};
        for (int column = 0; column < 3; ++column)
            TextInLine(window, font, texts[column]->c_str(), list.x + column * L::ColumnWidth() + 4, y,
                       L::kListRowHeight, kText);
    }
    Text(window, font, "Double-click an entry to change it", L::kList.x, L::kHintY, kText);
}

void Paint(HWND window, DialogWindow& dialog)
{
    // Nothing is drawn when painting cannot begin. The loop's timed repaint tries again about 250
    // milliseconds later.
    if (!BeginPaint(window))
        return;
    const ConfigurationDialogState& state = *dialog.state;
    const DialogFont& font = dialog.font;
    // Later calls draw over earlier ones, so the order matters: background, banner, page, tabs,
    // then the page's controls.
    FillRect(window, 0, 0, L::kWidth, L::kHeight, kBackground);
    const Banner& banner = dialog.banner;
    DrawImage(window, banner.place.x, banner.place.y, banner.place.width, banner.place.height, banner.rgba.data());
    const bool graphics = state.page == ConfigurationPage::kGraphics;
    FillRect(window, L::kPage.x, L::kPage.y, L::kPage.width, L::kPage.height, kWhite);
    FrameRect(window, L::kPage.x, L::kPage.y, L::kPage.width, L::kPage.height, kEdge);
    for (int index = 0; index < dialog.pages.pageCount; ++index)
    {
        const DialogRect tab = ConfigurationDialogTabRect(dialog.pages, index);
        const char* label = dialog.pages.titles[index];
        const bool selected = index == dialog.pages.currentIndex;
        // The selected tab is filled one pixel lower than the others, and its frame is then drawn
        // at the normal height.
        FillRect(window, tab.x, tab.y, tab.width, tab.height + (selected ? 1 : 0), selected ? kWhite : kFace);
        FrameRect(window, tab.x, tab.y, tab.width, tab.height, kEdge);
        // Wipes out the selected tab's bottom edge and the pixel row beneath it, so the tab looks
        // open towards the page. Starting at x + 1 with width - 2 keeps the side edges.
        if (selected)
            FillRect(window, tab.x + 1, tab.y + tab.height - 1, tab.width - 2, 2, kWhite);
        TextInLine(window, font, label, tab.x + (tab.width - font.Measure(label)) / 2, tab.y, tab.height, kText);
    }
    // state.page picks the controls, while the highlighted tab comes from pages.currentIndex.
    // NotifyConfigurationDialogPages keeps the two in step.
    if (graphics)
        PaintGraphicsPage(window, font, state.data);
    else
        PaintInputPage(window, font, state);
    Button(window, font, L::kPlay, "Play!", true);
    Button(window, font, L::kQuit, "Quit", false);
    EndPaint(window);
}

// Asks for the row's new key or joystick axis and takes it (the axis's stored choices too).
void EditInputEntry(HWND window, ConfigurationDialogState& state, int row, bool secondary)
{
    // The row is checked against state.rows and its axis against the manager's list, since the row
    // only stores an index into that list.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || row < 0 || row >= static_cast<int>(state.rows.size()))
        return;
    const InputConfigurationRow& entry = state.rows[size_t(row)];
    if (entry.axis >= input->GetAxes().size())
        return;
    InputAxis& axis = input->GetAxes()[entry.axis];
    const bool joystick = axis.type == kJoystickAxis;
    if (joystick && secondary) // a joystick row has only its "Primary" cell
        return;
    // The name depends on the row's direction: entry.negative picks which side of the axis is
    // described, and the same flag later picks which key is replaced.
    const KavriStr name = axis.GetDescriptiveName(entry.negative);
    const std::string prompt = joystick
                                   ? "Move the joystick axis for:\r\n" + std::string(name.c_str()) + " or press escape"
                                   : "Press a button or key for:\r\n" + std::string(name.c_str());
    // Holds up the dialog's loop until the prompt is answered. When nothing was chosen, the axis
    // and the row's text stay as they were.
    const InputPromptResult chosen = PromptForInput(window, prompt.c_str(), joystick);
    if (!chosen.chosen)
        return;
    if (joystick)
        ChooseInputJoystickAxis(axis, chosen.joystick, chosen.axis);
    else
        ChooseInputKey(axis, entry.negative, secondary, chosen.keyCode);
    // The painted text comes from state.cells, not from the axis, so the row must be described
    // anew or the list would go on showing the old key. cells and rows share the same index.
    state.cells[size_t(row)] = DescribeInputConfigurationRow(axis, entry.negative);
}

// Play and Quit only record the result here. The loop sees it after the current message and takes
// the window down itself, so the window still exists while its procedure is running.
void Act(HWND window, DialogWindow& dialog, const ConfigurationDialogAction& action)
{
    switch (action.kind)
    {
        case ConfigurationDialogAction::kPlay: dialog.result = IDOK; break;
        case ConfigurationDialogAction::kQuit: dialog.result = IDCANCEL; break;
        case ConfigurationDialogAction::kEditInput:
            EditInputEntry(window, *dialog.state, action.row, action.secondary);
            break;
        case ConfigurationDialogAction::kNone: break;
    }
    dialog.dirty = true;
}

// Null until RunConfigurationDialog stores the pointer and again once it clears it, so messages
// sent while the window is being made or destroyed find no dialog.
DialogWindow* DialogOf(HWND window) { return reinterpret_cast<DialogWindow*>(GetWindowLongPtr(window, GWLP_USERDATA)); }

bool IsClick(UINT message) { return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK; }

// The halves are signed: 0xFFFF means -1, not 65535, for a point left of or above the client area.
POINT PointOf(LPARAM lParam) { return {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))}; }

// Both pages use the dialog's own handling: a click on a page acts at that point of the dialog.
INT_PTR PageProcedure(TabPages*, HWND page, UINT message, WPARAM, LPARAM lParam)
{
    // The page's own window carries no DialogWindow, so it is looked up on the parent.
    const HWND window = GetParent(page);
    DialogWindow* dialog = DialogOf(window);
    if (dialog == nullptr || !IsClick(message))
        return 0;
    POINT at = PointOf(lParam);
    // Goes through screen coordinates to move the point from the page to the dialog. For a page at
    // (10, 40), a click at (5, 5) becomes (15, 45), which is what the layout's rectangles are
    // measured in.
    ClientToScreen(page, at);
    ScreenToClient(window, at);
    Act(window, *dialog, ClickConfigurationDialog(*dialog->state, at.x, at.y, message == WM_LBUTTONDBLCLK));
    // Tells the sender that the click was handled; other messages are answered with 0 above.
    return 1;
}

// A click on the tab strip goes to the tab control, one on the shown page to the page.
bool ClickChild(HWND window, UINT message, WPARAM wParam, POINT at)
{
    // Asked first, because the tab control needs the click itself to switch pages. Its WM_NOTIFY
    // can arrive at DialogProcedure before this call returns.
    if (ClickConfigurationDialogTabs(window, at.x, at.y))
        return true;
    // Answers the dialog itself when the point is in its client area but on no child. Sending the
    // message on then would bring it straight back here without end.
    const HWND child = ChildWindowFromPoint(window, at);
    if (child == nullptr || child == window)
        return false;
    ClientToScreen(window, at);
    ScreenToClient(child, at);
    // The casts keep the low 16 bits of each coordinate, and PointOf gives them their sign back on
    // the other side.
    SendMessage(child, message, wParam, MAKELPARAM(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)));
    return true;
}

LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogWindow* dialog = DialogOf(window);
    if (dialog == nullptr)
        return DefWindowProc(window, message, wParam, lParam);
    // Only meaningful for the mouse button messages; for the others lParam holds something else
    // and the point is not used.
    const POINT at = PointOf(lParam);
    switch (message)
    {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!ClickChild(window, message, wParam, at))
                Act(window, *dialog, ClickConfigurationDialog(*dialog->state, at.x, at.y, message == WM_LBUTTONDBLCLK));
            break;
        case WM_NOTIFY:
            // Set here because this case returns the service's answer directly and never reaches
            // the assignment at the end.
            dialog->dirty = true;
            return NotifyConfigurationDialogPages(reinterpret_cast<const NMHDR*>(lParam), *dialog->state);
        case WM_KEYDOWN: Act(window, *dialog, PressConfigurationDialogKey(static_cast<int>(wParam))); break;
        case WM_MOUSEWHEEL:
            // A wheel notch is 120, so -120 scrolls by -1 and 240 by 2. The division truncates, so
            // a turn of 60 scrolls by 0.
            ScrollConfigurationDialog(*dialog->state, static_cast<int16_t>(HIWORD(wParam)) / 120);
            break;
        // Returns without DefWindowProc, which would destroy the window while the loop still uses
        // it.
        case WM_CLOSE: dialog->result = IDCANCEL; return 0;
        default: return DefWindowProc(window, message, wParam, lParam);
    }
    dialog->dirty = true;
    return 0;
}
} // namespace

int RunConfigurationDialog(ConfigurationDialogState& state, const char* caption, const char* bannerPath)
{
    if (!IsWindowSystemAvailable())
        return -1;
    WNDCLASS windowClass;
    windowClass.procedure = DialogProcedure;
    windowClass.className = kDialogClass;
    RegisterClass(windowClass); // a second registration fails harmlessly
    HWND window = CreateWindowEx(0, kDialogClass, caption, WS_CAPTION | WS_SYSMENU, 0, 0, L::kWidth, L::kHeight,
                                 nullptr, nullptr);
    if (window == nullptr)
        return -1;
    DialogWindow dialog;
    dialog.state = &state;
    dialog.banner = LoadBanner(bannerPath);
    // Must come before the pages are made: from here on the procedures find the dialog, and a
    // notification from the tab control can update the state.
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&dialog));
    CreateConfigurationDialogPages(window, dialog.pages, PageProcedure);
    CenterWindowOnParent(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);

    // Painted after every handled event and a few times a second besides, so an uncovered
    // window is drawn again without expose events.
    auto lastPaint = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (dialog.result == 0)
    {
        MSG message;
        // Empties the queue before painting, so a burst of events costs one repaint. The null
        // window takes messages for the pages and the tab control too.
        while (dialog.result == 0 && PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
            {
                // Removing WM_QUIT from the queue would lose it for the caller's loop, so it is
                // posted again. The non-zero result keeps this loop from taking it a second time.
                PostQuitMessage(static_cast<int>(message.wParam)); // the main loop's to see
                dialog.result = IDCANCEL;
                break;
            }
            TranslateMessage(message);
            DispatchMessage(message);
        }
        const auto now = std::chrono::steady_clock::now();
        if (dialog.result == 0 && (dialog.dirty || now - lastPaint > std::chrono::milliseconds(250)))
        {
            Paint(window, dialog);
            dialog.dirty = false;
            lastPaint = now;
        }
        // Keeps the polling from using a whole processor core, at the cost of up to about 10
        // milliseconds of delay for an event.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The pages go while their parent window still exists. The user data is then cleared, so
    // messages sent during DestroyWindow get the default handling.
    TabPagesDestroy(dialog.pages);
    SetWindowLongPtr(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    return dialog.result;
}
