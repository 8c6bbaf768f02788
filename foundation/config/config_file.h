#pragma once
#include <cstdint>

#include "foundation/config/line_file.h"
#include "foundation/text/rc_string.h"
// The configuration file: an INI-style text file read completely into the
// store at start (LoadConfig) and written back at the end (SaveConfig).
//
//   [Name]          a section header: one word, or a word, one blank and at
//                   most 60 further characters (not beginning with a blank)
//   Key=Value       a key: no blank, no '=' ; the value trimmed, never empty
//   Key             a key with an empty value
//   (empty line)    after the last key of each section
//
// Lines end in CR LF; sections come in name order, keys in key order. The
// reader counts every line it cannot take as an error and goes on.
//
// The writer writes only what the reader takes back unchanged. A section
// whose name the reader would refuse is left out with its keys, and so is a
// pair whose key is empty, holds a blank, '=' or a control byte, or begins
// with '[', or whose value holds a control byte or a blank at either end, or
// whose line would pass the reader's line length; anonymous sections are never
// written. So every entry that is written loads back as it was.
//
// Saving writes a new file beside the configuration and replaces the old one
// only when it was written completely, so a full disk or a failed write never
// costs the stored configuration.

// The stream type behind the file; the buffered file stream takes its place
// when it exists.
typedef LineFile ConfigFileStream;

// The format version written.
constexpr int32_t kConfigFormatVersion = 191;
// Longest text after the blank of a two-word section name.
constexpr int32_t kMaxSectionNameTail = 60;

// The configuration file's path (SetConfigFilePath replaces it).
extern RcString g_ConfigPath;
// The path LoadConfig used; the end sequence compares it with its own.
extern RcString g_LoadedConfigPath;
// 191 before loading; afterwards the version read (110 when missing or bad).
extern int32_t g_ConfigVersion;
// Set by the end sequence when the user chose to save at exit.
extern int32_t SaveConfigChosen;

// Start-up: creates the store and reads the file named by g_ConfigPath unless
// g_StartWithoutConfig is set; asks (text 42) whether to go on when the file
// holds errors; upgrades older versions; takes the numeric settings (text 61
// when they are invalid) and the configured drive directories.
void LoadConfig();
// Program end: when SaveConfigChosen is set writes the store (text 63 when
// that fails); then frees the store in every case.
void SaveConfig();

// The reading half of LoadConfig: every line of the stream into the store.
// Returns the number of lines refused (a read failure counts as one).
int32_t ReadConfigLines(ConfigFileStream& file);
// The writing half of SaveConfig: every section of the store that the reader
// takes back. 1 when all was written, 0 at the first short write.
int WriteConfigSections(ConfigFileStream& file);

// Whether a section name (as between the brackets) is one the reader takes:
// a word, or a word, one blank and 1 to 60 further characters that do not
// begin with a blank; no control byte, no blank at either end.
bool IsValidSectionName(const char* text, int32_t length);
// Whether a section or a pair is written (see above).
bool IsWritableSectionName(const RcString& name);
bool IsWritablePair(const RcString& key, const RcString& value);
