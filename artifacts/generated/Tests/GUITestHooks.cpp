// Test-only internal calls of KavriBindingTests.GUITests: what the frame does to the GUI (one
// event dispatched to the script components with OnGUI, front to back, or the repaint pass) and
// an input event queued as the window procedure queues it.
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "artifacts/generated/Tests/BindingTestHooks.h"

namespace
{
InputEvent MakeGUITestEvent(int type, float x, float y, int character, int keyCode)
{
    InputEvent event;
    event.m_Type = uint32_t(type);
    event.m_MousePosition = Vector2f(x, y);
    event.m_Character = uint16_t(character);
    event.m_KeyCode = int16_t(keyCode);
    return event;
}

// The event's type after the dispatch (12 when a control used it).
int GUIHooks_Dispatch(int type, float x, float y, int character, int keyCode)
{
    InputEvent event = MakeGUITestEvent(type, x, y, character, keyCode);
    GUIManager::DoGUIEvent(event, type != kRepaint);
    return int(event.m_Type);
}

// A wheel event with its scroll amount, dispatched as the frame does.
int GUIHooks_DispatchWheel(float x, float y, float deltaX, float deltaY)
{
    InputEvent event = MakeGUITestEvent(kScrollWheel, x, y, 0, 0);
    event.m_Delta = Vector2f(deltaX, deltaY);
    GUIManager::DoGUIEvent(event, true);
    return int(event.m_Type);
}

// A key or mouse event with modifier flags (Shift 1, Ctrl 2, Alt 4), dispatched as the frame does.
int GUIHooks_DispatchWithModifiers(int type, float x, float y, int character, int keyCode, int modifiers)
{
    InputEvent event = MakeGUITestEvent(type, x, y, character, keyCode);
    event.m_Modifiers = uint32_t(modifiers);
    GUIManager::DoGUIEvent(event, type != kRepaint);
    return int(event.m_Type);
}

// A mouse event with its click count (2 for the press of a double click), dispatched as the frame does.
int GUIHooks_DispatchClick(int type, float x, float y, int clickCount)
{
    InputEvent event = MakeGUITestEvent(type, x, y, 0, 0);
    event.m_ClickCount = clickCount;
    GUIManager::DoGUIEvent(event, type != kRepaint);
    return int(event.m_Type);
}

void GUIHooks_Queue(int type, float x, float y)
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Push(MakeGUITestEvent(type, x, y, 0, 0));
}

void GUIHooks_ClearQueue()
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
}
} // namespace

void RegisterGUITestHooks()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.GUITests::Dispatch",
                                    reinterpret_cast<const void*>(&GUIHooks_Dispatch));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUITests::Queue",
                                    reinterpret_cast<const void*>(&GUIHooks_Queue));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUITests::ClearQueue",
                                    reinterpret_cast<const void*>(&GUIHooks_ClearQueue));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUILayoutTests::Dispatch",
                                    reinterpret_cast<const void*>(&GUIHooks_Dispatch));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUILayoutTests::DispatchWheel",
                                    reinterpret_cast<const void*>(&GUIHooks_DispatchWheel));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUIControlTests::Dispatch",
                                    reinterpret_cast<const void*>(&GUIHooks_Dispatch));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUITextEditorTests::Dispatch",
                                    reinterpret_cast<const void*>(&GUIHooks_DispatchWithModifiers));
    MonoApi::mono_add_internal_call("KavriBindingTests.GUITextEditorTests::DispatchClick",
                                    reinterpret_cast<const void*>(&GUIHooks_DispatchClick));
}
