#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the download tests: one thread answers one
// connection at a time from a table of paths. Each answer is the raw response text the test
// wants (status line, headers, body), so that status codes, redirects and announced sizes are
// exactly what a test sets up. The request received last is kept for the test to look at.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LocalHTTPServer
{
public:
    // The response for a request (its whole text); the default answers 404.
    typedef std::function<void(int socket, const std::string& request)> Answer;

    LocalHTTPServer()
    {
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 8) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LocalHTTPServer()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Listener >= 0)
            close(m_Listener);
    }

    bool Started() const { return m_Port != 0; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

    void Set(const std::string& path, const std::string& response)
    {
        SetAnswer(path, [response](int socket, const std::string&) { SendAll(socket, response); });
    }
    void SetAnswer(const std::string& path, Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Answers[path] = std::move(answer);
    }
    std::string LastRequest() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastRequest;
    }

    static void SendAll(int socket, const std::string& text)
    {
        for (size_t sent = 0; sent < text.size();)
        {
            const ssize_t n = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }
    // A complete response with a body and its length.
    static std::string Response(const std::string& status, const std::string& body, const std::string& headers = "")
    {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
               "Connection: close\r\n\r\n" + body;
    }

private:
    void Serve()
    {
        while (!m_Stop)
        {
            pollfd waiting = {m_Listener, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = accept(m_Listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const std::string request = ReadRequest(client);
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_LastRequest = request;
                const size_t pathStart = request.find(' ') + 1;
                const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
                const auto found = m_Answers.find(path);
                if (found != m_Answers.end())
                    answer = found->second;
            }
            if (answer)
                answer(client, request);
            else
                SendAll(client, Response("404 Not Found", "no such page"));
            shutdown(client, SHUT_WR);
            close(client);
        }
    }
    // The request line, its headers and a body of the announced length.
    static std::string ReadRequest(int socket)
    {
        std::string request;
        char buffer[4096];
        size_t bodyStart = std::string::npos, bodyLength = 0;
        while (bodyStart == std::string::npos || request.size() < bodyStart + bodyLength)
        {
            pollfd waiting = {socket, POLLIN, 0};
            if (poll(&waiting, 1, 2000) <= 0)
                break;
            const ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
            if (bodyStart == std::string::npos && request.find("\r\n\r\n") != std::string::npos)
            {
                bodyStart = request.find("\r\n\r\n") + 4;
                const size_t length = request.find("Content-Length: ");
                if (length != std::string::npos && length < bodyStart)
                    bodyLength = std::stoul(request.substr(length + 16));
            }
        }
        return request;
    }

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::map<std::string, Answer> m_Answers;
    std::string m_LastRequest;
};
