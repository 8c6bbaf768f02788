// A console program the tests start to see exactly what a started program
// receives. It appends to the file named by ARG_ECHO_OUT:
//   line<TAB>the whole command line
//   arg<TAB>each argument after the program name, one per line
//   cwd<TAB>its working directory
//   end
// With the environment variable ARG_ECHO_WAIT naming an event, it waits
// until that event is set before it ends (a program that keeps running until
// the test lets it go), and then appends "released" to the same file. A
// first argument "--wait-for=PATH" makes it wait the same way until that
// file exists (a host-side check cannot set an event).
// Each record goes out in one write opened for appending only, so programs
// that write at the same moment never overwrite each other.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

bool EnvironmentValue(const char* name, std::string* value) {
    char buffer[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) return false;
    value->assign(buffer, length);
    return true;
}

// A test reading the file at that moment may hold it without sharing: the
// open is tried again for a while.
constexpr int kOpenAttempts = 200;
constexpr DWORD kOpenRetryMs = 25;
constexpr char kWaitForFile[] = "--wait-for=";
constexpr DWORD kFilePollMs = 50;

bool AppendRecord(const std::string& path, const std::string& record) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kOpenAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_SHARING_VIOLATION) return false;
        if (file == INVALID_HANDLE_VALUE) Sleep(kOpenRetryMs);
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == record.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    const bool writes = EnvironmentValue("ARG_ECHO_OUT", &outPath);
    if (writes) {
        std::string record = std::string("line\t") + GetCommandLineA() + "\r\n";
        for (int i = 1; i < argc; ++i) record += std::string("arg\t") + argv[i] + "\r\n";
        char directory[MAX_PATH];
        const DWORD directoryLength = GetCurrentDirectoryA(sizeof directory, directory);
        if (directoryLength == 0 || directoryLength >= sizeof directory) directory[0] = '\0';
        record += std::string("cwd\t") + directory + "\r\nend\r\n";
        if (!AppendRecord(outPath, record)) return 2;
    }
    std::string eventName;
    const size_t prefixLength = sizeof kWaitForFile - 1;
    const bool waitsForFile = argc > 1 && strncmp(argv[1], kWaitForFile, prefixLength) == 0;
    if (waitsForFile) {
        // The test's own helper: polling is all a host-side file allows.
        while (GetFileAttributesA(argv[1] + prefixLength) == INVALID_FILE_ATTRIBUTES) Sleep(kFilePollMs);
    } else if (EnvironmentValue("ARG_ECHO_WAIT", &eventName)) {
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, eventName.c_str());
        if (!event) return 3;
        WaitForSingleObject(event, INFINITE);
        CloseHandle(event);
    } else {
        return 0;
    }
    if (writes && !AppendRecord(outPath, "released\r\n")) return 2;
    return 0;
}
