#pragma once
// The option word of a conversion: read from CORVEX.INI (the Windows
// directory's, as no path is given), forced into a consistent set, and
// written back after a conversion the user chose in the wizard.

#include <cstdint>

// With ForPrint the pictures go into the document and nothing of the
// re-compilation set is kept; without it the first pass, page breaks and
// visible jumps are on and the printing-only fields off.
uint32_t ApplyForcingRule(uint32_t options);

// The options of CORVEX.INI's [Options] section (defaults where a key is
// missing), forced.
uint32_t ReadConverterOptions();

// Writes every option key back in its fixed order.
void WriteConverterOptions(uint32_t options);

// Whether a conversion from the wizard ends with a beep (the MessageBeep
// key, on unless it is 0; never written).
bool ConversionEndBeeps();
