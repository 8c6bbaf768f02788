#pragma once
#include <cstdint>

#include "ui/lists/grid_view.h"
// The control that shows an editor's document: a grid of fixed cells, 1023
// columns wide and a row per line, which draws each visible row from the
// owning editor's document with its selection, ANSI text converted for the
// OEM display font.

class TextEditorWindow;

constexpr int32_t kEditorColumns = 1023;

class EditorTextView : public GridView {
public:
    EditorTextView(int32_t left, int32_t top, int32_t right, int32_t bottom, TextEditorWindow* editor, int32_t id);

    bool DrawRow(int32_t row, int32_t y) override;
    void OnLayout() override;
    void SyncCaret() override;
    // Tab, Enter, Esc and Alt+X are the editor's keys rather than the
    // window's focus and button keys.
    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;

private:
    TextEditorWindow* editor_;
};
