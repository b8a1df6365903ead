#pragma once
// Collects every console record (plain prints and log messages alike) while it exists, for
// tests of what the scripting host prints. One capture at a time; main thread.
#include <string>
#include <string_view>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsoleCapture(&Append, &m_Text); }
    ~ConsoleCapture() { SetConsoleCapture(nullptr, nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Text() const { return m_Text; }
    bool Contains(std::string_view part) const { return m_Text.find(part) != std::string::npos; }
    int Count(std::string_view part) const
    {
        int count = 0;
        for (size_t at = m_Text.find(part); at != std::string::npos; at = m_Text.find(part, at + 1))
            ++count;
        return count;
    }

private:
    static void Append(LogType, const char* text, void* userData) { *static_cast<std::string*>(userData) += text; }

    std::string m_Text;
};
