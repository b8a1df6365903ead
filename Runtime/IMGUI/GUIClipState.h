#pragma once
// The clip stack of the immediate-mode GUI and its matrix. While OnGUI runs every rectangle a
// control passes is local: relative to the innermost group or scroll view and transformed by the
// GUI matrix. Each push adds an entry whose physical rectangle (screen pixels, y down) is already
// cut to its parent's; the state rewrites the current event's mouse fields into local coordinates
// after every change and, on repaint, points the device's projection and the clip-texture matrix
// at the visible part of the top entry (its rectangle through the draw list's current clip-texture
// rectangle, GUIDrawList.h). Main thread only.
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"

struct InputEvent;

struct GUIClip
{
    Rectf physicalRect;    // visible part, absolute, cut to the parent
    Rectf screenRect;      // as pushed, in the parent's local coordinates
    Vector2f scrollOffset; // local to physical origin, including the cut-off part
    Vector2f globalScrollOffset;
    Vector2f renderOffset; // the render target's origin, subtracted on the device
};

// (x, y, 0, 1) through the matrix, divided by w; (0, 0) when |w| <= 1e-7.
Vector2f ProjectGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    // Removes the root entry with the balance check (reported only for events other than
    // ignore and used) and gives the event its screen mouse values back.
    void EndOnGUI(InputEvent& event);
    void EndThroughException() { m_Stack.clear(); }

    void Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);

    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }

    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf UnclipRect(const Rectf& rect) const;
    Rectf ClipRect(const Rectf& rect) const;
    Rectf GetTopRect() const;
    Rectf GetTopmostRect() const;
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool GetEnabled() const { return m_MouseInClip; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    size_t GetDepth() const { return m_Stack.size(); }
    const GUIClip* GetTop() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }

private:
    void Apply(InputEvent& event);

    std::vector<GUIClip> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition{0.0f, 0.0f};
    Vector2f m_LastAbsoluteMousePosition{0.0f, 0.0f};
    Rectf m_VisibleRect{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_MouseInClip = false;
};
