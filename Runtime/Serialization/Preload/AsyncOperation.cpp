/*
 * Runs the stored completion callbacks from local copies, after clearing the fields they came
 * from.
 */
#include "Runtime/Serialization/Preload/AsyncOperation.h"

void AsyncOperation::InvokeObjectCallbackOnce()
{
    ObjectCallback* objectCallback = m_ObjectCallback;
    void* object = m_CallbackObject;
    UserDataCallback* userDataCallback = m_UserDataCallback;
    void* userData = m_CallbackUserData;
    m_ObjectCallback = nullptr;
    m_CallbackObject = nullptr;
    m_UserDataCallback = nullptr;
    m_CallbackUserData = nullptr;
    if (objectCallback != nullptr)
        objectCallback(*this, object);
    // Uses locals only, so it still works if the object callback released the last reference. A
    // callback set during that call stays stored.
    if (userDataCallback != nullptr)
        userDataCallback(userData);
}

void AsyncOperation::InvokeUserDataCallbackOnce()
{
    UserDataCallback* userDataCallback = m_UserDataCallback;
    void* userData = m_CallbackUserData;
    m_UserDataCallback = nullptr;
    m_CallbackUserData = nullptr;
    if (userDataCallback != nullptr)
        userDataCallback(userData);
}
