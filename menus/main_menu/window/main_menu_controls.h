#pragma once
#include <cstdint>

#include "ui/controls/cell_area.h"
#include "ui/controls/push_button.h"
// The main menu window's own controls: the arrow buttons at both ends of a
// strip that does not fit, and the cell areas over the drive buttons and
// the menu cells, whose cells draw themselves pressed like buttons.

class MainMenuWindow;

class MainMenuScrollButton : public PushButton {
public:
    // back: the arrow towards the strip's start; atEnd greys it.
    MainMenuScrollButton(int32_t x, int32_t y, int32_t height, MainMenuWindow* owner, int32_t id, bool back,
                         bool atEnd);
    void DrawState(int32_t state, int32_t part) override;

private:
    bool back_;
    bool atEnd_;
};

class MainMenuCellArea : public CellArea {
public:
    MainMenuCellArea(int32_t x, int32_t y, int32_t width, int32_t height, MainMenuWindow* owner, int32_t id,
                     int32_t cellWidth, int32_t cellHeight);
    void DrawState(int32_t state, int32_t part) override;

private:
    MainMenuWindow* menu_;
};

// The scroll buttons' mouse actions: held repeats, and with the settings'
// scroll choice also clicks and double clicks (to the strip's end).
uint32_t MainMenuScrollActions();
// The cell areas' mouse actions: left click, left drag, right click.
uint32_t MainMenuCellActions();
