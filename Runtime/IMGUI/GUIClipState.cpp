/*
 * Keeps a stack of nested clip rectangles together with one GUI matrix, and derives the current
 * event's local mouse values from them. BeginOnGUI stores the mouse in screen coordinates and
 * pushes a root entry. Push, Pop and SetMatrix then change the state and go through Apply, which
 * recomputes the mouse from the stored values and, on repaint, sets up the device. EndOnGUI takes
 * the last entry off and restores the screen values, so it has to follow BeginOnGUI with pushes
 * and pops balanced in between.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIDrawList.h"
#include "Runtime/IMGUI/GUIRepaintOffset.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Textures/RenderTexture.h"

IMGUIHooks gIMGUIHooks;

namespace
{
// The root entry's rectangle: far larger than any screen, scrolled so that local = screen.
const Rectf kRootRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);

float NearestClipPixel(float value) { return std::floor(value + 0.5f); }

// The device's viewport, projection and clip-texture matrix for the entry (repaint only).
void ApplyToDevice(const GUIClip& clip, const Matrix4x4f& matrix, const Rectf& visibleRect)
{
    // Comes before the early returns, so the clip rectangle is current even when there is no
    // device or no known target size.
    SetGUIClipTextureRect(visibleRect);
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Moves from absolute coordinates to those of the render target, then rounds to whole pixels.
    const float x = NearestClipPixel(clip.physicalRect.x - clip.renderOffset.x);
    const float y = NearestClipPixel(clip.physicalRect.y - clip.renderOffset.y);
    const float width = NearestClipPixel(std::max(clip.physicalRect.width, 0.0f));
    const float height = NearestClipPixel(std::max(clip.physicalRect.height, 0.0f));
    int targetWidth = 0, targetHeight = 0;
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        targetWidth = target->GetWidth();
        targetHeight = target->GetHeight();
    }
    else if (gIMGUIHooks.getScreenSize != nullptr)
        gIMGUIHooks.getScreenSize(targetWidth, targetHeight);
    // The sizes are divisors below; they stay zero when there is neither an active render texture
    // nor a screen size hook.
    if (targetWidth <= 0 || targetHeight <= 0)
        return;
    // The viewport covers the whole target while the projection spans only the clip's size, so
    // positions shrink by clip size over target size. With a target 800 wide and a clip at x 100,
    // width 200, kx is 0.25: the clip's left edge lands 25 into a span of 200, which is the same
    // eighth as 100 of 800.
    const float kx = width / float(targetWidth), ky = height / float(targetHeight);
    const Vector2f q = ProjectGUIPoint(matrix, Vector2f(x, y));
    Matrix4x4f placement;
    placement.SetScale(Vector3f(kx, ky, 1.0f));
    placement.Get(0, 3) = q.x * kx;
    placement.Get(1, 3) = q.y * ky;
    device.SetViewport(RectInt(0, 0, targetWidth, targetHeight));
    // The clip's visible top left corner in local coordinates, taken through the GUI matrix; the
    // projection starts from it.
    const Vector2f n = ProjectGUIPoint(matrix, Vector2f(-clip.scrollOffset.x, -clip.scrollOffset.y));
    Matrix4x4f projection;
    MakePixelOrthoMatrix(Rectf(n.x * kx, n.y * ky + height, width, -height), projection);
    Matrix4x4f placed, full;
    MultiplyMatrices4x4(projection, placement, placed);
    MultiplyMatrices4x4(placed, matrix, full);
    projection = full;
    // A screenshot tile's sub-pixel shift moves the GUI with the cameras (GUIRepaintOffset.h).
    const Vector2f& tileShift = GetGUIRepaintOffset();
    if (tileShift.x != 0.0f || tileShift.y != 0.0f)
    {
        Matrix4x4f shift;
        shift.SetTranslate(Vector3f(-tileShift.x, -tileShift.y, 0.0f));
        // Multiplied on the left, so the shift acts after the projection and is measured in clip
        // space, not in GUI pixels.
        MultiplyMatrices4x4(shift, full, projection);
    }
    ApplyHalfTexelOffset(device, false, projection);
    device.SetProjectionMatrix(projection);
    // The GUI's geometry is in pixels: the view the last camera left on the device would move and
    // tilt it, and its depth would fall outside the pixel projection's near and far planes (a GUI
    // over a tilted camera lost everything below a line).
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
}
} // namespace

Vector2f ProjectGUIPoint(const Matrix4x4f& matrix, const Vector2f& point)
{
    const float px = matrix.Get(0, 0) * point.x + matrix.Get(0, 1) * point.y + matrix.Get(0, 3);
    const float py = matrix.Get(1, 0) * point.x + matrix.Get(1, 1) * point.y + matrix.Get(1, 3);
    const float pw = matrix.Get(3, 0) * point.x + matrix.Get(3, 1) * point.y + matrix.Get(3, 3);
    if (std::fabs(pw) > 1e-7f)
        return Vector2f(px / pw, py / pw);
    return Vector2f(0.0f, 0.0f);
}

GUIClipState::GUIClipState() = default;

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.m_MousePosition;
    // Keeping both ends of the mouse move in screen coordinates lets Apply work out the delta
    // afresh for whichever clip is on top.
    m_LastAbsoluteMousePosition = event.m_MousePosition - event.m_Delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    // The root's origin of -10000 and its scroll of 10000 cancel, so a point keeps its screen
    // value. Its global scroll is zero, so that sum counts pushed entries only.
    m_Stack.push_back(
        GUIClip{kRootRect, kRootRect, Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)});
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (m_Stack.size() != 1 && event.m_Type != kIgnore && event.m_Type != kUsed)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Takes off one entry only; leftovers from unbalanced pushes stay until BeginOnGUI or
    // EndThroughException clears the stack.
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.m_MousePosition = m_AbsoluteMousePosition;
    event.m_Delta = m_AbsoluteMousePosition - m_LastAbsoluteMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    // A copy, because push_back below may reallocate the vector and would leave a reference into
    // it dangling.
    const GUIClip parent = m_Stack.back();
    const Rectf& p = parent.physicalRect;
    Vector2f scroll = scrollOffset;
    float left = screenRect.x + p.x + parent.scrollOffset.x;
    float top = screenRect.y + p.y + parent.scrollOffset.y;
    float right = left + screenRect.width;
    float bottom = top + screenRect.height;
    // What the parent cuts off on the left or top goes into the scroll, so local coordinates still
    // count from the uncut corner. If the corner falls at 80 and the parent starts at 100, left
    // becomes 100 and the scroll -20; local x 20 is then drawn at 100.
    if (left < p.x)
    {
        scroll.x += left - p.x;
        left = p.x;
    }
    if (top < p.y)
    {
        scroll.y += top - p.y;
        top = p.y;
    }
    // The outer max keeps the size from going negative when the rectangle lies wholly outside its
    // parent: a parent from 0 to 100 and a child from 150 to 170 give right = 150 and width 0.
    right = std::max(std::min(right, p.x + p.width), left);
    bottom = std::max(std::min(bottom, p.y + p.height), top);
    GUIClip clip;
    clip.physicalRect = Rectf(left, top, right - left, bottom - top);
    clip.screenRect = screenRect;
    clip.scrollOffset = scroll;
    clip.globalScrollOffset = parent.globalScrollOffset + scroll;
    // A reset measures from this clip's own local origin, so with a zero renderOffset that origin
    // falls on the target's pixel (0, 0). Otherwise the offset adds to the parent's.
    clip.renderOffset = resetOffset ? Vector2f(left + scroll.x + renderOffset.x, top + scroll.y + renderOffset.y)
                                    : parent.renderOffset + renderOffset;
    m_Stack.push_back(clip);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root entry must stay for Apply to have a top entry; removing it is left to EndOnGUI.
    if (m_Stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_Stack.empty())
        Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // The matrix and its inverse are replaced together, and only after the inversion succeeds, so
    // a rejected matrix leaves the old pair in force.
    if (!Matrix4x4f::Invert_Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_Stack.back();
    const Vector2f p = ProjectGUIPoint(m_Matrix, point);
    return Vector2f(p.x + top.scrollOffset.x + top.physicalRect.x, p.y + top.scrollOffset.y + top.physicalRect.y);
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_Stack.back();
    // The inverse matrix comes first because clip rectangles are kept in the space before the GUI
    // matrix. With a scale of 2 and an unscrolled group at 50, screen x 200 becomes 100 and then
    // local 50.
    const Vector2f p = ProjectGUIPoint(m_InverseMatrix, point);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x, p.y - top.scrollOffset.y - top.physicalRect.y);
}

Rectf GUIClipState::UnclipRect(const Rectf& rect) const
{
    if (m_Stack.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIClip& top = m_Stack.back();
    // Only shifts the rectangle; the GUI matrix is not applied and the size stays as given.
    return Rectf(rect.x + top.scrollOffset.x + top.physicalRect.x, rect.y + top.scrollOffset.y + top.physicalRect.y,
                 rect.width, rect.height);
}

Rectf GUIClipState::ClipRect(const Rectf& rect) const
{
    if (m_Stack.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIClip& top = m_Stack.back();
    return Rectf(rect.x - top.globalScrollOffset.x - top.physicalRect.x,
                 rect.y - top.globalScrollOffset.y - top.physicalRect.y, rect.width, rect.height);
}

Rectf GUIClipState::GetTopRect() const
{
    return m_Stack.empty() ? Rectf(0.0f, 0.0f, 0.0f, 0.0f) : m_Stack.back().screenRect;
}

Rectf GUIClipState::GetTopmostRect() const
{
    return m_Stack.empty() ? Rectf(0.0f, 0.0f, 0.0f, 0.0f) : m_Stack.back().physicalRect;
}

// Needs a non-empty stack, which callers ensure. It starts from the stored screen positions rather
// than the event's present fields, so repeated calls do not add up.
void GUIClipState::Apply(InputEvent& event)
{
    const GUIClip& top = m_Stack.back();
    event.m_MousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f inverseMouse = ProjectGUIPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    // Tested with the mouse before scroll and origin are subtracted, since physicalRect is
    // absolute.
    m_MouseInClip = top.physicalRect.Contains(inverseMouse.x, inverseMouse.y);
    // Both ends pass through Clip, so the offsets cancel and only the matrix alters the delta: at
    // a scale of 2, a move of 10 pixels reads as 5. A scroll wheel event keeps the delta it has.
    if (event.m_Type != kScrollWheel)
        event.m_Delta = event.m_MousePosition - Clip(m_LastAbsoluteMousePosition);
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.m_Type == kRepaint)
        ApplyToDevice(top, m_Matrix, m_VisibleRect);
}
