#pragma once
#include <cstdint>
// The options dialog's measures, from the window font: the size of the
// dialog, the rows its pages stack their controls in, and the ids of the
// number fields and of the controls the pages share.

constexpr int32_t kOptionsMargin = 6;
// The page's controls keep this far inside the tab strip's page frame.
constexpr int32_t kOptionsPageInset = 8;
// Rows of check boxes the tallest page needs.
constexpr int32_t kOptionsPageRows = 15;
constexpr int32_t kOptionsWidthLines = 46;

constexpr int kTextOptionsOk = 1;
constexpr int kTextOptionsCancel = 2;

constexpr int32_t kDeleteKilobytesFieldId = 27;
constexpr int32_t kDeleteFilesFieldId = 28;
constexpr int32_t kDeleteDirectoriesFieldId = 29;
constexpr int32_t kMarginFieldId = 84;
constexpr int32_t kStartEntryBoxId = 61;
constexpr int32_t kConfigPathFieldId = 71;
constexpr int32_t kRememberPositionsId = 86;
constexpr int32_t kPlacementFirstBoxId = 81;
// Pages 4-6 use the ids from here to the tab strip's.
constexpr int32_t kFirstDrivesPageId = 101;

int32_t OptionsRowHeight();
int32_t OptionsButtonHeight();
int32_t OptionsButtonWidth();
int32_t OptionsDialogWidth();
int32_t OptionsDialogHeight();
