// KavriEngine.Behaviour: switching behaviours on and off.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

namespace
{
// Forwards the enabled switch to the native behaviour; isActiveAndEnabled instead asks whether the
// behaviour is currently added to its manager, so it can differ from enabled.
bool Behaviour_Get_Custom_PropEnabled(MonoObject* self) { return ScriptingSelf<Behaviour>(self).GetEnabled(); }

void Behaviour_Set_Custom_PropEnabled(MonoObject* self, bool value)
{
    ScriptingSelf<Behaviour>(self).SetEnabled(value);
}

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(MonoObject* self)
{
    return ScriptingSelf<Behaviour>(self).IsAddedToManager();
}
} // namespace
