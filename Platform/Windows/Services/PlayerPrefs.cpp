#include "Platform/Windows/Services/PlayerPrefs.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "External/Win32/Registry.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
// Value names match without regard to ASCII case, as the store's do.
std::string FoldedName(const KavriStr& name)
{
    std::string folded(name.data(), name.size());
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The values of one product's key as this process sees them: what was read from the store,
// overlaid with the changes that have not reached it yet (inside a batch, or after a failed
// write).
struct PreferenceState
{
    std::mutex lock;
    std::string keyPath; // of the loaded values and the changes
    bool loaded = false;
    std::unordered_map<std::string, RegistryValue> stored; // by folded name
    std::vector<RegistryChange> changes;                   // in the order they were made
    std::unordered_map<std::string, size_t> changeIndex;   // folded name -> index in changes
    int batchDepth = 0;                                    // open PlayerPrefsBatch scopes
};

PreferenceState& State()
{
    static PreferenceState* state = new PreferenceState;
    return *state;
}

// A key path of its own: deleting it takes this game's preferences only. An empty name or one
// holding "\" would make "Software\<company>\<product>" name another key, one that other
// games' keys may sit in or share.
bool IsOwnKeyName(const KavriStr& name) { return !name.empty() && name.find('\\') == KavriStr::npos; }

KavriStr CurrentKeyPath()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? PlayerPrefsKeyPath(settings->companyName, settings->productName) : KavriStr();
}

bool SaveLocked(PreferenceState& state)
{
    if (state.changes.empty())
        return true;
    if (!RegistryApplyChanges(state.keyPath.c_str(), state.changes))
        return false;
    // The values read before stay valid with the changes applied to them.
    if (state.loaded)
    {
        for (RegistryChange& change : state.changes)
        {
            const std::string folded = FoldedName(KavriStr(change.name.c_str()));
            if (change.remove)
                state.stored.erase(folded);
            else
                state.stored[folded] = std::move(change.value);
        }
    }
    state.changes.clear();
    state.changeIndex.clear();
    return true;
}

// Outside a batch every change reaches the store as it is made. False when that write failed
// (the change stays gathered and is written with the next one).
bool WriteThroughLocked(PreferenceState& state) { return state.batchDepth > 0 || SaveLocked(state); }

// Points the state at the current settings' key; changes gathered for another key are saved
// first. False when there are no player settings.
bool SelectKeyLocked(PreferenceState& state)
{
    const KavriStr keyPath = CurrentKeyPath();
    if (keyPath.empty())
        return false;
    if (state.keyPath != keyPath.c_str())
    {
        SaveLocked(state);
        state.changes.clear();
        state.changeIndex.clear();
        state.keyPath.assign(keyPath.data(), keyPath.size());
        state.loaded = false;
    }
    return true;
}

void LoadLocked(PreferenceState& state)
{
    if (state.loaded)
        return;
    state.stored.clear();
    std::vector<RegistryNamedValue> values;
    bool damaged = false;
    RegistryReadKey(state.keyPath.c_str(), values, &damaged);
    if (damaged)
    {
        WarningString(Format("The player preferences in \"%s\" were damaged; the unreadable entries are ignored and "
                             "replaced on the next save.",
                             state.keyPath.c_str()));
    }
    for (RegistryNamedValue& entry : values)
        state.stored[FoldedName(KavriStr(entry.name.c_str()))] = std::move(entry.value);
    state.loaded = true;
}

// The value under that name as this process sees it; null when there is none.
const RegistryValue* FindLocked(PreferenceState& state, const KavriStr& name)
{
    const std::string folded = FoldedName(name);
    auto change = state.changeIndex.find(folded);
    if (change != state.changeIndex.end())
    {
        const RegistryChange& pending = state.changes[change->second];
        return pending.remove ? nullptr : &pending.value;
    }
    LoadLocked(state);
    auto found = state.stored.find(folded);
    return found != state.stored.end() ? &found->second : nullptr;
}

void ChangeLocked(PreferenceState& state, const KavriStr& name, bool remove, RegistryValue value)
{
    const std::string folded = FoldedName(name);
    auto existing = state.changeIndex.find(folded);
    RegistryChange change;
    change.name.assign(name.data(), name.size());
    change.remove = remove;
    change.value = std::move(value);
    if (existing != state.changeIndex.end())
    {
        state.changes[existing->second] = std::move(change);
        return;
    }
    state.changeIndex.emplace(folded, state.changes.size());
    state.changes.push_back(std::move(change));
}

// The value under the hashed name, else under the plain one.
const RegistryValue* FindPreferenceLocked(PreferenceState& state, const KavriStr& key)
{
    const RegistryValue* value = FindLocked(state, PlayerPrefsValueName(key));
    return value != nullptr ? value : FindLocked(state, key);
}

enum SetResult
{
    kNoKey,
    kWritten,
    kWriteFailed
};

SetResult SetPreference(const KavriStr& key, uint32_t type, const void* data, size_t size)
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!SelectKeyLocked(state))
        return kNoKey;
    RegistryValue value;
    value.type = type;
    value.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    ChangeLocked(state, PlayerPrefsValueName(key), false, std::move(value));
    return WriteThroughLocked(state) ? kWritten : kWriteFailed;
}

bool IsNumberType(uint32_t type) { return type == kRegistryBinary || type == kRegistryDword; }

