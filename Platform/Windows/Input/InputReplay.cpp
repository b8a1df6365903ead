/*
 * Turns a text script into timed key messages for a window. Loading parses the whole text into a
 * list of entries and installs it in one shared replay state, with a cursor at its start. Pumping
 * sends the entries at the cursor that are due and stops at the first that is not, so nothing
 * overtakes an earlier entry. Unloading empties the state, after which pumping does nothing until
 * the next load.
 */
#include "Platform/Windows/Input/InputReplay.h"
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "External/Win32/Keyboard.h"
#include "External/Win32/Window.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/VirtualKeys.h"

namespace
{
struct Replay
{
    std::vector<InputReplayEntry> entries;
    // Index of the first entry not yet sent; a load or unload puts it back to 0.
    size_t next = 0;
    bool loaded = false;
};

Replay s_Replay;

// The virtual key whose messages the input devices turn into the key; 0 for none.
int VirtualKeyOfKey(int key)
{
    // When several virtual keys give the same key, the lowest one is taken.
    for (int virtualKey = 1; virtualKey < 256; ++virtualKey)
        if (GetVirtualKeyCode(virtualKey) == key)
            return virtualKey;
    return 0;
}

std::string LineMessage(const std::string& fileName, int line, const std::string& what)
{
    return "-replay-input: '" + fileName + "' line " + std::to_string(line) + ": " + what;
}
} // namespace

bool ParseInputReplay(const std::string& text, const std::string& fileName, std::vector<InputReplayEntry>& entries,
                      std::string& error)
{
    entries.clear();
    std::istringstream lines(text);
    std::string line;
    int level = 0, number = 0;
    float lastSeconds = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        if (parts[0] == "level")
        {
            char* end = nullptr;
            // The whole word must be a number: "level 3" gives 3, while "level 3x" leaves end at
            // the x. With a wrong count of words end stays null, so the size test has to come
            // first in the condition below.
            const long value = parts.size() == 2 ? std::strtol(parts[1].c_str(), &end, 10) : -1;
            if (parts.size() != 2 || *end != '\0' || value < 0 || value > 100000)
            {
                error = LineMessage(fileName, number, "expected \"level <index>\"");
                return false;
            }
            level = int(value);
            lastSeconds = 0;
            continue;
        }
        // The key name may hold blanks ("left shift"): everything between the time and the state.
        if (parts.size() < 3)
        {
            error = LineMessage(fileName, number, "expected \"<seconds> <key> down|up\"");
            return false;
        }
        char* end = nullptr;
        const float seconds = std::strtof(parts[0].c_str(), &end);
        // The negated comparison also rejects NaN, which strtof can return.
        if (*end != '\0' || !(seconds >= 0) || seconds > 1e6f)
        {
            error = LineMessage(fileName, number, "'" + parts[0] + "' is not a time in seconds");
            return false;
        }
        if (seconds < lastSeconds)
        {
            error = LineMessage(fileName, number, "the times of a level must not go back");
            return false;
        }
        const std::string& state = parts.back();
        if (state != "down" && state != "up")
        {
            error = LineMessage(fileName, number, "'" + state + "' is neither down nor up");
            return false;
        }
        std::string name = parts[1];
        // "2.5 left shift down" has four parts: the name starts as "left", the loop adds "shift"
        // and stops before the state.
        for (size_t i = 2; i + 1 < parts.size(); ++i)
            name += " " + parts[i];
        const int key = StringToKey(name);
        const int virtualKey = key != 0 ? VirtualKeyOfKey(key) : 0;
        if (virtualKey == 0)
        {
            error = LineMessage(fileName, number, "'" + name + "' is not a key of the keyboard");
            return false;
        }
        lastSeconds = seconds;
        entries.push_back(InputReplayEntry{level, seconds, virtualKey, state == "down"});
    }
    return true;
}

bool LoadInputReplay(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf()))
    {
        error = "-replay-input: cannot read '" + path + "'";
        return false;
    }
    std::vector<InputReplayEntry> entries;
    if (!ParseInputReplay(text.str(), path, entries, error))
        return false;
    // Installed only after a full parse, so a failed load leaves the earlier replay and its cursor
    // as they were.
    s_Replay.entries = std::move(entries);
    s_Replay.next = 0;
    s_Replay.loaded = true;
    return true;
}

bool IsInputReplayLoaded() { return s_Replay.loaded; }

void PumpInputReplay(HWND window, int loadedLevel, float timeSinceLevelLoad)
{
    while (s_Replay.next < s_Replay.entries.size())
    {
        const InputReplayEntry& entry = s_Replay.entries[s_Replay.next];
        // An entry for another level holds back everything behind it, even entries for the loaded
        // level.
        if (entry.level != loadedLevel || timeSinceLevelLoad < entry.seconds)
            return;
        // Advanced before sending, because SendMessage runs the window procedure before it
        // returns: a nested pump from there goes on with the next entry and does not repeat this
        // one.
        ++s_Replay.next;
        // As the keyboard sends them: a press of one repeat; a release of a key that was down.
        const LPARAM lParam = entry.down ? LPARAM(1) : LPARAM(1 | kKeyPreviousStateBit | kKeyTransitionBit);
        SendMessage(window, entry.down ? WM_KEYDOWN : WM_KEYUP, WPARAM(entry.virtualKey), lParam);
    }
}

void UnloadInputReplay() { s_Replay = Replay(); }
