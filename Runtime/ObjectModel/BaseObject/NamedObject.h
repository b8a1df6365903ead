#pragma once
// NamedObject (class 130, abstract): the base of every asset (meshes, textures, materials, clips,
// fonts ...). It adds the object's name, an interned constant string: names of the common string
// buffer cost nothing, others get one block (with the object's own memory label when set through
// SetName, with kMemString when read from a file). A new named object has the empty name.
#include "Runtime/ObjectModel/BaseObject/EditorExtension.h"
#include "Runtime/ObjectModel/ConstantString.h"

class NamedObject : public EditorExtension
{
    REGISTER_ABSTRACT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(NamedObject)

public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override;
    // A text equal to the current name (byte comparison) leaves the interned name untouched.
    void SetName(const char* name) override;

    const ConstantString& GetNameConstantString() const { return m_Name; }

protected:
    ConstantString m_Name;
};
