#pragma once
// The per-class boilerplate of every object class: the static identity members, the factory,
// the registration function, and the binding of the virtual transfer operations to the class's
// templated Transfer body.
//
// In the class (after `class Texture2D : public Texture {`):
//
//     REGISTER_CLASS(Texture2D, Texture)          // or REGISTER_ABSTRACT_CLASS / REGISTER_SEALED_CLASS
//     DECLARE_OBJECT_SERIALIZE(Texture2D)
//   public:
//     Texture2D(MemLabelId label, ObjectCreationMode mode);
//
// In the class's .cpp, after the Transfer body:
//
//     IMPLEMENT_REGISTER_CLASS(Texture2D)         // or _HAS_INIT / _HAS_POSTINIT / _INIT_ONLY
//     IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
//
// IMPLEMENT_REGISTER_CLASS also defines `void RegisterClass_Texture2D()`, the function that hands
// the class's callbacks to RegisterInitializeClassCallback; the library that defines the class
// fills the class's row of the class table with it (SetClassRegistrations, ClassTable.h), and
// RegisterAllCoreClasses and the modules' class-registration callbacks call the filled rows.
// IMPLEMENT_OBJECT_SERIALIZE defines the six VirtualRedirectTransfer overrides and explicitly
// instantiates the Transfer body for every transfer kind, so subclasses in other files can call
// `Super::Transfer(transfer)`. A .cpp that uses it includes
// "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h" (the full transfer kinds).
#include <new>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"

class Object;

// Passed to every factory and to Object::Produce.
enum ObjectCreationMode
{
    // Main thread; an object with a preset instance ID is registered under the object-creation lock.
    kCreationDefault = 0,
    // Made by the loading thread; an object with a preset instance ID is not registered here (the
    // persistent manager registers it later, on the main thread).
    kCreationFromLoadingThread = 1,
    // Registration without taking the object-creation lock (main thread, nothing else loading).
    kCreationWithoutLock = 2
};

// The four optional per-class callbacks (register, initialize, post-initialize, clean-up).
typedef void RegisterClassCallback();

// Stores the callbacks of a class at its class ID (each may be null). A second call for the same
// ID logs an error and replaces the earlier callbacks.
void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initializeClass, RegisterClassCallback* postInitializeClass,
                                     RegisterClassCallback* cleanupClass);

// The factory behind every class's PRODUCE: allocates the class's size with the label (16-byte
// aligned at least) and constructs the object in place; abstract classes produce nothing.
template<class T, bool kAbstract> struct ObjectProducer
{
    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        constexpr size_t alignment = alignof(T) > 16 ? alignof(T) : 16;
        void* memory = malloc_internal(sizeof(T), alignment, label, kAllocateOptionNone, __FILE__, __LINE__);
        return new (memory) T(label, mode);
    }
};

template<class T> struct ObjectProducer<T, true>
{
    static Object* Produce(MemLabelId, ObjectCreationMode) { return nullptr; }
};

