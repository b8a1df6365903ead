#pragma once
// A local HTTP server for the statistics report's tests: python3's http.server on 127.0.0.1 at a
// port of its own, in a child process. It answers one POST with 200 and writes the request's
// path, content type and body to a file; it gives up after 20 seconds without a request.
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The server; the request file is its first argument, and it prints its port first.
inline constexpr const char* kLocalHttpServerScript = R"(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(sys.argv[1], 'wb') as out:
            out.write(self.path.encode() + b'\n' + self.headers.get('Content-Type', '').encode() + b'\n' + body)
        self.send_response(200)
        self.end_headers()
    def log_message(self, *arguments):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
server.timeout = 20
print(server.server_address[1], flush=True)
server.handle_request()
)";

class LocalHttpServer
{
public:
    explicit LocalHttpServer(const std::string& requestFile)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            execlp("python3", "python3", "-c", kLocalHttpServerScript, requestFile.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char line[32] = {};
        size_t got = 0;
        while (got < sizeof(line) - 1 && read(pipeFds[0], line + got, 1) == 1 && line[got] != '\n')
            ++got;
        close(pipeFds[0]);
        m_Port = atoi(line);
    }
    ~LocalHttpServer()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    int Port() const { return m_Port; }

private:
    pid_t m_Pid = -1;
    int m_Port = 0;
};
