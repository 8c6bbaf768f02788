#pragma once
// The ids of CORVEX32's own resources (English; German at + kGermanOffset).
// The message and phase texts use the reader's numbers (help_messages.h).

#define CORVEX_GERMAN_OFFSET 512

#define CORVEX_DIALOG_PROGRESS 1539
#define CORVEX_CONTROL_BAR 7100
#define CORVEX_CONTROL_WARNINGS 7101
#define CORVEX_CONTROL_PHASE 7102
#define CORVEX_CONTROL_VIEW 7106

#define CORVEX_TEXT_PAGE_OF_PAGES 36
#define CORVEX_TEXT_PAPER 37
#define CORVEX_TEXT_CONTENTS 38
#define CORVEX_TEXT_INDEX 39
#define CORVEX_TEXT_PAGE 40
#define CORVEX_TEXT_REPORT_WRITTEN 45
#define CORVEX_TEXT_REPORT_FAILED 46
#define CORVEX_TEXT_REALLY_CANCEL 61
#define CORVEX_TEXT_SEVERE_PROBLEM 62
