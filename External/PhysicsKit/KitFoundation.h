#pragma once
// The kit's host services and its root objects. The host hands the foundation an allocator and
// an error reporter; every kit object and every allocation of the simulation library behind the
// kit goes through that allocator, and every refused call is reported through that reporter.
#include <cstddef>
#include <cstdint>

namespace PhysicsKit
{
enum ErrorCode : int32_t
{
    kErrorNone = 0,
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
    kErrorMaskAll = -1,
};

class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // Memory aligned to 16 bytes; null when there is none.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* block) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;
};

// The kit's version number; CreateFoundation refuses any other.
constexpr uint32_t kKitVersion = 0x03030100;

class Foundation
{
public:
    AllocatorCallback& getAllocator() const { return *m_Allocator; }
    ErrorCallback& getErrorCallback() const { return *m_ErrorCallback; }
    // Codes outside the mask are not passed on to the error callback.
    void setErrorLevel(int32_t mask) { m_ErrorLevel = mask; }
    int32_t getErrorLevel() const { return m_ErrorLevel; }
    void release();

private:
    friend Foundation* CreateFoundation(uint32_t, AllocatorCallback&, ErrorCallback&);
    Foundation(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(&allocator), m_ErrorCallback(&errors)
    {
    }
    AllocatorCallback* m_Allocator;
    ErrorCallback* m_ErrorCallback;
    int32_t m_ErrorLevel = kErrorMaskAll;
};

// One foundation per process: a second one, or a wrong version, gives null (the second reported
// through the first's error callback).
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
Foundation* GetFoundation();

// Through the foundation's error callback, filtered by its error level; nothing without one.
void ReportError(ErrorCode code, const char* file, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// Kit objects come from the foundation's allocator (the process heap while there is none).
void* KitAllocate(size_t size, const char* typeName);
void KitFree(void* block);

template<class T, class... Args> T* KitNew(const char* typeName, Args&&... args)
{
    void* memory = KitAllocate(sizeof(T), typeName);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

template<class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}
} // namespace PhysicsKit

#define KIT_REPORT(code, ...) ::PhysicsKit::ReportError(code, __FILE__, __LINE__, __VA_ARGS__)
