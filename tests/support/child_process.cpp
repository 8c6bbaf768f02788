/*
 * Implements both sides of a child run. Static ChildCaseRegistration objects fill a map of cases
 * before main starts; RunChildCase then launches the same executable with a case's name and
 * collects its output through a pipe. In the new process, RunChildCaseFromCommandLine finds the
 * name in its own copy of the map and runs the case.
 */
#include "tests/support/child_process.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/tasks/user_question.h"
#include "tests/support/question_script.h"

namespace {

// A static inside the function is built on first use, so registrations from other source files
// work whatever order their initialisers run in.
std::map<std::string, ChildCaseFunction>& Registry() {
    static std::map<std::string, ChildCaseFunction> registry;
    return registry;
}

const char kChildFlag[] = "--child=";

int PrintQuestion(const UserQuestion& question, void*) {
    printf("QUESTION %s %d %s|%s\n", QuestionKindName(question.kind), question.textId,
           question.caption, question.text);
    // Output to a pipe is buffered, and a case that ends the process abruptly would lose an
    // unflushed line.
    fflush(stdout);
    return IDOK;
}

}  // namespace

ChildCaseRegistration::ChildCaseRegistration(const char* name, ChildCaseFunction function) {
    Registry()[name] = function;
}

bool RunChildCaseFromCommandLine(int argc, char** argv, int* exitCode) {
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) != 0) continue;
        auto found = Registry().find(argv[i] + sizeof kChildFlag - 1);
        if (found == Registry().end()) {
            printf("no child case %s\n", argv[i]);
            *exitCode = 99;
            return true;
        }
        SetUserQuestionHandler(PrintQuestion, nullptr);
        *exitCode = found->second();
        fflush(stdout);
        return true;
    }
    return false;
}

ChildResult RunChildCase(const char* name) {
    // This exit code stays when the pipe or the process cannot be created.
    ChildResult result{~0ul, std::string()};
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = std::string("\"") + self + "\" " + kChildFlag + name;
    std::string directory = self;
    directory.erase(directory.find_last_of('\\') + 1);

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::string mutableLine = commandLine;
    BOOL started = CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  directory.c_str(), &startup, &process);
    // The parent must drop its own write end, or the read loop would never see the pipe close.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result.output = "CreateProcess failed";
        return result;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        result.output.append(buffer, got);
    }
    CloseHandle(readEnd);
    // Waiting comes after reading, because a child blocked on a full pipe would never exit.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = code;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}
