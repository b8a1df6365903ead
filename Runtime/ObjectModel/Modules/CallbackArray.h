#pragma once
// Fixed-size lists of callbacks. A subsystem or module enters its function into the first free
// slot; the engine calls the list at the moment the list stands for. Twenty slots are enough for
// every module of the player, so a full list drops further registrations without a message.
//
// Registration and invocation run on the main thread; nothing is locked.

// The 20 slots of one signature, all null at construction. Copying copies the 20 pointers.
template<class FunctionPtr> class CallbackArrayBase
{
public:
    typedef FunctionPtr FunctionType;
    enum
    {
        kMaxCallback = 20
    };

    constexpr CallbackArrayBase() : m_Callbacks() {}

    // Stores the function in the first empty slot; dropped when all 20 are taken. A function
    // registered twice takes two slots.
    void Register(FunctionType function)
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] == nullptr)
            {
                m_Callbacks[i] = function;
                return;
            }
        }
    }

    // Clears every slot that holds the function.
    void Unregister(FunctionType function)
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] == function)
                m_Callbacks[i] = nullptr;
        }
    }

    // Whether any slot holds the function.
    bool IsRegistered(FunctionType function) const
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            if (m_Callbacks[i] == function)
                return true;
        }
        return false;
    }

    // The function in a slot (0 .. 19), null when empty.
    FunctionType GetCallback(int slot) const { return m_Callbacks[slot]; }

    // Number of non-null slots.
    int GetRegisteredCount() const
    {
        int count = 0;
        for (int i = 0; i < kMaxCallback; ++i)
            count += m_Callbacks[i] != nullptr ? 1 : 0;
        return count;
    }

protected:
    // Each slot is read when its turn comes, so a callback that registers or unregisters
    // functions while the list runs affects the slots after it.
    template<class... Args> void InvokeWith(Args&&... args) const
    {
        for (int i = 0; i < kMaxCallback; ++i)
        {
            FunctionType function = m_Callbacks[i];
            if (function != nullptr)
                function(args...);
        }
    }

    FunctionType m_Callbacks[kMaxCallback];
};

// Callbacks taking nothing.
class CallbackArray : public CallbackArrayBase<void (*)()>
{
public:
    // Calls every non-null slot in slot order.
    void Invoke() const { InvokeWith(); }
};

// Callbacks taking one argument.
template<class A> class CallbackArray1 : public CallbackArrayBase<void (*)(A)>
{
public:
    void Invoke(A a) const { this->InvokeWith(a); }
};

// Callbacks taking two arguments.
template<class A, class B> class CallbackArray2 : public CallbackArrayBase<void (*)(A, B)>
{
public:
    void Invoke(A a, B b) const { this->InvokeWith(a, b); }
};

// Callbacks taking three arguments.
template<class A, class B, class C> class CallbackArray3 : public CallbackArrayBase<void (*)(A, B, C)>
{
public:
    void Invoke(A a, B b, C c) const { this->InvokeWith(a, b, c); }
};
