#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "fs/native/file_stream.h"
#include "tests/fs/support/memory_file_system.h"
// An empty in-memory container for tests of the factory and of the code
// that makes containers: it owns the stream its class constructor was given
// and holds its parent file system, as a real container class does.
class FakeContainer : public MemoryFileSystem {
public:
    // kind below 0 keeps the in-memory file system's own kind.
    FakeContainer(const RcString& root, FileStream* stream, int32_t kind = -1)
        : MemoryFileSystem(root.CStr(), 1), stream_(stream), parent_(stream->GetFileSystem()) {
        if (kind >= 0) SetKindForTest(kind);
        FileNameString path = stream->GetPath();
        SetParentForTest(parent_, path.CStr());
        path.Release();
    }
    ~FakeContainer() override {
        delete stream_;
        parent_->Release(0);
    }

private:
    FileStream* stream_;
    FileSystem* parent_;
};
