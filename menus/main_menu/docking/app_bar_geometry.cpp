/*
 * Computes the band the docked bar asks for and fits the shell's answer back to the asked height.
 */
#include "menus/main_menu/docking/app_bar_geometry.h"

BarRect WantedBandRect(int32_t screenWidth, int32_t screenHeight, int32_t bandHeight, bool bottomEdge) {
    // Screen height 1080 and band 20 give 1061 to 1081, still 20 rows.
    if (bottomEdge) return {0, screenHeight - (bandHeight - 1), screenWidth + 1, screenHeight + 1};
    return {0, 0, screenWidth + 1, bandHeight};
}

BarRect KeepHeightOfAnswer(const BarRect& asked, const BarRect& answered, bool bottomEdge) {
    const int32_t height = asked.bottom - asked.top;
    BarRect taken = answered;
    if (bottomEdge)
        taken.top = answered.bottom - height;
    else
        taken.bottom = answered.top + height;
    return taken;
}
