// Downloads through libcurl against a server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Tests/Support/LocalHTTPServer.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A download the test holds; released at the end of the scope.
struct HeldDownload
{
    // Owned by this object, whose destructor releases it once however the scope is left.
    WWW* download;
    explicit HeldDownload(WWW* created) : download(created) {}
    ~HeldDownload() { download->Release(); }
    // A copy would hold the same pointer and release the download a second time.
    HeldDownload(const HeldDownload&) = delete;
    HeldDownload& operator=(const HeldDownload&) = delete;
    WWW* operator->() const { return download; }
    // Some tests call this with no BlockUntilDone before it, so they count on GetData to wait for
    // the end. The explicit size keeps zero bytes in the body, which the gzip test needs.
    std::string Text() const
    {
        const uint8_t* data = download->GetData();
        return std::string(reinterpret_cast<const char*>(data), download->GetSize());
    }
    // A download without an error gives a null pointer or an empty text; both become "" here,
    // since a std::string must not be built from null.
    std::string Error() const
    {
        const char* error = download->GetError();
        return error != nullptr ? error : "";
    }
};

// Null post data together with length -1 makes a plain GET. Null with a positive length is
// refused, as RequestsRefusedAtCreationEndAtOnce shows.
HeldDownload Get(const std::string& url, const WWWHeaders& headers = {})
{
    // The result is constructed directly in the caller's variable, so the deleted copy constructor
    // does not get in the way.
    return HeldDownload(WWW::Create(url.c_str(), nullptr, -1, headers));
}

class WWWDownload : public testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(m_Server.Started()); }
    // gtest builds a new fixture for each test, so paths and recorded requests do not carry over.
    // As a fixture member it also outlives the downloads held in the test body.
    LocalHTTPServer m_Server;
};
} // namespace

TEST_F(WWWDownload, AGetReceivesTheBodyHeadersAndFinalProgress)
{
    m_Server.Set("/hello", LocalHTTPServer::Response("200 OK", "hello world"));
    HeldDownload download = Get(m_Server.Url("/hello"));
    // Reading the text comes first on purpose: it has to wait for the transfer by itself, and the
    // checks below then see a finished download.
    EXPECT_EQ(download.Text(), "hello world");
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download.Error(), "");
    EXPECT_EQ(download->GetProgress(), 1.0f);
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
    EXPECT_EQ(download->GetETA(), 0.0);
    // Every header line as received, each followed by one more line end.
    const std::string headers = download->GetResponseHeaders();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n\r\n", 0), 0u) << headers;
    EXPECT_NE(headers.find("Content-Length: 11\r\n\r\n"), std::string::npos) << headers;
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());
}

TEST_F(WWWDownload, TheVersionHeaderGoesWithHttpUrlsOnly)
{
    m_Server.Set("/headers", LocalHTTPServer::Response("200 OK", "ok"));
    {
        // The caller's own X-Kavri-Version must lose to the player's value, while the unrelated
        // X-Game header passes through unchanged.
        HeldDownload download = Get(m_Server.Url("/headers"), {{"X-Kavri-Version", "mine"}, {"X-Game", "orbit"}});
        download->BlockUntilDone();
        const std::string request = m_Server.LastRequest();
        EXPECT_NE(request.find("X-Kavri-Version: 5.0.0f4\r\n"), std::string::npos) << request;
        EXPECT_EQ(request.find("mine"), std::string::npos) << request;
        EXPECT_NE(request.find("X-Game: orbit\r\n"), std::string::npos) << request;
        EXPECT_NE(request.find("User-Agent: KavriPlayer/5.0.0f4 ("), std::string::npos) << request;
    }
    // Scheme names are compared as written: "HTTP" in capitals is not "http".
    const std::string capitals = "HTTP://127.0.0.1:" + m_Server.Url("/headers").substr(17);
    // The scheme's case does not matter to libcurl, so this request still reaches the server. The
    // download above did send the version header, so its request, if still the last one, would
    // fail the check below.
    HeldDownload download = Get(capitals);
    download->BlockUntilDone();
    EXPECT_EQ(m_Server.LastRequest().find("X-Kavri-Version"), std::string::npos) << m_Server.LastRequest();
}

