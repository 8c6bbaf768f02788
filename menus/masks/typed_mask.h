#pragma once
#include "foundation/text/rc_string.h"
// A mask typed, pasted or dropped in: blanks at either end are cut off
// (the configuration file would drop such a value), and what is left must
// be a file name with wildcards that a configuration value can hold.

class WindowBase;

enum class TypedMaskCheck : int32_t {
    kAccepted,
    kEmpty,    // nothing but blanks: no mask, no message
    kRefused,  // not a file name: explained on the owner
};

// *mask receives a new string: the trimmed mask when accepted, else the
// empty text. A refusal is explained on the owner (without one, in the
// error box).
TypedMaskCheck CheckTypedMask(const RcString& text, WindowBase* owner, RcString* mask);
