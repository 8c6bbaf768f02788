#include "corvex/program/wizard_pages.h"

#include "corvex/writer/convert_help.h"

namespace {

// Page by page; the welcome page's text is the first dialog and the
// localisation page comes before the last dialog's ready page.
constexpr int kGroupOfPage[kWizardPages] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};

}  // namespace

int GroupOfPage(int page) {
    return page >= 0 && page < kWizardPages ? kGroupOfPage[page] : 0;
}

bool PagePassedOver(int page, uint32_t options) {
    if (options & kOptionForPrint) return page == kPageHypergraphics || page == kPageLocalize;
    return page >= kPageBreaks && page <= kPageJumps;
}

int NextPage(int page, uint32_t options) {
    for (int next = page + 1; next < kWizardPages; ++next)
        if (!PagePassedOver(next, options)) return next;
    return page;
}

int PreviousPage(int page, uint32_t options) {
    for (int previous = page - 1; previous >= 0; --previous)
        if (!PagePassedOver(previous, options)) return previous;
    return page;
}
