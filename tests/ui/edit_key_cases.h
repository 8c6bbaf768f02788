#pragma once
// One key on an edit field, as a row of a table: the field before, the key,
// and the text, caret, selection and undo copy after. Shared by the model's
// table and the window's, which add the outcome and the posted event.
#include <gtest/gtest.h>

#include <string>

#include "ui/fields/edit_model.h"

constexpr const char* kNoUndo = nullptr;

struct EditKeyStep {
    const char* name;
    const char* text;
    int32_t caret, start, end;
    int32_t key;
    const char* newText;
    int32_t newCaret, newStart, newEnd;
    const char* undoText;  // kNoUndo: no undo copy
};

inline std::string TextOf(const EditModel& model) { return std::string(model.Text(), model.Length()); }

// The state before the key: caret and selection as the user left them.
inline void PlaceBefore(EditModel& model, const EditKeyStep& step) {
    model.MoveCaret(step.caret, false, true);
    model.SetSelection(step.start, step.end);
}

inline void ExpectStepResult(const EditModel& model, const EditKeyStep& step) {
    EXPECT_EQ(TextOf(model), step.newText) << step.name;
    EXPECT_EQ(model.Caret(), step.newCaret) << step.name;
    EXPECT_EQ(model.SelectionStart(), step.newStart) << step.name;
    EXPECT_EQ(model.SelectionEnd(), step.newEnd) << step.name;
    EXPECT_EQ(model.HasUndo(), step.undoText != kNoUndo) << step.name;
    if (!step.undoText) return;
    const EditState& undo = model.UndoCopy();
    EXPECT_EQ(std::string(undo.text, undo.length), step.undoText) << step.name;
    EXPECT_EQ(undo.caret, step.caret) << step.name << ": the copy keeps the caret";
}
