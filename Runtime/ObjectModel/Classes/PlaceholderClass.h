#pragma once
// Stand-in classes for subsystems that are not built yet. Such a class has only what lets it be
// registered, produced and transferred: its identity, a constructor and a Transfer body that
// transfers its base's fields and nothing else. When a subsystem is built, its own class
// replaces the stand-in (same name, class ID and base), and the line here goes away.
#include "Runtime/ObjectModel/BaseObject/Object.h"

// In a header: the class, with further members when given.
#define DECLARE_PLACEHOLDER_CLASS_WITH(TYPE, PARENT, REGISTER_MACRO, ...) \
    class TYPE : public PARENT \
    { \
        REGISTER_MACRO(TYPE, PARENT) \
        DECLARE_OBJECT_SERIALIZE(TYPE) \
\
    public: \
        TYPE(MemLabelId label, ObjectCreationMode mode); \
        __VA_ARGS__ \
    };
#define DECLARE_PLACEHOLDER_CLASS(TYPE, PARENT, REGISTER_MACRO) \
    DECLARE_PLACEHOLDER_CLASS_WITH(TYPE, PARENT, REGISTER_MACRO, )
// A stand-in derived directly from Behaviour: it joins no behaviour manager, since it has no
// per-frame work until its subsystem is built.
#define DECLARE_PLACEHOLDER_BEHAVIOUR(TYPE, REGISTER_MACRO) \
    DECLARE_PLACEHOLDER_CLASS_WITH( \
        TYPE, Behaviour, REGISTER_MACRO, void AddToManager() override {} void RemoveFromManager() override{})

// In the .cpp (which includes ObjectTransferKinds.h): constructor, transfer body, registration.
#define IMPLEMENT_PLACEHOLDER_CLASS(TYPE) \
    TYPE::TYPE(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {} \
    template<class TransferFunction> void TYPE::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); } \
    IMPLEMENT_REGISTER_CLASS(TYPE) \
    IMPLEMENT_OBJECT_SERIALIZE(TYPE)
