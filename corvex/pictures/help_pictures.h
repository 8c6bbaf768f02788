#pragma once
// The pictures of a help file as the driver and the topic writer see them.
// Each internal "bm" file (and each picture a topic carries in its own
// data) is written as .BMP or .WMF files, or copied whole as .SHG when its
// hotspots must survive; the file name to reference (never a directory)
// is remembered under the picture's number. For printing the pictures go
// to the run's private temporary directory and are embedded into the RTF:
// a metafile as it is and a bitmap wrapped in a metafile of its own. The
// topic writer names pictures by number through PictureName and writes
// them with WritePictureReference. Nothing here needs windows.h; every
// count, offset and size from the help file is checked before it is used.

#include <cstdint>

#include "corvex/reader/help_file.h"
#include "corvex/writer/rtf_output.h"

// Opens the picture list of a run. `directory` is where picture files are
// created: "" for the current directory, else a path ending in a
// separator (the run's private temporary directory).
HelpStatus BeginPictures(ConverterContext* context, const char* directory);
// Forgets the list; files created in a temporary directory are deleted.
void EndPictures(ConverterContext* context);

// Extracts the internal picture file ("bm" + number, after an optional
// '|'; the name passes SafeOutputName) and remembers the written name
// under its number. `name` gets the file's name, without the directory it
// lies in (empty when nothing could be written). A damaged picture is a
// fatal "Fileformat-Problem"; a bad magic or an unknown picture type is a
// warning, and a file of which no picture could be written is copied
// as .SHG.
HelpStatus ExtractPictureFile(ConverterContext* context, const InternalFile* file, char* name, uint32_t capacity);

// A picture file carried in a topic's own data: extracted in memory (no
// temporary file) as "bmw" + the next picture number and remembered under
// that number, returned in *number (UINT32_MAX when nothing was written).
HelpStatus ExtractTopicPicture(ConverterContext* context, const uint8_t* data, uint32_t size, uint32_t* number);

// The name remembered under the picture number, or null (the topic
// writer then reports an illegal bitmap reference).
const char* PictureName(const ConverterContext* context, uint32_t number);

// The picture file `name` (in the run's picture directory) as an RTF \pict
// group for printing: a .WMF as the metafile it holds, a .BMP inside a
// metafile of its own. False (and nothing written) for any other file or
// one that cannot be read back.
bool EmbedPicture(const ConverterContext* context, RtfOutput* out, const char* name);

// Alignment letters of a picture reference.
constexpr char kPictureAsCharacter = 'c';
constexpr char kPictureLeft = 'l';
constexpr char kPictureRight = 'r';

// Writes the picture: embedded with printing output (a picture that
// cannot be, such as an .SHG, is left out with a warning), else the
// reference "\{bm<alignment>[wd] name\}"; `fromTopicData` gives the "wd"
// of a picture that came with the topic's own data.
HelpStatus WritePictureReference(ConverterContext* context, RtfOutput* out, const char* name, char alignment,
                                 bool fromTopicData);
