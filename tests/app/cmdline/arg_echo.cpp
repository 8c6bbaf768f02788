// A console program the tests start to see exactly what a started program
// receives. It appends to the file named by ARG_ECHO_OUT:
//   line<TAB>the whole command line
//   arg<TAB>each argument after the program name, one per line
//   cwd<TAB>its working directory
//   end
// With the environment variable ARG_ECHO_WAIT naming an event, it waits
// until that event is set before it ends (a program that keeps running until
// the test lets it go).
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    char outPath[MAX_PATH];
    DWORD outLength = GetEnvironmentVariableA("ARG_ECHO_OUT", outPath, sizeof outPath);
    if (outLength > 0 && outLength < sizeof outPath) {
        FILE* out = fopen(outPath, "ab");
        if (!out) return 2;
        fprintf(out, "line\t%s\r\n", GetCommandLineA());
        for (int i = 1; i < argc; ++i) fprintf(out, "arg\t%s\r\n", argv[i]);
        char directory[MAX_PATH];
        DWORD directoryLength = GetCurrentDirectoryA(sizeof directory, directory);
        if (directoryLength == 0 || directoryLength >= sizeof directory) directory[0] = '\0';
        fprintf(out, "cwd\t%s\r\nend\r\n", directory);
        fclose(out);
    }
    char eventName[MAX_PATH];
    DWORD eventLength = GetEnvironmentVariableA("ARG_ECHO_WAIT", eventName, sizeof eventName);
    if (eventLength > 0 && eventLength < sizeof eventName) {
        HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, eventName);
        if (!event) return 3;
        WaitForSingleObject(event, INFINITE);
        CloseHandle(event);
    }
    return 0;
}
