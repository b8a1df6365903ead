/*
 * Draws the game's cursor texture as a quad over the screen. DrawSoftwareCursor first checks that
 * there is a cursor, a device, input and a visible, unlocked pointer, then gets the quad from
 * PlaceSoftwareCursor and draws it in a pixel space whose origin is the top-left corner. Both
 * functions must agree on that origin.
 */
#include "Runtime/Player/SoftwareCursor.h"

#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"
#include "Runtime/Textures/Texture.h"

SoftwareCursorRect PlaceSoftwareCursor(float mouseX, float mouseY, int screenHeight, float hotspotX, float hotspotY,
                                       int textureWidth, int textureHeight)
{
    // The mouse's y counts up from the bottom row: row y is screen height - 1 - y from the top.
    const float top = float(screenHeight) - 1.0f - mouseY;
    // On a screen 720 high, a mouse at (100, 700) with hotspot (4, 2) has top 19, so the quad
    // starts at (96, 17). Near the left or top edge the result may be negative.
    return SoftwareCursorRect{mouseX - hotspotX, top - hotspotY, float(textureWidth), float(textureHeight)};
}

void DrawSoftwareCursor()
{
    int textureID = 0;
    float hotspotX = 0.0f, hotspotY = 0.0f;
    if (!GetPlatformServices().GetSoftwareCursor(textureID, hotspotX, hotspotY) || !IsGfxDevice())
        return;
    ScreenManager& screen = GetScreenManager();
    const InputManager* input = GetInputManagerPtr();
    // Only the locked mode hides the cursor; a confined one is still drawn.
    if (input == nullptr || !screen.GetCursorInsideWindow() || !screen.GetShowCursor() ||
        screen.GetCursorLockMode() == kCursorLocked)
        return;
    // The ID may no longer lead to an object, or may lead to one that is not a texture; either way
    // nothing is drawn.
    Texture* texture = dynamic_pptr_cast<Texture>(static_cast<Object*>(PPtr<Object>(textureID)));
    if (texture == nullptr)
        return;
    const int width = screen.GetWidth(), height = screen.GetHeight();
    const Vector2f mouse = input->GetMousePosition();
    const SoftwareCursorRect place = PlaceSoftwareCursor(mouse.x, mouse.y, height, hotspotX, hotspotY,
                                                         texture->GetDataWidth(), texture->GetDataHeight());
    GfxDevice& device = GetGfxDevice();
    SetViewportRect(device, Rectf(0.0f, 0.0f, float(width), float(height)), height);
    // The rectangle starts at the screen height and has a negative height, which makes y grow
    // downwards from 0 at the top, as PlaceSoftwareCursor expects.
    LoadPixelMatrix(Rectf(0.0f, float(height), float(width), -float(height)), device, true, false);
    DrawGUITexture(Rectf(place.x, place.y, place.width, place.height), texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f),
                   GUITextureBorders(), ColorRGBA32(255, 255, 255, 255), nullptr);
}
