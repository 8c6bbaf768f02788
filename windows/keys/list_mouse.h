#pragma once
// The entry list's mouse actions that its base leaves alone: the right
// click (context menus) and the holds (drag start).

class FileWindow;
struct ControlEvent;

void HandleListMouse(FileWindow& window, const ControlEvent& event);
