#pragma once
// Fixtures of the GUI tests: a fresh GUI manager and state per test, events made in one line,
// and scripts whose OnGUI is a test's lambda.
#include <functional>
#include <gtest/gtest.h>
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"

namespace IMGUITest
{
inline InputEvent MakeEvent(uint32_t type, float x = 0.0f, float y = 0.0f, uint16_t character = 0,
                            uint32_t modifiers = 0)
{
    InputEvent event;
    event.m_Type = type;
    event.m_MousePosition = Vector2f(x, y);
    event.m_Character = character;
    event.m_Modifiers = modifiers;
    return event;
}

// A script whose OnGUI runs the function with the GUI state (between the state's and the clip
// stack's begin and end, as a script component's OnGUI runs), and records what it saw.
class LambdaScript : public GUIScript
{
public:
    explicit LambdaScript(std::function<void(GUIState&)> onGUI, bool usesLayout = true)
        : m_OnGUI(std::move(onGUI)), m_UsesLayout(usesLayout)
    {
    }
    bool UsesGUILayout() const override { return m_UsesLayout; }
    ObjectGUIState& GetObjectGUIState() override { return m_ObjectState; }
    bool DoGUI(int layoutType, int) override
    {
        GUIState& state = GetGUIState();
        state.BeginOnGUI(m_ObjectState);
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        m_LayoutTypes.push_back(layoutType);
        m_EventTypes.push_back(int(state.GetEvent().m_Type));
        m_OnGUI(state);
        const bool used = state.GetEvent().m_Type == kUsed;
        state.m_ClipState.EndOnGUI(state.GetEvent());
        state.EndOnGUI();
        return used;
    }

    std::vector<int> m_LayoutTypes;
    std::vector<int> m_EventTypes;

private:
    std::function<void(GUIState&)> m_OnGUI;
    bool m_UsesLayout;
    ObjectGUIState m_ObjectState;
};

class ListSource : public GUIScriptSource
{
public:
    explicit ListSource(std::vector<GUIScript*>* scripts) : m_Scripts(scripts) {}
    void CollectScripts(std::vector<GUIScript*>& out) override { out = *m_Scripts; }

private:
    std::vector<GUIScript*>* m_Scripts;
};

// A fresh manager per test with a script list the test fills.
class GUITest : public testing::Test
{
protected:
    void SetUp() override
    {
        GUIManager::CleanupGUIManager();
        GUIManager::InitGUIManager();
        GetGUIManagerPtr()->SetScriptSource(std::make_unique<ListSource>(&m_Scripts));
        GetGUIState().m_Eternal->hotControl = 0;
        if (InputEventQueue* queue = GetInputEventQueue())
            queue->Clear();
    }
    void TearDown() override
    {
        GUIManager::CleanupGUIManager();
        if (InputEventQueue* queue = GetInputEventQueue())
            queue->Clear();
    }
    // Dispatches the event front to back (back to front for repaint); returns its type after.
    uint32_t Send(InputEvent event)
    {
        GUIManager::DoGUIEvent(event, event.m_Type != kRepaint);
        return event.m_Type;
    }

    std::vector<GUIScript*> m_Scripts;
};

// Runs the function inside one OnGUI-like bracket on an event, outside the manager.
inline void InsideOnGUI(GUIState& state, ObjectGUIState& objectState, const InputEvent& event,
                        const std::function<void()>& body)
{
    state.SetEvent(event);
    state.BeginOnGUI(objectState);
    state.m_ClipState.BeginOnGUI(state.GetEvent());
    body();
    state.m_ClipState.EndOnGUI(state.GetEvent());
    state.EndOnGUI();
}
} // namespace IMGUITest
