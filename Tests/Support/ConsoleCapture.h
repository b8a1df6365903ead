#pragma once
// Collects every console record (plain prints and log messages alike) while it exists, for tests
// of what the engine prints. One capture at a time; records may come from any thread.
#include <mutex>
#include <string>
#include <string_view>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsoleCapture(&Capture, this); }
    ~ConsoleCapture() { SetConsoleCapture(nullptr, nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Text() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Text;
    }
    bool Contains(std::string_view part) const { return Text().find(part) != std::string::npos; }
    int Count(std::string_view part) const
    {
        const std::string text = Text();
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Text.clear();
    }

private:
    static void Capture(LogType, const char* text, void* self)
    {
        ConsoleCapture& capture = *static_cast<ConsoleCapture*>(self);
        std::lock_guard<std::mutex> guard(capture.m_Lock);
        capture.m_Text += text;
    }
    mutable std::mutex m_Lock;
    std::string m_Text;
};
