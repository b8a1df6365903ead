#pragma once
// The reference-counted base of background operations (level loads, resource loads, asset
// bundle loads). An operation starts with one reference, owned by its creator; the preload
// manager takes another while the operation is queued. Its completion callback record runs once:
// when the operation is retired, or (user-data part only) when it is cancelled.
#include <atomic>

class AsyncOperation
{
public:
    // Called with the object behind the stored reference (the managed wrapper, when there is one).
    typedef void ObjectCallback(AsyncOperation& operation, void* object);
    typedef void UserDataCallback(void* userData);

    AsyncOperation() : m_RefCount(1) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the operation when the last reference goes.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // An operation that does not say otherwise is done from the start.
    virtual bool IsDone() const { return true; }
    // From 0 to 1.
    virtual float GetProgress() const { return IsDone() ? 1.0f : 0.0f; }

    void SetObjectCallback(ObjectCallback* callback, void* object)
    {
        m_ObjectCallback = callback;
        m_CallbackObject = object;
    }
    void SetUserDataCallback(UserDataCallback* callback, void* userData)
    {
        m_UserDataCallback = callback;
        m_CallbackUserData = userData;
    }

    // A waiter has set a callback that has not run yet.
    bool HasCompletionCallback() const { return m_ObjectCallback != nullptr || m_UserDataCallback != nullptr; }

    // Completion: the object callback, then the user-data callback; both are cleared first, so
    // a second call does nothing.
    void InvokeObjectCallbackOnce();
    // Cancellation: only the user-data callback, then cleared.
    void InvokeUserDataCallbackOnce();

protected:
    virtual ~AsyncOperation() {}

private:
    std::atomic<int> m_RefCount;
    ObjectCallback* m_ObjectCallback = nullptr;
    void* m_CallbackObject = nullptr;
    UserDataCallback* m_UserDataCallback = nullptr;
    void* m_CallbackUserData = nullptr;
};
