// Downloads that turn out to be content streams feed them while the bytes arrive.
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/LocalHTTPServer.h"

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