TEST_F(WWWDownload, StatusesFromFourHundredOnAreErrors)
{
    struct Case
    {
        const char* path;
        std::string response;
        const char* error;
    };
    // The expected error is the status line without its HTTP version. The carriage return stays at
    // its end and only the line feed is gone, hence "404 Not Found\r".
    const Case cases[] = {
        {"/missing", LocalHTTPServer::Response("404 Not Found", "gone"), "404 Not Found\r"},
        {"/broken", LocalHTTPServer::Response("500 Internal Server Error", ""), "500 Internal Server Error\r"},
        {"/fine", LocalHTTPServer::Response("204 No Content", ""), ""},
        // A redirect to a missing page fails as the page's own status says.
        {"/moved", LocalHTTPServer::Response("302 Found", "", "Location: /missing\r\n"), "404 Not Found\r"},
    };
    // The redirect case needs this page, so it is set before the loop and does not depend on the
    // order of the table.
    m_Server.Set("/missing", cases[0].response);
    for (const Case& c : cases)
    {
        m_Server.Set(c.path, c.response);
        HeldDownload download = Get(m_Server.Url(c.path));
        download->BlockUntilDone();
        EXPECT_EQ(download.Error(), c.error) << c.path;
    }
}

TEST_F(WWWDownload, APostSendsItsBodyWithItsLength)
{
    // Answers with whatever follows the blank line of the request; the 4 skips the "\r\n\r\n"
    // itself.
    m_Server.SetAnswer("/echo", [](int socket, const std::string& request) {
        LocalHTTPServer::SendAll(socket,
                                 LocalHTTPServer::Response("200 OK", request.substr(request.find("\r\n\r\n") + 4)));
    });
    const std::string body = "score=42&name=orbit";
    // The length is passed separately, as the post data is raw bytes with no terminator counted.
    // These 19 characters are what the Content-Length check below expects.
    HeldDownload download(WWW::Create(m_Server.Url("/echo").c_str(), reinterpret_cast<const uint8_t*>(body.data()),
                                      int(body.size()), {}));
    EXPECT_EQ(download.Text(), body);
    EXPECT_EQ(m_Server.LastRequest().rfind("POST /echo ", 0), 0u);
    EXPECT_NE(m_Server.LastRequest().find("Content-Length: 19\r\n"), std::string::npos);
    EXPECT_EQ(download->GetUploadProgress(), 1.0f);
}

TEST_F(WWWDownload, RequestsRefusedAtCreationEndAtOnce)
{
    const uint8_t byte = 0;
    struct Case
    {
        const uint8_t* post;
        int length;
        const char* error;
    };
    // The two ways pointer and length can disagree: a buffer with no bytes, and bytes with no
    // buffer.
    const Case cases[] = {
        {&byte, 0, "Error when creating request. POST request with a zero-sized post buffer is not supported."},
        {nullptr, 5, "Internal error when creating request. Post data is NULL but length is larger than 0"},
    };
    for (const Case& c : cases)
    {
        HeldDownload download(WWW::Create(m_Server.Url("/never").c_str(), c.post, c.length, {}));
        // Checked without BlockUntilDone, because a refused request must already be finished when
        // Create returns.
        EXPECT_TRUE(download->IsDone()) << c.error;
        EXPECT_EQ(download->GetProgress(), 1.0f) << c.error;
        EXPECT_EQ(download.Error(), c.error);
        EXPECT_EQ(download->GetSize(), 0u) << c.error;
    }
}

