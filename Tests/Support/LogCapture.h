#pragma once
// Collects the text of every message logged (from any thread) while it exists, for tests that
// check what the engine reported. One capture at a time.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace KavriTestSupport
{
class LogCapture
{
public:
    LogCapture()
    {
        Clear();
        AddCleanLogEntryHandler(&Handle);
    }
    ~LogCapture() { RemoveCleanLogEntryHandler(&Handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy, so that messages logged by other threads meanwhile cannot disturb the caller.
    std::string GetText() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Buffer();
    }
    std::string Text() const { return GetText(); }
    bool Contains(std::string_view part) const { return GetText().find(part) != std::string::npos; }
    // How often the text contains the fragment.
    int Count(std::string_view fragment) const
    {
        const std::string text = GetText();
        int count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++count;
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer().clear();
    }

private:
    static std::string& Buffer()
    {
        static std::string s_Text;
        return s_Text;
    }
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static void Handle(LogType, const char* format, va_list arguments)
    {
        char buffer[8192];
        std::vsnprintf(buffer, sizeof(buffer), format, arguments);
        std::lock_guard<std::mutex> lock(Mutex());
        Buffer() += buffer;
    }
};
} // namespace KavriTestSupport
