/*
 * Stores input events in a first-in, first-out queue and manages the command text each event owns.
 * Push and PopFront both go through the copy operations, so a caller's event and the queued one
 * never share text. The queue object exists only between the registered initialize and cleanup
 * functions, and GetInputEventQueue returns null outside that span.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
InputEventQueue* s_InputEventQueue = nullptr;

char* CopyText(const char* text)
{
    // Null stays null, while an empty text becomes a one-byte block, so the two remain distinct
    // after copying.
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void InitializeInputEventQueue() { s_InputEventQueue = new InputEventQueue(); }

void CleanupInputEventQueue()
{
    s_InputEventQueue->Clear();
    delete s_InputEventQueue;
    s_InputEventQueue = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_InputEventQueueEntry(InitializeInputEventQueue, CleanupInputEventQueue);
} // namespace

// A memberwise copy would share m_CommandName and the two destructors would free it twice.
InputEvent::InputEvent(const InputEvent& other)
    : m_Type(other.m_Type), m_MousePosition(other.m_MousePosition), m_Delta(other.m_Delta), m_Button(other.m_Button),
      m_Modifiers(other.m_Modifiers), m_Pressure(other.m_Pressure), m_ClickCount(other.m_ClickCount),
      m_Character(other.m_Character), m_KeyCode(other.m_KeyCode), m_CommandName(CopyText(other.m_CommandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    m_Type = other.m_Type;
    m_MousePosition = other.m_MousePosition;
    m_Delta = other.m_Delta;
    m_Button = other.m_Button;
    m_Modifiers = other.m_Modifiers;
    m_Pressure = other.m_Pressure;
    m_ClickCount = other.m_ClickCount;
    m_Character = other.m_Character;
    m_KeyCode = other.m_KeyCode;
    SetCommandName(other.m_CommandName);
    return *this;
}

InputEvent::~InputEvent() { delete[] m_CommandName; }

void InputEvent::SetCommandName(const char* name)
{
    // Copying before freeing keeps the call valid when name is this event's own m_CommandName.
    char* copy = CopyText(name);
    delete[] m_CommandName;
    m_CommandName = copy;
}

void InputEventQueue::Push(const InputEvent& event)
{
    if (event.m_Type != kIgnore && event.m_Type != kInputEventTypeRefused)
        m_Events.push_back(event);
}

bool InputEventQueue::PopFront(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    // Assignment duplicates the command text, so out stays valid after pop_front destroys the
    // queued event.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

// There is no range check: index must be from 0 to below GetCount(). Later events move down by
// one, so a loop that erases must not advance past the same index.
void InputEventQueue::EraseAt(int index) { m_Events.erase(m_Events.begin() + index); }

InputEventQueue* GetInputEventQueue() { return s_InputEventQueue; }
