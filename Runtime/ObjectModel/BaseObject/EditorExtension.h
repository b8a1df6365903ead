#pragma once
// EditorExtension (class 18): the common base of game objects, components and named objects. It
// adds no data in the player.
#include "Runtime/ObjectModel/BaseObject/Object.h"

class EditorExtension : public Object
{
    REGISTER_CLASS(EditorExtension, Object)
    DECLARE_OBJECT_SERIALIZE(EditorExtension)

public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};