TEST_F(WWWDownload, ACancelledDownloadEndsWithItsError)
{
    std::atomic<bool> release{false};
    // Sends 11 of the 100000 announced bytes, then holds the connection open for up to 500 waits
    // of 10 ms, about five seconds, so the transfer cannot complete by itself.
    m_Server.SetAnswer("/slow", [&release](int socket, const std::string&) {
        LocalHTTPServer::SendAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nfirst bytes");
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    HeldDownload download = Get(m_Server.Url("/slow"));
    // The announced size is reserved at once and the first bytes arrive.
    for (int i = 0; i < 500; ++i)
    {
        // The partial size changes while the transfer runs, so it is read under the lock.
        WWWPartialDataLock lock(*download.download);
        if (download->GetPartialSize() > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(download->IsDone());
    // An estimate is possible because the length was announced and some bytes have come in.
    EXPECT_GT(download->GetETA(), 0.0);
    {
        KavriTestSupport::LogCapture log;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which has not completed the download "
                                 "yet.\nYou need to yield the download or wait until isDone returns true."))
            << log.Text();
    }
    // Cancelled while the server still holds the connection, so the end comes from the cancel and
    // not from a closed connection. That is why release is set only after BlockUntilDone.
    download->Cancel();
    download->BlockUntilDone();
    release = true;
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download.Error(), "WWW request was cancelled");
    KavriTestSupport::LogCapture log;
    // Being done is not enough: a download that ended with an error is still refused, now with
    // that error in the log.
    EXPECT_FALSE(download->HasDownloadedOrMayBlock());
    EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which had the following error when "
                             "downloading.\nWWW request was cancelled"))
        << log.Text();
}

TEST_F(WWWDownload, TransportFailuresCarryTheTransportsMessage)
{
    // A port nobody listens on: the connection is refused.
    const int port = [] {
        LocalHTTPServer closed;
        return std::stoi(closed.Url("/").substr(17));
    }();
    HeldDownload download = Get("http://127.0.0.1:" + std::to_string(port) + "/");
    download->BlockUntilDone();
    // The wording belongs to the transport, so only its presence is checked.
    EXPECT_NE(download.Error(), "");
    EXPECT_EQ(download->GetProgress(), 1.0f);
}

TEST(WWWFile, LocalFilesAreReadAndMayBeReadBeforeTheyAreDone)
{
    // The process id keeps test processes running at the same time from sharing one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kavri-www-" + std::to_string(getpid()) + ".txt");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the download opens it.
    std::ofstream(file) << "local bytes";
    {
        HeldDownload download = Get("FILE://" + file.string());
        // For a local file the answer is true without waiting first, where an unfinished HTTP
        // download logs an error and gives false.
        EXPECT_TRUE(download->HasDownloadedOrMayBlock());
        EXPECT_EQ(download.Text(), "local bytes");
        EXPECT_EQ(download.Error(), "");
    }
    std::filesystem::remove(file);
}

namespace
{
// Sets the download size limit for a scope.
struct SizeLimitScope
{
    // Initialised before the constructor body runs, so it holds the limit from before the change.
    // The limit is shared by all downloads and has to be put back for later tests.
    uint64_t saved = WWW::GetSizeLimit();
    explicit SizeLimitScope(uint64_t limit) { WWW::SetSizeLimit(limit); }
    ~SizeLimitScope() { WWW::SetSizeLimit(saved); }
};
} // namespace

TEST_F(WWWDownload, BodiesPastTheSizeLimitEndTheDownloadWithAnError)
{
    // 1 << 20 is the 1048576 named in the expected error.
    SizeLimitScope limit(1 << 20);
    // An endless chunked body (the server stops after 64 MiB or when the download hangs up).
    m_Server.SetAnswer("/endless", [](int socket, const std::string&) {
        LocalHTTPServer::SendAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Chunk sizes are hexadecimal: 10000 is 65536 bytes, and 1024 such chunks make the 64 MiB.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        // When the download hangs up, send fails and the loop ends. MSG_NOSIGNAL keeps that
        // failure from raising SIGPIPE, which would kill the test process.
        for (int i = 0; i < 1024; ++i)
            if (send(socket, chunk.data(), chunk.size(), MSG_NOSIGNAL) != ssize_t(chunk.size()))
                return;
    });
    m_Server.Set("/announced", "HTTP/1.1 200 OK\r\nContent-Length: 10000000000\r\n\r\nfirst bytes");
    // Three ways past the limit: a body of unknown length, an announced length that is already too
    // large, and a local file that never ends.
    const std::string cases[] = {m_Server.Url("/endless"), m_Server.Url("/announced"), "file:///dev/zero"};
    for (const std::string& url : cases)
    {
        HeldDownload download = Get(url);
        download->BlockUntilDone();
        EXPECT_NE(download.Error().find("exceeds its limit of 1048576 bytes"), std::string::npos)
            << url << ": " << download.Error();
        WWWPartialDataLock lock(*download.download);
        // The limit also bounds what was stored before the error, not just the final result.
        EXPECT_LE(download->GetPartialSize(), 1u << 20) << url;
    }
    // 2^40 is more than the setter accepts, so it is cut down to kMaxSizeLimit. The scope object
    // restores the earlier limit afterwards.
    WWW::SetSizeLimit(uint64_t(1) << 40);
    EXPECT_EQ(WWW::kMaxSizeLimit, WWW::GetSizeLimit()) << "the limit fits the managed API's counts";
}

