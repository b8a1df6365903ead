#pragma once
// Numbers scripts hand to engine setters, checked before they reach the engine: a value the
// engine cannot compute with is refused, and one outside a field's range is clamped, each with
// one message naming the object (its class and name) and the field.
class Object;

// True for a finite value; otherwise logs "<Class> '<name>': <field> must be a finite number,
// not <value>; the old value is kept." as an error and answers false.
bool IsFiniteSetting(const Object& object, const char* className, const char* field, float value);

// The value clamped into [low, high]; a value outside logs "<Class> '<name>': <field> of <value>
// is outside <low> to <high>; <clamped> is used." as a warning. The value must be finite.
float ClampedSetting(const Object& object, const char* className, const char* field, float value, float low,
                     float high);
