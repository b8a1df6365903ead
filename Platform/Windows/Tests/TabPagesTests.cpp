// Dialog pages in a tab control: where each tab style puts its pages, switching pages through
// the control's selection-change notification, page lookups, message routing and destruction.
#include <gtest/gtest.h>
#include <vector>
#include "External/Win32/Dialog.h"
#include "External/Win32/TabControl.h"
#include "Platform/Windows/Dialog/TabPages.h"

namespace
{
// What the parent saw: the answers TabPagesOnNotify gave, in order.
std::vector<int> g_NotifyAnswers;
// What the page procedure saw: the message and the TabPages it came with.
std::vector<std::pair<UINT, TabPages*>> g_PageMessages;

LRESULT ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const int answer = TabPagesOnNotify(reinterpret_cast<const NMHDR*>(lParam));
        g_NotifyAnswers.push_back(answer);
        return answer;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

INT_PTR PageProcedure(TabPages* pages, HWND, UINT message, WPARAM, LPARAM)
{
    g_PageMessages.emplace_back(message, pages);
    return 1;
}

const char* const kTitles[] = {"Small", "Large", nullptr};
const char* const kTemplates[] = {"TestSmallPage", "TestLargePage", nullptr};

// A parent at (100, 50) on the screen holding a 300 x 200 tab control at (20, 30) whose items
// are 80 x 24.
class TabPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_NotifyAnswers.clear();
        g_PageMessages.clear();
        ASSERT_TRUE(InitTabControlClass());
        WNDCLASS windowClass;
        windowClass.procedure = ParentProcedure;
        windowClass.className = "TabPagesTestParent";
        RegisterClass(windowClass);
        RegisterDialogTemplate("TestSmallPage", DialogTemplate{101, 51, WS_CHILD});
        RegisterDialogTemplate("TestLargePage", DialogTemplate{400, 300, WS_CHILD});
        m_Parent = CreateWindowEx(0, "TabPagesTestParent", "Parent", WS_CAPTION, 100, 50, 600, 400, nullptr, nullptr);
        ASSERT_NE(m_Parent, nullptr);
    }
    void TearDown() override { DestroyWindow(m_Parent); }

    HWND MakeTabControl(uint32_t style)
    {
        HWND control =
            CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | style, 20, 30, 300, 200, m_Parent, nullptr);
        SetWindowLongPtr(control, GWLP_ID, 1016);
        SendMessage(control, TCM_SETITEMSIZE, 0, MAKELPARAM(80, 24));
        return control;
    }

    // A window's place in the parent's client area.
    POINT PlaceOf(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, rect);
        POINT at{rect.left, rect.top};
        ScreenToClient(m_Parent, at);
        return at;
    }

    HWND m_Parent = nullptr;
};
} // namespace

TEST_F(TabPagesTest, EachTabStylePlacesPagesInItsDisplayAreaCentringSmallerOnes)
{
    // The display areas (x, y, width, height) worked out from the control's place and size and
    // the first item's rectangle: on top {2,2,82,26} gives (24, 60, 288, 160); at the bottom
    // {2,174,82,198} gives (24, 36, 288, 160); on the left {2,2,26,82} gives (48, 36, 264, 188);
    // on the right {274,2,298,82} gives (24, 36, 264, 188). The 101 x 51 page is centred with
    // truncated halves; the 400 x 300 page sits at the area's top-left corner.
    struct Case
    {
        const char* name;
        uint32_t style;
        RECT firstItem;
        POINT small, large;
    };
    const Case cases[] = {
        {"top", 0, {2, 2, 82, 26}, {24 + 93, 60 + 54}, {24, 60}},
        {"bottom", TCS_BOTTOM, {2, 174, 82, 198}, {24 + 93, 36 + 54}, {24, 36}},
        {"left", TCS_VERTICAL, {2, 2, 26, 82}, {48 + 81, 36 + 68}, {48, 36}},
        {"right", TCS_VERTICAL | TCS_RIGHT, {274, 2, 298, 82}, {24 + 81, 36 + 68}, {24, 36}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND control = MakeTabControl(c.style);
        TabPages pages;
        TabPagesInit(pages, control, kTitles, kTemplates, 0, PageProcedure);
        RECT item{};
        ASSERT_EQ(SendMessage(control, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)), 1);
        EXPECT_EQ(std::vector<int>({item.left, item.top, item.right, item.bottom}),
                  std::vector<int>({c.firstItem.left, c.firstItem.top, c.firstItem.right, c.firstItem.bottom}));
        const POINT small = PlaceOf(TabPagesGetPage(pages, 0)), large = PlaceOf(TabPagesGetPage(pages, 1));
        EXPECT_EQ(std::make_pair(small.x, small.y), std::make_pair(c.small.x, c.small.y));
        EXPECT_EQ(std::make_pair(large.x, large.y), std::make_pair(c.large.x, c.large.y));
        RECT client{};
        GetClientRect(TabPagesGetPage(pages, 1), client);
        EXPECT_EQ(std::make_pair(client.right, client.bottom), std::make_pair(400, 300)); // not resized
        TabPagesDestroy(pages);
        DestroyWindow(control);
    }
}

