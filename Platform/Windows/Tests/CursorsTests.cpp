// The cursor cache and the cursor shown: reuse for the same texture and hotspot, rebuilds when
// they differ or the mode needs another kind, hotspots kept inside the cursor, the default
// cursor, and the system cursor left alone outside the game area.
#include <gtest/gtest.h>
#include <vector>
#include "External/Win32/Cursor.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"

namespace
{
class CursorsTest : public ScreenTest
{
protected:
    CursorsTest() : m_Pixels(16 * 16 * 4, 0xFF)
    {
        m_Texture.id = 42;
        m_Texture.instanceID = 4200;
        m_Texture.width = 16;
        m_Texture.height = 16;
        m_Texture.rgba = m_Pixels.data();
        m_Screen = &StartScreen();
        m_Screen->SetCursorInsideWindow(true);
        m_LiveBefore = GetLiveCursorCount();
    }
    ~CursorsTest() override
    {
        DestroyCursors();
        EXPECT_EQ(GetLiveCursorCount(), m_LiveBefore) << "every cursor created is destroyed";
    }

    std::vector<uint8_t> m_Pixels;
    CursorTexture m_Texture;
    WindowsScreenManager* m_Screen = nullptr;
    int m_LiveBefore = 0;
};
}

TEST_F(CursorsTest, TheSameTextureAndHotspotReuseTheCachedCursor)
{
    SetGameCursor(&m_Texture, 4.0f, 4.0f, kCursorModeAuto);
    HCURSOR first = GetCurrentCursor().handle;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCursor(), first);
    const int live = GetLiveCursorCount();
    SetGameCursor(&m_Texture, 4.0f, 4.0f, kCursorModeAuto);
    EXPECT_EQ(GetCurrentCursor().handle, first);
    EXPECT_EQ(GetLiveCursorCount(), live);

    // Another hotspot rebuilds it and replaces the entry (the old cursor is destroyed).
    SetGameCursor(&m_Texture, 5.0f, 4.0f, kCursorModeAuto);
    EXPECT_NE(GetCurrentCursor().handle, first);
    EXPECT_EQ(GetLiveCursorCount(), live);
}

TEST_F(CursorsTest, ASoftwareCursorIsRebuiltAsAHardwareOneInAutomaticMode)
{
    SetGameCursor(&m_Texture, 1.0f, 2.0f, kCursorModeForceSoftware);
    EXPECT_EQ(GetCurrentCursor().handle, nullptr);
    EXPECT_EQ(GetCurrentCursorTexture(), 4200);
    SetGameCursor(&m_Texture, 1.0f, 2.0f, kCursorModeAuto);
    EXPECT_NE(GetCurrentCursor().handle, nullptr);
    EXPECT_EQ(GetCurrentCursorTexture(), 0);
}

TEST_F(CursorsTest, HotspotsAreScaledToTheCursorSizeAndKeptInsideIt)
{
    struct Case
    {
        float x, y;
        int expectedX, expectedY; // in the 32 x 32 system cursor
    };
    const Case cases[] = {
        {4.0f, 8.0f, 8, 16},    // 16 x 16 texture scaled by 2
        {15.9f, 0.0f, 31, 0},   // truncated toward zero
        {100.0f, -3.0f, 31, 0}, // outside the texture: clamped
        {-1e30f, 1e30f, 0, 31},
    };
    for (const Case& c : cases)
    {
        const CursorEntry entry = CreateCursorFromTexture(m_Texture, c.x, c.y, kCursorModeAuto);
        int x = -1, y = -1;
        ASSERT_TRUE(GetCursorHotspot(entry.handle, x, y));
        EXPECT_EQ(x, c.expectedX) << c.x;
        EXPECT_EQ(y, c.expectedY) << c.y;
        DestroyCursor(entry.handle);
    }
    CursorTexture empty = m_Texture;
    empty.width = 0;
    EXPECT_EQ(CreateCursorFromTexture(empty, 0, 0, kCursorModeAuto).handle, nullptr);
}

TEST_F(CursorsTest, NoTextureRestoresTheDefaultCursor)
{
    SetDefaultCursor(nullptr, 0, 0);
    EXPECT_EQ(GetCurrentCursor().handle, LoadArrowCursor());
    SetGameCursor(&m_Texture, 0, 0, kCursorModeAuto);
    SetGameCursor(nullptr, 0, 0, kCursorModeAuto);
    EXPECT_EQ(GetCurrentCursor().handle, LoadArrowCursor());
    EXPECT_EQ(GetCursor(), LoadArrowCursor());

    SetDefaultCursor(&m_Texture, 2, 2); // a texture default replaces the arrow
    EXPECT_NE(GetCurrentCursor().handle, LoadArrowCursor());
    SetDefaultCursor(&m_Texture, 3, 3); // and a second one frees the first
}

TEST_F(CursorsTest, OutsideTheGameAreaTheSystemCursorIsLeftAlone)
{
    SetDefaultCursor(nullptr, 0, 0);
    SetCursor(nullptr);
    m_Screen->SetCursorInsideWindow(false);
    SetGameCursor(&m_Texture, 0, 0, kCursorModeAuto);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(HandleCursorMessage(WM_SETCURSOR));
    m_Screen->SetCursorInsideWindow(true);
    EXPECT_FALSE(HandleCursorMessage(WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), GetCurrentCursor().handle);
    SetCursor(nullptr);
    EXPECT_TRUE(HandleCursorMessage(WM_SETCURSOR));
    EXPECT_EQ(GetCursor(), GetCurrentCursor().handle);
}
