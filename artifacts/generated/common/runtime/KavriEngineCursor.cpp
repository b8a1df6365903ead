// KavriEngine.Cursor: the cursor's image (through the platform's cursor cache), the visibility
// the game asks for and the lock mode, both kept by the screen manager.
#include <vector>
#include "Platform/Windows/Screen/CursorTextureImage.h"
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
    std::vector<uint8_t> pixels;
    const CursorTexture cursor = MakeCursorTexture(*texture, pixels);
    SetGameCursor(&cursor, hotspot.x, hotspot.y, mode);
}

bool Cursor_Get_Custom_PropVisible() { return GetScreenManager().GetShowCursor(); }
void Cursor_Set_Custom_PropVisible(bool visible) { GetScreenManager().SetShowCursor(visible); }
int Cursor_Get_Custom_PropLockState() { return GetScreenManager().GetCursorLockMode(); }
void Cursor_Set_Custom_PropLockState(int mode) { GetScreenManager().SetCursorLockMode(mode); }
} // namespace
