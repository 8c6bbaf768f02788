#pragma once
#include <string>
// Cases that must end the process (the fatal boxes, failed internal checks)
// run in a child: the test program starts itself with --child=NAME, the
// child runs the registered case, prints every question it is asked on
// stdout ("QUESTION <kind> <text id> <caption>|<text>") and answers OK.

typedef int (*ChildCaseFunction)();

struct ChildCaseRegistration {
    ChildCaseRegistration(const char* name, ChildCaseFunction function);
};

#define VEL_CHILD_CASE(name)                                                  \
    static int ChildCase_##name();                                             \
    static ChildCaseRegistration g_ChildCaseRegistration_##name(#name, ChildCase_##name); \
    static int ChildCase_##name()

struct ChildResult {
    unsigned long exitCode;
    std::string output;
};

// Runs a registered case in a child process and waits for it.
ChildResult RunChildCase(const char* name);

// Called by main: runs the case named on the command line, if any; returns
// true (with the exit code) when this process is such a child.
bool RunChildCaseFromCommandLine(int argc, char** argv, int* exitCode);
