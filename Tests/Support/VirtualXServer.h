#pragma once
// A virtual X server (Debian's Xvfb) for tests that open real windows, and a look at a window
// from outside through xwininfo. The server gets a display number of its own, is waited for
// until it accepts connections and is stopped by the destructor. Available() tells whether the
// programs are installed; tests skip, saying why, when they are not.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class VirtualXServer
{
public:
    static bool Available()
    {
        return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xwininfo", X_OK) == 0 &&
               access("/usr/bin/xdotool", X_OK) == 0;
    }

    // A screen of width x height at 24 bits (and a second screen of secondWidth x secondHeight
    // when those are given: the window system then reports two monitors); Started() says whether
    // it came up. The server picks a free display number itself and tells it through a pipe, so
    // tests running side by side never share one. `withGLX` keeps the server's GLX extension, for
    // clients that draw through it (Wine's Direct3D).
    VirtualXServer(int width, int height, int secondWidth = 0, int secondHeight = 0, bool withGLX = false)
    {
        int numberPipe[2];
        if (pipe(numberPipe) != 0)
            return;
        const std::string fd = std::to_string(numberPipe[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string second = std::to_string(secondWidth) + "x" + std::to_string(secondHeight) + "x24";
        // -noreset: what a test set up on the screen stays when its last client leaves. Clients
        // render through EGL, never the server's GLX, whose start-up alone doubles the server's
        // processor time.
        std::vector<const char*> arguments = {"Xvfb",      "-displayfd", fd.c_str(), "-screen",    "0",  screen.c_str(),
                                              "-nolisten", "tcp",        "-noreset", "-extension", "GLX"};
        if (withGLX)
            arguments.resize(arguments.size() - 2);
        if (secondWidth > 0 && secondHeight > 0)
            arguments.insert(arguments.end(), {"-screen", "1", second.c_str()});
        arguments.push_back(nullptr);
        if (posix_spawn(&m_Server, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(arguments.data()), environ) !=
            0)
            m_Server = 0;
        close(numberPipe[1]);
        // The number arrives once the server accepts connections.
        std::string number;
        char digit;
        while (m_Server > 0 && read(numberPipe[0], &digit, 1) == 1 && digit != '\n')
            number += digit;
        close(numberPipe[0]);
        m_Started = !number.empty();
        m_Number = m_Started ? std::atoi(number.c_str()) : -1;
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
        friend std::ostream& operator<<(std::ostream& out, const Geometry& g)
        {
            return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
        }
    };

    // The window's place and size as the server reports them; -1 everywhere when no window has
    // that title.
    Geometry WindowGeometry(const std::string& title) const
    {
        const std::string report = RunCommand("xwininfo -display " + Display() + " -name " + title);
        return {Field(report, "Absolute upper-left X:"), Field(report, "Absolute upper-left Y:"),
                Field(report, "Width:"), Field(report, "Height:")};
    }

    // Whether a window of that title exists and is mapped (shown).
    bool IsWindowShown(const std::string& title) const
    {
        return RunCommand("xwininfo -display " + Display() + " -name " + title).find("Map State: IsViewable") !=
               std::string::npos;
    }

private:
    // One number of xwininfo's report ("  Width: 800").
    static int Field(const std::string& report, const char* name)
    {
        const size_t at = report.find(name);
        return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + std::strlen(name));
    }

    int m_Number = -1;
    pid_t m_Server = 0;
    bool m_Started = false;
};
