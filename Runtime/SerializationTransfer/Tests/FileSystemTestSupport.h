/*
 * Fixture and helpers that reach files by two routes: Read and Write go to the disk through
 * TemporaryFolder, while the ThroughFileSystem pair goes through the code under test. Writing by
 * one route and reading by the other shows that both see the same bytes.
 */
#pragma once
// Shared by the file-system tests: a fresh file system and a fresh temporary folder per test.
#include <gtest/gtest.h>

#include <string>
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

inline std::string Str(const KavriStr& text) { return std::string(text.c_str(), text.size()); }

class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body.
        ASSERT_FALSE(m_Folder.Path().empty());
        CreateFileSystem();
    }
    void TearDown() override
    {
        // Keeps a directory set by one test from reaching the next.
        ClearCurrentDirectory();
        DestroyFileSystem();
    }

    // A path inside the test's folder.
    std::string At(const std::string& name) const { return m_Folder / name; }
    static std::string Read(const std::string& path) { return TemporaryFolder::ReadFile(path); }
    static void Write(const std::string& path, const std::string& contents)
    {
        TemporaryFolder::WriteFile(path, contents);
    }

    // Failure gives a marker text, so an unreadable file differs from an empty one.
    static std::string ReadThroughFileSystem(const std::string& path)
    {
        KavriStr contents;
        return ReadStringFromFile(contents, path) ? std::string(contents.c_str(), contents.size())
                                                  : std::string("<unreadable>");
    }
    static bool WriteThroughFileSystem(const std::string& path, const std::string& contents)
    {
        return WriteBytesToFile(contents.data(), contents.size(), path);
    }

    TemporaryFolder m_Folder;
};
