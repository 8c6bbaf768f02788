#pragma once
// Hands the window framework the owner-drawn menus with icons: its menus
// then append their items with icons, free them, measure with the menu
// font, and its window procedures pass the menu messages here.
void ConnectMenuIconUpcalls();
