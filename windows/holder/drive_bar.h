#pragma once
#include <cstdint>

#include "ui/controls/tab_strip.h"
// The drive bar: a tab strip whose tabs are drives, the last one an
// overflow tab when some present drive has no tab. Choosing a tab does not
// turn a page: the bar hands the tab and the mouse action to its directory
// holder, which goes to the drive or offers a menu; the strip is laid out
// anew when the window shows the new path.

class DirectoryHolder;
struct DragItem;

class DriveBar : public TabStrip {
public:
    DriveBar(int32_t x, int32_t y, int32_t pageRight, int32_t pageBottom, WindowBase* owner, const RcString& names,
             int32_t selected, DirectoryHolder* holder);
    ~DriveBar() override;

    // The tab under the point; left press, right click and right drag.
    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    // The drive keys of present drives go to the holder, Alt+Left and
    // Alt+Right to the strip.
    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    // Reports the chosen tab to the holder as a left click.
    void Select(int32_t index) override;
    // Something dropped on the bar (its point relative to the bar).
    void OnDrop(DragItem* item);
    // The holder goes before the window deletes its controls: the bar then
    // acts no more.
    void ForgetHolder() { holder_ = nullptr; }

private:
    DirectoryHolder* holder_;
};
