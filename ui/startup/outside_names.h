#pragma once
// The names other processes know this program by: the hidden main window's
// class and title (setup, remove and companions find the running program by
// them), the start semaphore and the end-session window class. The product
// passes its fixed names; each test program passes names of its own so that
// parallel tests never hand their command lines to each other.
struct UiOutsideNames {
    const char* mainClass;        // "VEL_MAIN"
    const char* mainTitle;        // "Velmora"
    const char* startSemaphore;   // "Velmora Start Synchronize Semaphore"
    const char* endSessionClass;  // "VEL_ENDSESSION"
};

extern const UiOutsideNames kProductOutsideNames;
