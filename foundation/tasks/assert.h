#pragma once
// Internal checks that stay on in every build: a broken invariant of the
// memory pools or the task ring would otherwise corrupt the user's data.

[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);

#define VEL_ASSERT(condition) \
    ((condition) ? (void)0 : AssertionFailed(#condition, __FILE__, __LINE__))