TEST_F(TabPagesTest, AClickOnAnotherTabShowsItsPageAndOnlyTheSelectionChangeAnswersOne)
{
    HWND control = MakeTabControl(0);
    TabPages pages;
    TabPagesInit(pages, control, kTitles, kTemplates, 0, PageProcedure);
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(SendMessage(control, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(GetCurrentTabPages(), &pages);
    EXPECT_TRUE(IsWindowVisible(TabPagesGetPage(pages, 0)));
    EXPECT_FALSE(IsWindowVisible(TabPagesGetPage(pages, 1)));

    // The second item lies at x 82..162 of the control: the parent hears "changing" (0) and
    // "changed" (1), and the second page replaces the first.
    SendMessage(control, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(g_NotifyAnswers, std::vector<int>({0, 1}));
    EXPECT_EQ(pages.currentIndex, 1);
    EXPECT_EQ(pages.currentPage, TabPagesGetPage(pages, 1));
    EXPECT_FALSE(IsWindowVisible(TabPagesGetPage(pages, 0)));
    EXPECT_TRUE(IsWindowVisible(TabPagesGetPage(pages, 1)));

    // The selected item again, or no item at all, changes nothing and notifies nobody.
    SendMessage(control, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
    SendMessage(control, WM_LBUTTONDOWN, 0, MAKELPARAM(250, 10));
    EXPECT_EQ(g_NotifyAnswers.size(), 2u);

    // A notification from a control without pages answers 0.
    NMHDR stranger{m_Parent, 0, TCN_SELCHANGE};
    EXPECT_EQ(TabPagesOnNotify(&stranger), 0);
    EXPECT_EQ(TabPagesOnNotify(nullptr), 0);
    TabPagesDestroy(pages);
}

TEST_F(TabPagesTest, PagesRouteTheirMessagesAndLookUpControlsUntilDestroyed)
{
    HWND control = MakeTabControl(0);
    TabPages pages;
    // An initial index past the pages shows the first page instead of none.
    TabPagesInit(pages, control, kTitles, kTemplates, 5, PageProcedure);
    EXPECT_EQ(pages.currentIndex, 0);
    EXPECT_EQ(SendMessage(control, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(TabPagesGetPage(pages, 0)));

    // WM_INITDIALOG stays with the default procedure; other messages reach the page procedure
    // with the current TabPages.
    const HWND page = TabPagesGetPage(pages, 1);
    EXPECT_EQ(SendMessage(page, WM_COMMAND, 1, 0), 1);
    EXPECT_EQ(g_PageMessages, (std::vector<std::pair<UINT, TabPages*>>{{WM_COMMAND, &pages}}));

    HWND box = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD, 0, 0, 10, 10, page, nullptr);
    SetWindowLongPtr(box, GWLP_ID, 1010);
    EXPECT_EQ(TabPagesGetItem(pages, 1, 1010), box);
    EXPECT_EQ(TabPagesGetItem(pages, 0, 1010), nullptr);
    EXPECT_EQ(TabPagesGetItem(pages, 2, 1010), nullptr);
    EXPECT_EQ(TabPagesGetPage(pages, -1), nullptr);

    const HWND first = TabPagesGetPage(pages, 0);
    TabPagesDestroy(pages);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_FALSE(IsWindow(box)); // a page's controls go with it
    EXPECT_EQ(TabPagesGetPage(pages, 0), nullptr);
    EXPECT_EQ(GetCurrentTabPages(), nullptr);
    EXPECT_TRUE(IsWindow(control));
}

TEST_F(TabPagesTest, APageWhoseTemplateIsMissingLeavesItsTabEmpty)
{
    const char* const templates[] = {"TestSmallPage", "NoSuchPage", nullptr};
    HWND control = MakeTabControl(0);
    TabPages pages;
    TabPagesInit(pages, control, kTitles, templates, 0, PageProcedure);
    EXPECT_EQ(pages.pageCount, 2);
    EXPECT_EQ(TabPagesGetPage(pages, 1), nullptr);
    SendMessage(control, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
    EXPECT_EQ(pages.currentIndex, 1);
    EXPECT_EQ(pages.currentPage, nullptr);
    EXPECT_FALSE(IsWindowVisible(TabPagesGetPage(pages, 0)));
    TabPagesDestroy(pages);
}
