#pragma once
// "-replay-input <file>": key presses read from a text file and fed to the player's own input
// path as the game reaches them, so that a scripted demo (or a test) plays a game through the
// same key messages, input devices and axes as a person at the keyboard, in batch mode too.
//
// The file: one entry a line, "<seconds> <key> down|up", where seconds count from the load of
// the level named by the last "level <index>" line above it (level 0 before any), and the key is
// an input key name as scripts name them ("up", "a", "space", "escape"). "#" starts a comment.
// Entries are sent in file order, each once: an entry waits until its level is the loaded one
// and the level's time (as scripts read Time.timeSinceLevelLoad) has reached its seconds.
// Main thread only.
#include <string>
#include <vector>
#include "External/Win32/WindowMessages.h"

struct InputReplayEntry
{
    int level = 0;
    float seconds = 0;
    int virtualKey = 0;
    bool down = true;
};

// Reads the entries of the file's text; false with a message naming the file and the line.
bool ParseInputReplay(const std::string& text, const std::string& fileName, std::vector<InputReplayEntry>& entries,
                      std::string& error);

// Reads the file for the replay; false with a message when it cannot be read or parsed.
bool LoadInputReplay(const std::string& path, std::string& error);
bool IsInputReplayLoaded();

// Once per idle turn, before the input poll: sends the due entries to the window as key
// messages (WM_KEYDOWN / WM_KEYUP), which its procedure hands to the input devices.
void PumpInputReplay(HWND window, int loadedLevel, float timeSinceLevelLoad);

void UnloadInputReplay();
