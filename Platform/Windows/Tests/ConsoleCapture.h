#pragma once
// Collects what is printed to the console (printf_console and its siblings) while it exists,
// for tests of messages the platform services print rather than log.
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