#define KAVRI_OBJECT_CLASS_MEMBERS(TYPE, PARENT, ABSTRACT, SEALED) \
public: \
    typedef PARENT Super; \
    static constexpr bool kIsAbstractClass = ABSTRACT; \
    static constexpr bool kIsSealedClass = SEALED; \
    static int GetClassIDStatic() { return ClassID(TYPE); } \
    static const char* GetClassStringStatic() { return #TYPE; } \
    static const char* GetTypeString() { return #TYPE; } \
    static const char* GetPPtrTypeString() { return "PPtr<" #TYPE ">"; } \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode); \
    static void RegisterClass(); \
\
protected: \
    int GetClassIDVirtualInternal() const override { return ClassID(TYPE); } \
\
public:

// A class that can be produced and derived from.
#define REGISTER_CLASS(TYPE, PARENT) KAVRI_OBJECT_CLASS_MEMBERS(TYPE, PARENT, false, false)
// A class that cannot be produced (its factory returns null).
#define REGISTER_ABSTRACT_CLASS(TYPE, PARENT) KAVRI_OBJECT_CLASS_MEMBERS(TYPE, PARENT, true, false)
// A class that no class derives from.
#define REGISTER_SEALED_CLASS(TYPE, PARENT) KAVRI_OBJECT_CLASS_MEMBERS(TYPE, PARENT, false, true)

// PRODUCE, the class's own RegisterClass (base first when the base has no record yet) and
// RegisterClass_TYPE with the given callbacks.
#define IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(TYPE, INITIALIZE, POSTINITIALIZE, CLEANUP) \
    Object* TYPE::PRODUCE(MemLabelId label, ObjectCreationMode mode) \
    { \
        return ObjectProducer<TYPE, TYPE::kIsAbstractClass>::Produce(label, mode); \
    } \
    void TYPE::RegisterClass() \
    { \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr) \
            Super::RegisterClass(); \
        Object::RegisterClass(ClassID(TYPE), Super::GetClassIDStatic(), #TYPE, static_cast<int>(sizeof(TYPE)), \
                              &TYPE::PRODUCE, TYPE::kIsAbstractClass, TYPE::kIsSealedClass); \
    } \
    void RegisterClass_##TYPE() \
    { \
        RegisterInitializeClassCallback(ClassID(TYPE), &TYPE::RegisterClass, INITIALIZE, POSTINITIALIZE, CLEANUP); \
    }

#define IMPLEMENT_REGISTER_CLASS(TYPE) IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(TYPE, nullptr, nullptr, nullptr)
// The class has static InitializeClass and CleanupClass.
#define IMPLEMENT_REGISTER_CLASS_HAS_INIT(TYPE) \
    IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(TYPE, &TYPE::InitializeClass, nullptr, &TYPE::CleanupClass)
// The class has static InitializeClass, PostInitializeClass and CleanupClass.
#define IMPLEMENT_REGISTER_CLASS_HAS_POSTINIT(TYPE) \
    IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(TYPE, &TYPE::InitializeClass, &TYPE::PostInitializeClass, \
                                            &TYPE::CleanupClass)
// The class has a static InitializeClass only.
#define IMPLEMENT_REGISTER_CLASS_INIT_ONLY(TYPE) \
    IMPLEMENT_REGISTER_CLASS_WITH_CALLBACKS(TYPE, &TYPE::InitializeClass, nullptr, nullptr)

// Declares the Transfer body and the six transfer operations every concrete class answers (the
// byte-swapped writer stays Object's empty one: objects are never written byte-swapped).
#define DECLARE_OBJECT_SERIALIZE(TYPE) \
public: \
    template<class TransferFunction> void Transfer(TransferFunction& transfer); \
    using Super::VirtualRedirectTransfer; \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override; \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override; \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;

// Instantiates a class's Transfer body for every transfer kind an object is transferred with
// (Runtime/SerializationTransfer/Transfer/TransferInstantiation.h, which ObjectTransferKinds.h
// includes).
#define INSTANTIATE_OBJECT_TRANSFER(TYPE) INSTANTIATE_TEMPLATE_TRANSFER(TYPE)

// The two type-tree kinds wrap the body in the root node "Base" typed with the class name; the
// streamed kinds and the pointer remapping call the body directly.
#define IMPLEMENT_OBJECT_SERIALIZE(TYPE) \
    void TYPE::VirtualRedirectTransfer(SafeBinaryRead& transfer) \
    { \
        TransferObjectUnderTypeTreeRoot(*this, TYPE::GetTypeString(), transfer); \
    } \
    void TYPE::VirtualRedirectTransfer(ProxyTransfer& transfer) \
    { \
        TransferObjectUnderTypeTreeRoot(*this, TYPE::GetTypeString(), transfer); \
    } \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) { Transfer(transfer); } \
    void TYPE::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); } \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); } \
    void TYPE::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); } \
    INSTANTIATE_OBJECT_TRANSFER(TYPE)
