// KavriEngine.Event: managed events hold the address of a native InputEvent (their own, or the
// GUI state's current one through InitPtr). Types are filtered by the GUI state as scripts and
// controls see them.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/ICallString.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Bindings that read or write event fields resolve the managed object to the native InputEvent it
// points at and work on that record in place, so two managed events holding the same address see
// each other's writes. Init and InitCopy give the object a record of its own, while InitPtr stores
// an address it was handed. Type reads pass through the GUI state's filter when there is a state;
// raw reads and writes go round it. PopEvent offers the caller's record to the input queue to be
// filled.
InputEvent& EventRecord(MonoObject* self) { return WrappedValueSelf<InputEvent>(self); }

void Event_CUSTOM_Init(MonoObject* self) { InitWrappedValue<InputEvent>(self); }
void Event_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<InputEvent>(self); }

// The source is resolved before the allocation, so a failure there leaves self untouched. The new
// record is copy-constructed and belongs to self.
void Event_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    const InputEvent& source = EventRecord(other);
    SetWrappedValuePointer(self, KAVRI_NEW(InputEvent, kMemMono)(source));
}

// Nothing is copied or allocated, so the native record has to outlive every use of this managed
// event.
void Event_CUSTOM_InitPtr(MonoObject* self, void* native) { SetWrappedValuePointer(self, native); }
int Event_Get_Custom_PropRawType(MonoObject* self) { return int(EventRecord(self).m_Type); }

int Event_Get_Custom_PropType(MonoObject* self)
{
    const int type = int(EventRecord(self).m_Type);
    GUIState* state = GetGUIStatePtr();
    // Without a GUI state there is nothing to filter by, and the result equals the raw type.
    return state != nullptr ? state->FilterEventType(type) : type;
}

// This stores the raw type, so reading the filtered type back can give another value. A negative
// int survives the trip: -1 is held as 0xFFFFFFFF and the raw getter casts it back to -1.
void Event_Set_Custom_PropType(MonoObject* self, int type) { EventRecord(self).m_Type = uint32_t(type); }

int Event_CUSTOM_GetTypeForControl(MonoObject* self, int controlID)
{
    const int type = int(EventRecord(self).m_Type);
    GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->FilterEventTypeForControl(type, controlID) : type;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    EventRecord(self).m_MousePosition = *value;
}
void Event_CUSTOM_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    *value = EventRecord(self).m_MousePosition;
}
void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    EventRecord(self).m_Delta = *value;
}
void Event_CUSTOM_Internal_GetMouseDelta(MonoObject* self, Vector2f* value) { *value = EventRecord(self).m_Delta; }
int Event_Get_Custom_PropButton(MonoObject* self) { return EventRecord(self).m_Button; }
void Event_Set_Custom_PropButton(MonoObject* self, int value) { EventRecord(self).m_Button = value; }
int Event_Get_Custom_PropModifiers(MonoObject* self) { return int(EventRecord(self).m_Modifiers); }
void Event_Set_Custom_PropModifiers(MonoObject* self, int value) { EventRecord(self).m_Modifiers = uint32_t(value); }
float Event_Get_Custom_PropPressure(MonoObject* self) { return EventRecord(self).m_Pressure; }
void Event_Set_Custom_PropPressure(MonoObject* self, float value) { EventRecord(self).m_Pressure = value; }
int Event_Get_Custom_PropClickCount(MonoObject* self) { return EventRecord(self).m_ClickCount; }
void Event_Set_Custom_PropClickCount(MonoObject* self, int value) { EventRecord(self).m_ClickCount = value; }
uint16_t Event_Get_Custom_PropCharacter(MonoObject* self) { return EventRecord(self).m_Character; }
void Event_Set_Custom_PropCharacter(MonoObject* self, uint16_t value) { EventRecord(self).m_Character = value; }
int Event_Get_Custom_PropKeyCode(MonoObject* self) { return EventRecord(self).m_KeyCode; }
// The record holds 16 bits, so values outside -32768 to 32767 wrap: 70000 is stored as 4464.
void Event_Set_Custom_PropKeyCode(MonoObject* self, int value) { EventRecord(self).m_KeyCode = int16_t(value); }

MonoString* Event_Get_Custom_PropCommandName(MonoObject* self)
{
    const char* name = EventRecord(self).m_CommandName;
    // A record without a command name reads as an empty string, so scripts need no null check.
    return scripting_string_new(name != nullptr ? name : "");
}

void Event_Set_Custom_PropCommandName(MonoObject* self, ICallString name)
{
    // The UTF-8 text is a temporary that dies at the end of this statement, so the pointer is good
    // only during the call.
    EventRecord(self).SetCommandName(name.AsUTF8().c_str());
}

void Event_CUSTOM_Internal_SetNativeEvent(void* native)
{
    if (GUIState* state = GetGUIStatePtr())
        state->SetNativeEvent(static_cast<InputEvent*>(native));
}

// Using an event changes just its type; position, key and the other fields stay readable. The raw
// type reads as kUsed too.
void Event_CUSTOM_Use(MonoObject* self) { EventRecord(self).m_Type = kUsed; }

bool Event_CUSTOM_PopEvent(MonoObject* target)
{
    InputEvent& record = EventRecord(target);
    InputEventQueue* queue = GetInputEventQueue();
    // False covers both a missing queue and a failed PopFront, so a script loop that pops until
    // false ends in either case.
    return queue != nullptr && queue->PopFront(record);
}

int Event_CUSTOM_GetEventCount()
{
    const InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr ? queue->GetCount() : 0;
}
} // namespace
