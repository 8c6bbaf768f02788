#include "foundation/tasks/cancel_request.h"

#include <atomic>

namespace {

// Written by the thread that asks, read by the one that works.
std::atomic<int> g_CancelRequested{0};

}  // namespace

void RequestCancel() { g_CancelRequested.store(1); }

int CancelRequested() { return g_CancelRequested.load(); }

void ClearCancelRequest() { g_CancelRequested.store(0); }
