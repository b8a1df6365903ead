// KavriEngine.Cursor: the cursor's image (through the platform's cursor cache), the visibility
// the game asks for and the lock mode, both kept by the screen manager.
#include <vector>
#include "Platform/Windows/Screen/Cursors.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// A null or destroyed texture brings back the default cursor; no exception.
void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(MonoObject* textureObject, const Vector2f& hotspot, int mode)
{
    const Texture2D* texture = ScriptingObjectArgument<Texture2D>(textureObject);
    if (texture == nullptr)
    {
        SetGameCursor(nullptr, hotspot.x, hotspot.y, mode);
        return;
    }
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    std::vector<uint8_t> topDown(pixels.size() * 4);
    // The texture's rows run bottom to top; the cursor wants them top to bottom.
    if (!pixels.empty() && texture->GetPixels32(0, pixels.data(), static_cast<int>(pixels.size())))
    {
        for (int row = 0; row < height; ++row)
        {
            const ColorRGBA32* source = &pixels[static_cast<size_t>(height - 1 - row) * width];
            uint8_t* target = &topDown[static_cast<size_t>(row) * width * 4];
            for (int x = 0; x < width; ++x, target += 4)
            {
                target[0] = source[x].r;
                target[1] = source[x].g;
                target[2] = source[x].b;
                target[3] = source[x].a;
            }
        }
    }
    CursorTexture cursor;
    cursor.id = texture->GetTextureID();
    cursor.instanceID = texture->GetInstanceID();
    cursor.width = width;
    cursor.height = height;
    cursor.rgba = topDown.empty() ? nullptr : topDown.data();
    SetGameCursor(&cursor, hotspot.x, hotspot.y, mode);
}

bool Cursor_Get_Custom_PropVisible() { return GetScreenManager().GetShowCursor(); }
void Cursor_Set_Custom_PropVisible(bool visible) { GetScreenManager().SetShowCursor(visible); }
int Cursor_Get_Custom_PropLockState() { return GetScreenManager().GetCursorLockMode(); }
void Cursor_Set_Custom_PropLockState(int mode) { GetScreenManager().SetCursorLockMode(mode); }
} // namespace
