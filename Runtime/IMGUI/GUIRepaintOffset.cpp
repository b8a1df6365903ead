/*
 * Holds the shift in a function-local static, so that it is already zero for a caller running
 * during static initialisation.
 */
#include "Runtime/IMGUI/GUIRepaintOffset.h"

namespace
{
Vector2f& RepaintOffset()
{
    static Vector2f s_Offset(0.0f, 0.0f);
    return s_Offset;
}
} // namespace

void SetGUIRepaintOffset(const Vector2f& offset) { RepaintOffset() = offset; }

const Vector2f& GetGUIRepaintOffset() { return RepaintOffset(); }
