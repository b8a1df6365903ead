// Downloads that turn out to be content streams feed them while the bytes arrive; a stream ready
// before its transfer ends leaves the download unfinished.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace ContentStreamWriter;

class WWWContentStream : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Started());
        CreateFileSystem();
    }
    void TearDown() override
    {
        DestroyFileSystem();
        WebStreamChunkPool::FreeSpares();
    }
    LocalHTTPServer m_Server;
};

std::string Body(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
} // namespace

TEST_F(WWWContentStream, AStreamResponseIsUnpackedAndOtherResponsesFeedNone)
{
    const std::vector<StreamFile> files = {{"CAB-00ff", std::string(200000, 'z') + "end"}, {"extra", "bytes"}};
    m_Server.Set("/bundle", LocalHTTPServer::Response("200 OK", Body(MakeStream(files, true))));
    m_Server.Set("/text", LocalHTTPServer::Response("200 OK", "KavriRaw but only text"));

    WWW* download = WWW::Create(m_Server.Url("/bundle").c_str(), nullptr, -1, {});
    download->BlockUntilDone();
    WebStream* stream = download->GetWebStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(download->IsDone());
    EXPECT_FALSE(stream->HasError()) << stream->GetErrorText();
    {
        WebStreamFileWriter& writer = *stream->GetWriter();
        std::lock_guard<std::mutex> lock(writer.GetDirectoryMutex());
        ASSERT_EQ(writer.GetDirectory().size(), 2u);
        KavriStr contents;
        ASSERT_TRUE(ReadStringFromFile(contents, writer.GetDirectory()[1].path));
        EXPECT_EQ(contents, "bytes");
    }
    download->Release();

    WWW* text = WWW::Create(m_Server.Url("/text").c_str(), nullptr, -1, {});
    text->BlockUntilDone();
    EXPECT_EQ(text->GetWebStream(), nullptr);
    EXPECT_TRUE(text->IsDone());
    text->Release();
}

TEST_F(WWWContentStream, AStreamWhoseTransferBreaksOffEndsWithTheDownloadsError)
{
    const Bytes stream = MakeStream({{"CAB-01", std::string(100000, 'q')}}, false);
    // The server announces the whole stream, sends part of it and closes the connection.
    std::string response = LocalHTTPServer::Response("200 OK", Body(stream));
    response.resize(response.size() - 50000);
    m_Server.Set("/cut", response);
    WWW* download = WWW::Create(m_Server.Url("/cut").c_str(), nullptr, -1, {});
    download->BlockUntilDone();
    ASSERT_NE(download->GetWebStream(), nullptr);
    EXPECT_TRUE(download->IsDone());
    ASSERT_NE(download->GetError(), nullptr);
    EXPECT_TRUE(download->GetWebStream()->HasError());
    EXPECT_EQ(download->GetWebStream()->GetErrorText(), download->GetError());
    download->Release();
}

// A server that sends a stream's first level and then holds the connection open: the stream is
// ready, but the download is not done until the transfer ends, so reading its results refuses
// instead of joining a transfer that may never end.
TEST_F(WWWContentStream, AStreamReadyBeforeItsTransferEndsIsNotDone)
{
    // The stream's thread takes the bytes a whole chunk at a time: the first file fills more.
    const Bytes stream =
        MakeStreamReadyAfterFirstFile({{"CAB-first", std::string(300000, 'a')}, {"rest", std::string(400000, 'b')}});
    const std::string response = LocalHTTPServer::Response("200 OK", Body(stream));
    // Shared with the server's thread, which may outlive a failed assertion here; released on
    // the way out in any case.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    const std::unique_ptr<void, std::function<void(void*)>> releaseOnExit(release.get(),
                                                                          [release](void*) { *release = true; });
    m_Server.SetAnswer("/held", [response, release](int socket, const std::string&) {
        // Everything but the last file's last 40000 bytes, then silence until released.
        LocalHTTPServer::SendAll(socket, response.substr(0, response.size() - 40000));
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!*release && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const std::unique_ptr<WWW, void (*)(WWW*)> owned(WWW::Create(m_Server.Url("/held").c_str(), nullptr, -1, {}),
                                                     [](WWW* www) { www->Release(); });
    WWW* download = owned.get();
    // The levels are followed once a frame, as the player does.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((download->GetWebStream() == nullptr || !download->GetWebStream()->IsReady()) &&
           std::chrono::steady_clock::now() < bound)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        UpdateAllWebStreams();
    }
    ASSERT_NE(download->GetWebStream(), nullptr);
    ASSERT_TRUE(download->GetWebStream()->IsReady());
    EXPECT_FALSE(download->IsDone());
    {
        KavriTestSupport::LogCapture log;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        EXPECT_TRUE(
            log.Contains("You are trying to load data from a www stream which has not completed the download yet"))
            << log.Text();
    }
    *release = true;
    download->BlockUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_NE(download->GetError(), nullptr) << "the server closed before the announced length";
}
