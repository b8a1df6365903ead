#pragma once
// A shift of everything the GUI draws, in normalised device units, for the repaints of a
// super-sized screenshot: each of its tiles renders the screen shifted by a fraction of a pixel
// (as the cameras' projections are), so the GUI drawn into the tile must move with them for the
// interleaved image to show it sharp. Zero outside those repaints. Main thread only.
#include "Runtime/Foundation/Math/Vector2.h"

// The shift the next repaints apply: the GUI moves by minus (x, y), as a camera whose projection
// was shifted by (x, y) sees the scene move.
void SetGUIRepaintOffset(const Vector2f& offset);
const Vector2f& GetGUIRepaintOffset();

// Sets the shift for its lifetime and puts back the one before.
class GUIRepaintOffsetScope
{
public:
    explicit GUIRepaintOffsetScope(const Vector2f& offset) : m_Previous(GetGUIRepaintOffset())
    {
        SetGUIRepaintOffset(offset);
    }
    ~GUIRepaintOffsetScope() { SetGUIRepaintOffset(m_Previous); }
    GUIRepaintOffsetScope(const GUIRepaintOffsetScope&) = delete;
    GUIRepaintOffsetScope& operator=(const GUIRepaintOffsetScope&) = delete;

private:
    Vector2f m_Previous;
};
