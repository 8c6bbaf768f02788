#pragma once
#include "foundation/text/rc_string.h"
// What the file-type dialog makes of its fields before it asks the
// registry: the extension typed (a mask "*.ext" or ".ext" taken as the
// extension), the description of a new type, and the program path a browse
// or a drop puts into the command field.

// The extension of a typed text: blanks at either end and a leading "*."
// or "." removed, upper case. New string.
[[nodiscard]] RcString ExtensionOfTypedText(const RcString& typed);
// An extension the dialog registers: a valid long name without a dot.
bool IsDefinableExtension(const RcString& extension);
// The description a type without one gets: extension + text 1325. New string.
[[nodiscard]] RcString DefaultTypeDescription(const RcString& extension);
// The class name this program makes for an extension (compared upper-cased):
// true when the record's class is another program's.
bool IsForeignClass(const RcString& extension, const RcString& className);
