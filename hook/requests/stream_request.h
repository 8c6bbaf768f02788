#pragma once
#include <ole2.h>

#include <cstdint>
// Requests that carry a marshalled interface: an 8-byte head of two signed
// 32-bit values, then the bytes of the stream that holds the interface.

// Velwin's side: hands a mapping of the head and the stream memory's bytes
// to the taskbar's process. Null when the stream is empty, out of bounds or
// any step failed; streamBytes gets the stream's size.
HANDLE HandOverStream(HGLOBAL streamMemory, int32_t head0, int32_t head1, int32_t* streamBytes);

// The taskbar's side: a request's head and a copy of its stream in movable
// global memory (owned by the caller). With streamBytes below 0 the size is
// read from the first head value, checked against the whole mapping.
struct ReceivedStream {
    int32_t head0;
    int32_t head1;
    HGLOBAL memory;
};
bool ReceiveStream(HANDLE mapping, int64_t streamBytes, ReceivedStream* received);
// Unmarshals an interface from the stream memory, which it takes over.
void* UnmarshalFromStream(HGLOBAL memory, REFIID iid);
