/*
 * Keeps one input-method record per window, in a map under a single mutex. A context handle is
 * simply the window handle cast to another type, so no separate handles are made or freed. The Imm
 * calls taking a context go through Find, which refuses null, unknown and detached ones. The
 * ImmSystem calls take the window instead and write the record directly; they send no messages, so
 * the caller posts those after filling the record.
 */
#include "External/Win32/Imm.h"

#include <map>
#include <mutex>

namespace
{
// The defaults are what a window has before anything is set: attached, open and with no text.
// Looking up a new key with operator[] creates exactly this.
struct InputContext
{
    bool associated = true;
    bool open = true;
    uint32_t conversion = 0;
    std::u16string composition;
    std::u16string result;
};

struct ImmState
{
    std::mutex lock;
    std::map<uintptr_t, InputContext> contexts; // by window handle; a context's handle is its window's
};

ImmState& Imm()
{
    static ImmState* state = new ImmState;
    return *state;
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Called with the lock held.
InputContext* Find(ImmState& state, HIMC context)
{
    // A detached context is treated as missing although its record stays in the map, so its text
    // and modes are there again once it is reattached.
    if (context == nullptr)
        return nullptr;
    auto found = state.contexts.find(Key(context));
    return found != state.contexts.end() && found->second.associated ? &found->second : nullptr;
}
}

HIMC ImmGetContext(HWND window)
{
    if (window == nullptr)
        return nullptr;
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    // Creates the record on the first request, which is why an unseen window has a context at
    // once.
    InputContext& context = state.contexts[Key(window)];
    return context.associated ? reinterpret_cast<HIMC>(window) : nullptr;
}

// ImmGetContext takes no reference and holds no lock, so there is nothing to give back.
bool ImmReleaseContext(HWND, HIMC) { return true; }

bool ImmAssociateContextEx(HWND window, HIMC, uint32_t flags)
{
    if (window == nullptr || (flags & IACE_DEFAULT) == 0)
        return false;
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    state.contexts[Key(window)].associated = true;
    return true;
}

HIMC ImmAssociateContext(HWND window, HIMC context)
{
    if (window == nullptr)
        return nullptr;
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    InputContext& record = state.contexts[Key(window)];
    // Read before the flag changes, so the caller learns the earlier state: the window's own
    // handle if it was attached, else null.
    HIMC previous = record.associated ? reinterpret_cast<HIMC>(window) : nullptr;
    // Only null or not null matters. A non-null context reattaches the window's own record;
    // another window's context is not shared.
    record.associated = context != nullptr;
    return previous;
}

bool ImmGetCompositionString(HIMC context, uint32_t index, std::u16string& text)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    const InputContext* record = Find(state, context);
    // On failure `text` keeps what the caller had in it.
    if (record == nullptr || (index != GCS_COMPSTR && index != GCS_RESULTSTR))
        return false;
    text = index == GCS_COMPSTR ? record->composition : record->result;
    return true;
}

bool ImmSetCompositionString(HIMC context, uint32_t index, const std::u16string& text)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    InputContext* record = Find(state, context);
    if (record == nullptr || index != SCS_SETSTR)
        return false;
    record->composition = text;
    return true;
}

bool ImmSetOpenStatus(HIMC context, bool open)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    InputContext* record = Find(state, context);
    if (record == nullptr)
        return false;
    record->open = open;
    return true;
}

bool ImmGetOpenStatus(HIMC context)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    const InputContext* record = Find(state, context);
    return record != nullptr && record->open;
}

bool ImmGetConversionStatus(HIMC context, uint32_t& conversion, uint32_t& sentence)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    const InputContext* record = Find(state, context);
    if (record == nullptr)
        return false;
    conversion = record->conversion;
    sentence = 0;
    return true;
}

void ImmSystemSetComposition(HWND window, const std::u16string& composition, const std::u16string& result)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    // Needs no earlier ImmGetContext: the record is created if missing, and is filled even while
    // detached.
    InputContext& record = state.contexts[Key(window)];
    record.composition = composition;
    record.result = result;
}

void ImmSystemSetConversionMode(HWND window, uint32_t conversion)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    state.contexts[Key(window)].conversion = conversion;
}

void ImmSystemForgetWindow(HWND window)
{
    ImmState& state = Imm();
    std::lock_guard<std::mutex> guard(state.lock);
    // Without this, a later window given the same handle value would inherit the old text and
    // modes.
    state.contexts.erase(Key(window));
}
