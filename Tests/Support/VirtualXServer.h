#pragma once
// A virtual X server (Debian's Xvfb) for tests that open real windows, and a look at a window
// from outside through xwininfo. The server gets a display number of its own, is waited for
// until its socket exists and is stopped by the destructor. Available() tells whether the
// programs are installed; tests skip, saying why, when they are not.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class VirtualXServer
{
public:
    static bool Available()
    {
        return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xwininfo", X_OK) == 0 &&
               access("/usr/bin/xdotool", X_OK) == 0;
    }

    // A screen of width x height at 24 bits; Started() says whether it came up.
    VirtualXServer(int width, int height) : m_Number(40 + static_cast<int>(getpid() % 200))
    {
        const std::string display = Display();
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* arguments[] = {"Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
        if (posix_spawn(&m_Server, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
        {
            m_Server = 0;
            return;
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(m_Number);
        struct stat status;
        for (int i = 0; i < 500 && stat(socket.c_str(), &status) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_Started = stat(socket.c_str(), &status) == 0;
    }
    ~VirtualXServer()
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    bool Started() const { return m_Started; }
    // ":<number>", the value for DISPLAY.
    std::string Display() const { return ":" + std::to_string(m_Number); }

    // The standard output of a command line made of fixed words only.
    static std::string RunCommand(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
        {
            char buffer[512];
            while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
                output += buffer;
            pclose(pipe);
        }
        return output;
    }

    struct Geometry
    {
        int x = -1, y = -1, width = -1, height = -1;
        bool operator==(const Geometry&) const = default;
    };

    // The window's place and size as the server reports them; -1 everywhere when no window has
    // that title.
    Geometry WindowGeometry(const std::string& title) const
    {
        const std::string report = RunCommand("xwininfo -display " + Display() + " -name " + title);
        return {Field(report, "Absolute upper-left X:"), Field(report, "Absolute upper-left Y:"), Field(report, "Width:"),
                Field(report, "Height:")};
    }

private:
    // One number of xwininfo's report ("  Width: 800").
    static int Field(const std::string& report, const char* name)
    {
        const size_t at = report.find(name);
        return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + std::strlen(name));
    }

    int m_Number;
    pid_t m_Server = 0;
    bool m_Started = false;
};
