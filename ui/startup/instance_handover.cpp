#include "ui/startup/instance_handover.h"

StartTurnResult TakeStartTurn(const UiOutsideNames& names, const char*,
                              HWND (*createMainWindow)(const UiOutsideNames& names)) {
    return createMainWindow(names) ? kStartTurnFirstInstance : kStartTurnFailed;
}
