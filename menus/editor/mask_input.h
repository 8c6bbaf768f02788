#pragma once
#include "foundation/text/rc_string.h"
// A file mask as the user gives it (typed, dropped, pasted or chosen):
// blanks at either end go, and what is left must be a file name with
// wildcards.

// True with *mask (a new string) when the text is a mask; false with
// *refusal (released and replaced) holding the explanation, empty for a
// text of blanks.
bool CheckMask(const RcString& text, RcString* mask, RcString* refusal);