TEST_F(WWWDownload, ACompressedBodyArrivesAsSentAndIdentityIsAskedFor)
{
    // "hello" in a gzip member (one stored deflate block).
    const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff\x01\x05\x00\xfa\xff"
                           "hello\x86\xa6\x10\x36\x05\x00\x00\x00",
                           28);
    m_Server.Set("/packed", LocalHTTPServer::Response("200 OK", gzip, "Content-Encoding: gzip\r\n"));
    HeldDownload download = Get(m_Server.Url("/packed"));
    EXPECT_EQ(download.Text(), gzip) << "nothing is inflated that was not asked for";
    EXPECT_NE(m_Server.LastRequest().find("Accept-Encoding: identity\r\n"), std::string::npos)
        << m_Server.LastRequest();
}

TEST_F(WWWDownload, HeadersThatWouldAddLinesOfTheirOwnAreRefused)
{
    m_Server.Set("/headers", LocalHTTPServer::Response("200 OK", "ok"));
    struct Case
    {
        std::string name, value, error;
    };
    // The NUL case gives its length, 5 + 1 + 15 = 21, since a plain literal would end at the NUL
    // and turn into a harmless "orbit". Errors about a value quote the header's name, but errors
    // about a name do not repeat it.
    const Case cases[] = {
        {"X-Game", "orbit\r\nX-Injected: yes", "The value of header 'X-Game' holds a line break or NUL character."},
        {"X-Game", "orbit\nX-Injected: yes", "The value of header 'X-Game' holds a line break or NUL character."},
        {"X-Game", std::string("orbit\0X-Injected: yes", 21),
         "The value of header 'X-Game' holds a line break or NUL character."},
        {"\r\n", "X-Injected: yes", "A header name holds a line break or NUL character."},
        {"X-Injected: yes\r\nX-Game", "orbit", "A header name holds a line break or NUL character."},
        {"", "orbit", "A header name is empty."},
    };
    for (const Case& c : cases)
    {
        HeldDownload download = Get(m_Server.Url("/headers"), {{c.name, c.value}});
        download->BlockUntilDone();
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(download.Error(), "Error when creating request. " + c.error);
        // The path has a normal answer, so a request that slipped through would be recorded and
        // its extra line found here.
        EXPECT_EQ(m_Server.LastRequest().find("X-Injected"), std::string::npos) << m_Server.LastRequest();
    }
}

TEST(WWWQuit, TransfersToAStalledServerAreCancelledAtOnce)
{
    // A server that takes connections into its backlog and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one; getsockname reads the choice
    // back for the URL.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    // The backlog of 64 has room for the 40 downloads, so their connections are made although
    // nothing calls accept.
    ASSERT_EQ(0, listen(listener, 64));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/stalled";
    std::vector<WWW*> downloads;
    for (int i = 0; i < 40; ++i)
        downloads.push_back(WWW::Create(url.c_str(), nullptr, -1, {}));
    // Gives the transfers time to start, so that CancelAll meets running ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (WWW* download : downloads)
        EXPECT_FALSE(download->IsDone());
    WWW::CancelAll();
    for (WWW* download : downloads)
    {
        // Nothing waits between CancelAll and this check, so the transfers must have ended by the
        // time CancelAll returns.
        EXPECT_TRUE(download->IsDone());
        const char* error = download->GetError();
        EXPECT_STREQ("WWW request was cancelled", error != nullptr ? error : "");
        download->Release();
    }
    // Closed last, so that a dropped connection cannot be what ended the downloads.
    close(listener);
}
