#pragma once
// The converter's texts in the user's language: WIN.INI's [Intl] sLanguage
// "DEU" selects the German resources, which sit at the English id + 512.

// The room of one text that LoadText gives, its NUL included.
constexpr int kConverterTextBytes = 256;

// Reads the language once at start-up.
void ChooseLanguage();

// The resource id of an English dialog or string in the chosen language.
int LocalId(int englishId);

// The string of the English id in the chosen language, in one of two
// alternating buffers, so that two results can be used together;
// "String Id not found" when the resources lack it.
const char* LoadText(int englishId);
