#pragma once
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "foundation/text/rc_string.h"
#include "fs/file_system.h"
#include "fs/native/native_file_system.h"
// A scratch folder on the native drive W: (the build folder under Wine)
// with the native file system of W:, for tests that need real files. Open
// makes the folder "\<prefix>-<process id>" and the file system; Close
// gives the file system back and removes the folder, which must be empty
// by then (the test removes what it made).
class NativeScratch {
public:
    void Open(const char* prefix) {
        char name[96];
        wsprintfA(name, "\\%s-%lu", prefix, GetCurrentProcessId());
        folder_ = name;
        ASSERT_TRUE(CreateDirectoryA(Host("").c_str(), nullptr));
        RcString root;
        root.InitCStr("W:");
        fs_ = NativeFileSystem::Create(root);
        root.Release();
        ASSERT_NE(nullptr, fs_);
    }
    void Close() {
        if (fs_) {
            RemoveDriveFileSystem(fs_);
            fs_->Lock();
            fs_->Release(1);
            fs_ = nullptr;
        }
        RemoveDirectoryA(Host("").c_str());
    }

    FileSystem* FileSystemOf() const { return fs_; }
    // The path of a name in the folder as Win32 calls take it ("W:\...").
    std::string Host(const char* name) const { return "W:" + folder_ + name; }
    // The path of a name in the folder inside the file system of W:.
    std::string Inner(const char* name) const { return folder_ + name; }

private:
    std::string folder_;
    FileSystem* fs_ = nullptr;
};
