#pragma once
// One immediate-mode window: declared by a script's OnGUI during the layout pass, run as its own
// OnGUI-like call on every event. What the window calls (the script's window function) and the
// style and skin it was declared with come in a GUIWindowFunction, released after every pass
// other than layout: the next layout pass declares the window again.
#include <memory>
#include <string>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

struct GUIStyle;
class GUIWindow;

class GUIWindowFunction
{
public:
    virtual ~GUIWindowFunction() = default;
    // Runs the window's code; false when it threw and the exception was not handled.
    virtual bool Call(GUIWindow& window) = 0;
    // The style that draws the window's frame; null when there is none (or it is gone).
    virtual const GUIStyle* GetStyle() const = 0;
};

class GUIWindow
{
public:
    int m_ID = 0;
    ObjectGUIState m_ObjectState;
    Rectf m_Rect;
    int m_Depth = -1;
    std::u16string m_Title;
    std::u16string m_Tooltip;
    int m_Image = 0; // texture instance ID, 0 for none
    bool m_Used = false;
    bool m_Moved = false;
    bool m_ForceRect = false;
    std::unique_ptr<GUIWindowFunction> m_Function;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_BackgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf m_ContentColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f m_Matrix;
    bool m_Enabled = true;

    void ReleaseFunction() { m_Function.reset(); }
};
