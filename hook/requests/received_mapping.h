#pragma once
#include <windows.h>

#include <cstdint>
// A mapping handle that a request carried into the taskbar's process. Any
// process can post a request, so the value may name any object of this
// process: only a section is mapped, and only a section is closed; a handle
// of another kind stays untouched.
class ReceivedMapping {
public:
    explicit ReceivedMapping(HANDLE handle);
    ~ReceivedMapping();
    ReceivedMapping(const ReceivedMapping&) = delete;
    ReceivedMapping& operator=(const ReceivedMapping&) = delete;

    // A read-only view of the first bytes; null when the handle is no section
    // or the mapping is shorter. Asking for 0 bytes (a request whose size
    // failed its bounds) maps nothing but still lets a section be closed.
    const uint8_t* Map(uint64_t bytes);

    // A read-only view of the whole mapping and the bytes it really covers.
    const uint8_t* MapWhole(uint64_t* viewBytes);

private:
    bool MayMap();

    HANDLE handle_;
    void* view_ = nullptr;
    bool closeable_ = false;
};