void PutLittleEndian(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLittleEndian(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

// The bytes of a number preference: REG_BINARY or REG_DWORD of exactly `size` bytes.
bool ReadNumberBytes(const KavriStr& key, uint8_t* out, size_t size)
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!SelectKeyLocked(state))
        return false;
    const RegistryValue* value = FindPreferenceLocked(state, key);
    if (value == nullptr || !IsNumberType(value->type) || value->data.size() != size)
        return false;
    std::memcpy(out, value->data.data(), size);
    return true;
}

void SaveAtShutdown()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    SaveLocked(state);
}

RegisterRuntimeInitializeAndCleanup s_PlayerPrefsCallbacks(nullptr, SaveAtShutdown);
}

uint32_t PlayerPrefsHashKey(const char* key, size_t length)
{
    uint32_t hash = 5381;
    for (size_t i = 0; i < length && key[i] != '\0'; ++i)
        hash = (hash * 33) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key[i])));
    return hash;
}

KavriStr PlayerPrefsValueName(const KavriStr& key)
{
    return key + "_h" + Format("%u", PlayerPrefsHashKey(key.data(), key.size()));
}

KavriStr PlayerPrefsKeyPath(const KavriStr& companyName, const KavriStr& productName)
{
    return "Software\\" + companyName + "\\" + productName;
}

bool PlayerPrefsSetIntRegistry(const KavriStr& key, int value)
{
    uint8_t bytes[4];
    PutLittleEndian(bytes, static_cast<uint32_t>(value), 4);
    // A number's failed write is not reported; it is written again with the next change.
    return SetPreference(key, kRegistryDword, bytes, sizeof(bytes)) != kNoKey;
}

bool PlayerPrefsSetFloatRegistry(const KavriStr& key, float value)
{
    const double wide = value;
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof(bits));
    uint8_t bytes[8];
    PutLittleEndian(bytes, bits, 8);
    return SetPreference(key, kRegistryDword, bytes, sizeof(bytes)) != kNoKey;
}

bool PlayerPrefsSetStringRegistry(const KavriStr& key, const KavriStr& value)
{
    // With its terminating zero byte.
    return SetPreference(key, kRegistryBinary, value.c_str(), value.size() + 1) == kWritten;
}

int PlayerPrefsGetIntRegistry(const KavriStr& key, int defaultValue)
{
    uint8_t bytes[4];
    if (!ReadNumberBytes(key, bytes, sizeof(bytes)))
        return defaultValue;
    return static_cast<int>(static_cast<uint32_t>(GetLittleEndian(bytes, 4)));
}

float PlayerPrefsGetFloatRegistry(const KavriStr& key, float defaultValue)
{
    uint8_t bytes[8];
    if (!ReadNumberBytes(key, bytes, sizeof(bytes)))
        return defaultValue;
    const uint64_t bits = GetLittleEndian(bytes, 8);
    double wide;
    std::memcpy(&wide, &bits, sizeof(wide));
    return static_cast<float>(wide);
}

KavriStr PlayerPrefsGetStringRegistry(const KavriStr& key, const KavriStr& defaultValue)
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!SelectKeyLocked(state))
        return defaultValue;
    const RegistryValue* value = FindPreferenceLocked(state, key);
    if (value == nullptr || value->data.empty())
        return defaultValue;
    const uint8_t* bytes = value->data.data();
    const size_t size = value->data.size();
    if (value->type == kRegistryString)
    {
        // Text stored by other means is taken only when it is plain ASCII.
        for (size_t i = 0; i < size; ++i)
        {
            if (bytes[i] >= 0x80)
                return defaultValue;
        }
    }
    else if (value->type != kRegistryBinary)
    {
        return defaultValue;
    }
    const void* zero = std::memchr(bytes, 0, size);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : size;
    return KavriStr(reinterpret_cast<const char*>(bytes), length);
}

bool PlayerPrefsHasKeyRegistry(const KavriStr& key)
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return SelectKeyLocked(state) && FindPreferenceLocked(state, key) != nullptr;
}

bool PlayerPrefsDeleteKeyRegistry(const KavriStr& key)
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!SelectKeyLocked(state))
        return false;
    ChangeLocked(state, PlayerPrefsValueName(key), true, RegistryValue());
    ChangeLocked(state, key, true, RegistryValue());
    WriteThroughLocked(state);
    return true;
}

bool PlayerPrefsDeleteAllRegistry()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!SelectKeyLocked(state))
        return false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!IsOwnKeyName(settings->companyName) || !IsOwnKeyName(settings->productName))
    {
        WarningString(Format("PlayerPrefs.DeleteAll did nothing: the company name \"%s\" and product name \"%s\" "
                             "do not name a key of this game alone.",
                             settings->companyName.c_str(), settings->productName.c_str()));
        return false;
    }
    state.changes.clear();
    state.changeIndex.clear();
    state.stored.clear();
    state.loaded = false;
    // The key may not exist yet; nothing to delete is no failure.
    return !RegistryKeyExists(state.keyPath.c_str()) || RegistryDeleteKey(state.keyPath.c_str());
}

bool PlayerPrefsSaveRegistry()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return SaveLocked(state);
}

PlayerPrefsBatch::PlayerPrefsBatch()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.batchDepth;
}

PlayerPrefsBatch::~PlayerPrefsBatch()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (--state.batchDepth == 0)
        SaveLocked(state);
}

void PlayerPrefsReloadRegistry()
{
    PreferenceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.loaded = false;
    state.stored.clear();
}
