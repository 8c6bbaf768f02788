#pragma once
// The wizard's twelve pages: which group of controls each shows and which
// pages the output format passes over. Plain rules, no windows.

#include <cstdint>

enum WizardPage : int {
    kPageWelcome = 0,
    kPageInput = 1,
    kPageFormat = 2,
    kPageSplit = 3,
    kPageHypergraphics = 4,
    kPageBreaks = 5,
    kPageIndex = 6,
    kPageContents = 7,
    kPageEmbedded = 8,
    kPageJumps = 9,
    kPageLocalize = 10,
    kPageReady = 11,
};

constexpr int kWizardPages = 12;

// The group a page shows: 0 is the template's file selection, k the
// controls taken from dialog 7000 + k.
int GroupOfPage(int page);

// Printing passes over the hypergraphics and localisation pages,
// re-compilation the pages from page breaks to jumps.
bool PagePassedOver(int page, uint32_t options);

// The page Continue and Back lead to (the same page at either end).
int NextPage(int page, uint32_t options);
int PreviousPage(int page, uint32_t options);
