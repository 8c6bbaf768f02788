/*
 * Writes one paragraph of a topic as RTF from two streams, its format codes and its text.
 * WriteParagraph first turns the paragraph information into control words, then takes codes in
 * turn, writing the text run that precedes each and letting WriteCode act on it. The readers share
 * the one `format` cursor, so each must take all its bytes even when it writes nothing, or the
 * next code is read from the wrong place. A hotspot spans several codes: MakeJumpTarget or
 * OpenMacroHotspot fills target, pageRef and hotspotOpen in the TopicPass, and CloseHotspot writes
 * them out.
 */
#include "corvex/writer/paragraph_format.h"

#include <cstring>

#include "corvex/pictures/help_pictures.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/writer/convert_help.h"
#include "corvex/writer/help_project.h"
#include "corvex/writer/rtf_fonts.h"

namespace {

// Some bits announce a field that follows in the format data, others (right, centre, keep) are the
// whole information themselves.
enum ParagraphFlag : uint16_t {
    // Two compressed shorts follow, which are read only to get past them.
    kParagraphUnknown = 0x0001,
    kParagraphBorder = 0x0100,
    kParagraphTabs = 0x0200,
    kParagraphRight = 0x0400,
    kParagraphCentre = 0x0800,
    kParagraphKeep = 0x1000,
};
constexpr uint16_t kParagraphLines = 0x0008;

struct Measure {
    uint16_t flag;
    const char* word;
};
// The order is that of the values in the format data, since WriteMeasures reads one for each set
// bit as it walks the table. Moving a row would give a value to the wrong control word.
const Measure kMeasures[] = {
    {0x0002, "\\sb"}, {0x0004, "\\sa"}, {kParagraphLines, "\\sl"},
    {0x0010, "\\li"}, {0x0020, "\\ri"}, {0x0040, "\\fi"},
};

struct BorderSide {
    uint8_t bit;
    const char* word;
};
const BorderSide kBorderSides[] = {
    {0x80, "\\brdrl"}, {0x10, "\\brdrr"}, {0x08, "\\brdrb"}, {0x04, "\\brdrbar"}, {0x02, "\\brdrt"}, {0x01, "\\box"},
};
constexpr uint8_t kBorderThick = 0x20;

// Set when a compressed word with the kind follows the stop; the low 14 bits are the position.
constexpr uint16_t kTabHasKind = 0x4000;
constexpr uint16_t kTabPosition = 0x3FFF;
constexpr uint16_t kTabKindRight = 0x0001;
// The paragraph information before the flags: two bytes and an int16.
constexpr uint32_t kParagraphInfoSkip = 4;
constexpr int32_t kUnitOldFonts = 10;

enum PictureType : uint8_t {
    kPictureByNumber = 3,
    kPictureWindow = 5,
    kPictureWithHotspots = 34,
};
constexpr uint16_t kNoPicture = 0xFFFF;
constexpr uint8_t kWindowMain = 0xFF;

enum JumpType : uint8_t {
    kJumpWindowNumber = 0x01,
    kJumpWindowName = 0x02,
    kJumpFile = 0x04,
};

bool WriteMeasures(TopicPass* pass, ByteCursor* format, uint16_t flags) {
    // Without the new font descriptors a stored 36 is written as 360; with them it stays 36.
    int32_t unit = pass->context->newFontDescriptors ? 1 : kUnitOldFonts;
    for (const Measure& measure : kMeasures) {
        if (!(flags & measure.flag))
            continue;
        int16_t value;
        if (!TakeCompressedShort(format, &value))
            return false;
        // Widened before it is scaled, as ten times an int16 can reach 327670.
        long scaled = static_cast<long>(value) * unit;
        // In RTF a negative \sl means exactly that line height and a positive one at least that
        // height, so for print a line may grow with its content.
        if (measure.flag == kParagraphLines && pass->Option(kOptionForPrint) && scaled < 0)
            scaled = -scaled;
        pass->out->Control(measure.word, scaled);
    }
    return true;
}

bool WriteBorder(TopicPass* pass, ByteCursor* format) {
    uint8_t sides;
    // The width is taken to reach the field after it; the RTF tells only thick from single lines.
    uint16_t width;
    if (!format->TakeU8(&sides) || !format->TakeU16(&width))
        return false;
    for (const BorderSide& side : kBorderSides)
        if (sides & side.bit)
            pass->out->Raw(side.word);
    pass->out->Raw((sides & kBorderThick) ? "\\brdrth" : "\\brdrs");
    return true;
}

bool WriteTabStops(TopicPass* pass, ByteCursor* format) {
    int16_t count;
    if (!TakeCompressedShort(format, &count))
        return false;
    // A count of zero or below writes no stops.
    for (int16_t i = 0; i < count; ++i) {
        uint16_t stop;
        if (!TakeCompressedUShort(format, &stop))
            return false;
        if (stop & kTabHasKind) {
            uint16_t kind;
            if (!TakeCompressedUShort(format, &kind))
                return false;
            pass->out->Raw((kind & kTabKindRight) ? "\\tqr" : "\\tqc");
        }
        pass->out->Control("\\tx", stop & kTabPosition);
        // The digit joins the number just written and makes it ten times as large: a position of
        // 72 becomes \tx720. This needs Control to write nothing after its number.
        pass->out->Raw("0");
    }
    return true;
}

// The paragraph information; false when it reaches past the format part.
bool WriteParagraphInfo(TopicPass* pass, ByteCursor* format, bool nonScrolling, bool inTable) {
    // \pard resets the paragraph's properties, the table mark among them, so it has to come first
    // and \intbl after it.
    pass->out->Raw(nonScrolling ? "\\pard\\keepn\\s1" : "\\pard\\s0");
    if (inTable)
        pass->out->Raw("\\intbl");
    uint16_t flags;
    if (!format->Skip(kParagraphInfoSkip) || !format->TakeU16(&flags))
        return false;
    int16_t ignored;
    // From here the optional fields are read in their stored order: these two shorts, the
    // measures, the border, the tabs.
    if ((flags & kParagraphUnknown) &&
        (!TakeCompressedShort(format, &ignored) || !TakeCompressedShort(format, &ignored)))
        return false;
    if (flags & kParagraphKeep)
        pass->out->Raw("\\keep");
    // Centre wins when both alignment bits are set.
    pass->out->Raw((flags & kParagraphCentre) ? "\\qc" : (flags & kParagraphRight) ? "\\qr" : "\\ql");
    if (!WriteMeasures(pass, format, flags))
        return false;
    if ((flags & kParagraphBorder) && !WriteBorder(pass, format))
        return false;
    return !(flags & kParagraphTabs) || WriteTabStops(pass, format);
}

void WriteFont(TopicPass* pass, ByteCursor* format) {
    uint16_t number;
    if (!format->TakeU16(&number))
        return;
    if (number >= pass->fonts->fonts.Count()) {
        pass->Warn(kMessageIllegalFont);
        return;
    }
    // A copy of this call's own, so cutting it below leaves the font list as it is.
    char entry[kMaxFontListEntry];
    FontListEntry(*pass->fonts, number, entry, sizeof entry);
    // An open hotspot keeps its own underline.
    char* underline = pass->hotspotOpen ? strstr(entry, "\\ul") : nullptr;
    if (underline)
        *underline = '\0';
    pass->out->Raw(entry);
    // The blank ends the last control word, so that text beginning with a letter or digit is not
    // read as part of it.
    pass->out->Raw(" ");
}

// lineEnded keeps a second paragraph end from adding an empty line to the local text.
void EndParagraphLine(TopicPass* pass) {
    LocalText* local = pass->local;
    if (local && local->file && !local->lineEnded) {
        fputc('\n', local->file);
        local->lineEnded = true;
    }
}

void WritePictureNumber(TopicPass* pass, uint32_t number, char alignment, bool fromTopicData) {
    // Both values mean that there is nothing to show, which is no error: 0xFFFF comes from the
    // help file, UINT32_MAX from a pass that extracted no picture.
    if (number == kNoPicture || number == UINT32_MAX)
        return;
    const char* name = PictureName(pass->context, number);
    if (!name) {
        pass->Warn(kMessageIllegalBitmapReference, static_cast<long>(number));
        return;
    }
    if (WritePictureReference(pass->context, pass->out, name, alignment, fromTopicData) != kHelpOk)
        pass->failed = true;
}

// A picture or an embedded window; answers its hotspot count.
uint32_t WritePicture(TopicPass* pass, uint8_t code, ByteCursor* format) {
    static const char kAlignments[] = "clr";
    // Relies on the three picture codes being consecutive in the order character, left, right,
    // which give 'c', 'l' and 'r'. WriteCode calls this for these three only.
    char alignment = kAlignments[code - kCodePictureCharacter];
    uint8_t type;
    int32_t size;
    uint16_t hotspots = 0;
    if (!format->TakeU8(&type) || !TakeCompressedLong(format, &size))
        return 0;
    // A picture by number has no hotspot count; the other types store one, and WriteParagraph adds
    // it to the characters of the topic.
    if (type != kPictureByNumber && !TakeCompressedUShort(format, &hotspots))
        return 0;
    // A size past the format part leaves no way to find the next code, so the rest is dropped and
    // the paragraph's loop ends.
    if (size < 0 || static_cast<uint32_t>(size) > format->left) {
        format->Skip(format->left);
        return hotspots;
    }
    // The picture gets a cursor of its own, and `format` moves past it at once. However much of
    // the picture is read below, the next code is found.
    ByteCursor picture = {format->at, static_cast<uint32_t>(size)};
    format->Skip(static_cast<uint32_t>(size));
    if (type == kPictureWindow) {
        const char* window;
        uint32_t length;
        if (!picture.Skip(1) || !picture.TakeString(&window, &length))
            return hotspots;
        char open[8];
        snprintf(open, sizeof open, "\\{ew%c ", alignment);
        pass->out->Raw(open);
        pass->out->Text(window, length);
        pass->out->Raw("\\}");
        return hotspots;
    }
    if (type != kPictureByNumber && type != kPictureWithHotspots)
        return hotspots;
    uint16_t dataFollows, number;
    if (!picture.TakeU16(&dataFollows))
        return hotspots;
    // Nonzero means that the picture itself follows in place, zero that its number does.
    if (dataFollows) {
        // The picture list grows by the topic's own pictures in the real
        // pass only; the first pass writes nowhere.
        uint32_t added = UINT32_MAX;
        if (pass->realPass && ExtractTopicPicture(pass->context, picture.at, picture.left, &added) != kHelpOk)
            pass->failed = true;
        else
            WritePictureNumber(pass, added, alignment, true);
    } else if (picture.TakeU16(&number)) {
        WritePictureNumber(pass, number, alignment, false);
    }
    return hotspots;
}

void OpenMacroHotspot(TopicPass* pass, uint8_t code, ByteCursor* format) {
    uint16_t raw;
    if (!format->TakeU16(&raw))
        return;
    // Read as signed: 0xFFFF is -1 and is refused. For zero or less no bytes are skipped, and a
    // length past the end drops the rest.
    int16_t length = static_cast<int16_t>(raw);
    if (length <= 0 || static_cast<uint32_t>(length) > format->left) {
        pass->Warn(kMessageIllegalMacroHotspot);
        if (length > 0)
            format->Skip(format->left);
        return;
    }
    const char* macro = reinterpret_cast<const char*>(format->at);
    format->Skip(static_cast<uint32_t>(length));
    pass->target.Clear();
    pass->target.Append(code == kCodeMacro ? "!" : "%!");
    // The macro ends at its first NUL or at the stored length, so a string without a NUL is not
    // read beyond its field.
    pass->target.Append(macro, static_cast<uint32_t>(strnlen(macro, static_cast<uint32_t>(length))));
    // A macro leads to no topic, so a page number left from an earlier jump must not be written
    // with it.
    pass->pageRef[0] = '\0';
    pass->hotspotOpen = true;
    if (pass->Option(kOptionJumps))
        pass->out->Raw("\\strike ");
}

void CloseHotspot(TopicPass* pass) {
    if (!pass->hotspotOpen) {
        pass->Warn(kMessageHotspotEndWithoutStart);
        return;
    }
    RtfOutput* out = pass->out;
    out->Raw("\\strike0\\ul0{\\v ");
    out->Text(pass->target.Text(), pass->target.Length());
    if (pass->pageRef[0]) {
        // A visible page number: the hotspot's topic has a bookmark.
        out->Raw("{\\v0  ");
        out->Char(0xBB);
        out->Text(pass->texts->page);
        out->Raw(" {\\field{\\*\\fldinst PAGEREF B");
        out->Raw(pass->pageRef);
        // Closes the field instruction, the field and the visible group; the brace of the hidden
        // group is closed below.
        out->Raw("}}}");
    }
    out->Raw("}");
    // pageRef may stay, since both openers set it anew.
    pass->hotspotOpen = false;
    pass->target.Clear();
}

bool IsJumpCode(uint8_t code) {
    switch (code) {
    // A code added here must also be added to IsLongJump if it carries a length, and must be even
    // for a popup, because MakeJumpTarget tells the two apart by the lowest bit.
    case kCodePopup: case kCodeJump: case kCodePopup + 2: case kCodeJump + 2:
    case kCodePopupPlain: case kCodeJumpPlain:
    case kCodePopupExternal: case kCodeJumpExternal:
    case kCodePopupExternalPlain: case kCodeJumpExternalPlain:
        return true;
    default:
        return false;
    }
}

// Handles one code after its text run; answers characters counted.
uint32_t WriteCode(TopicPass* pass, uint8_t code, ByteCursor* format, bool inTable) {
    switch (code) {
    case kCodeFont: WriteFont(pass, format); return 0;
    case kCodeLine: pass->out->Raw("\\line\n"); return 0;
    case kCodeParagraph:
        // In RTF \cell ends the last paragraph of a table cell, so a \par just before the end code
        // would add an empty one. `left` is tested before the byte is looked at.
        if (!inTable || !format->left || format->at[0] != kCodeEnd)
            pass->out->Raw("\\par\n");
        EndParagraphLine(pass);
        return 0;
    case kCodeTab: pass->out->Raw("\\tab "); return 0;
    case kCodePictureCharacter: case kCodePictureLeft: case kCodePictureRight:
        return WritePicture(pass, code, format);
    case kCodeHotspotEnd: CloseHotspot(pass); return 0;
    case kCodeMacro: case kCodeMacroPlain: OpenMacroHotspot(pass, code, format); return 0;
    default:
        if (IsJumpCode(code))
            MakeJumpTarget(pass, code, format);
        return 0;
    }
}

bool AppendTargetString(TopicPass* pass, ByteCursor* body, const char* prefix, bool append) {
    const char* text;
    uint32_t length;
    if (!body->TakeString(&text, &length))
        return false;
    // The string is read even when it is not wanted, so that the part after it is found.
    if (append) {
        pass->target.Append(prefix);
        pass->target.Append(text, length);
    }
    return true;
}

bool AppendWindowNumber(TopicPass* pass, ByteCursor* body, bool append) {
    uint8_t window;
    if (!body->TakeU8(&window))
        return false;
    if (!append)
        return true;
    const SecondaryWindows* windows = pass->windows;
    if (window == kWindowMain) {
        pass->target.Append(">main");
    } else if (windows && window < windows->names.Count()) {
        pass->target.Append(">");
        pass->target.Append(windows->pool.At(windows->names[window]));
    } else {
        pass->Warn(kMessageIllegalWindowNumber, window);
    }
    return true;
}

bool IsLongJump(uint8_t code) {
    return code == kCodePopupExternal || code == kCodeJumpExternal || code == kCodePopupExternalPlain ||
           code == kCodeJumpExternalPlain;
}

}  // namespace

bool MakeJumpTarget(TopicPass* pass, uint8_t code, ByteCursor* format) {
    // Used only by long jumps. A short jump has just the hash, and its type stays 0, so none of
    // the optional parts below is read.
    ByteCursor body = *format;
    uint8_t type = 0;
    uint32_t hash;
    if (IsLongJump(code)) {
        uint16_t length;
        if (!format->TakeU16(&length) || length > format->left) {
            pass->Warn(kMessageIllegalHotspotData);
            format->Skip(format->left);
            return false;
        }
        body = {format->at, length};
        // `format` leaves the whole block before its fields are read; a damaged block then costs
        // this jump but not the codes after it.
        format->Skip(length);
        if (!body.TakeU8(&type) || !body.TakeU32(&hash)) {
            pass->Warn(kMessageIllegalHotspotData);
            return false;
        }
    } else if (!format->TakeU32(&hash)) {
        pass->Warn(kMessageIllegalHotspotData);
        return false;
    }
    // Even codes are popups, odd ones jumps.
    bool popup = (code & 1) == 0;
    bool jumps = pass->Option(kOptionJumps);
    if (jumps)
        pass->out->Raw(popup ? "\\ul " : "\\strike ");
    char name[kMaxContextName + 1];
    // Needed without kOptionJumps too, because the page bookmark is made from the same name.
    ContextNameForHash(pass->context, hash, name);
    pass->target.Clear();
    if (jumps) {
        bool plain = code == kCodePopupPlain || code == kCodeJumpPlain || code == kCodePopupExternalPlain ||
                     code == kCodeJumpExternalPlain;
        if (plain)
            pass->target.Append("%");
        pass->target.Append(name);
    }
    if (type & kJumpWindowNumber)
        AppendWindowNumber(pass, &body, jumps);
    if (type & kJumpWindowName)
        AppendTargetString(pass, &body, ">", jumps);
    if (type & kJumpFile)
        AppendTargetString(pass, &body, "@", jumps);
    if (pass->Option(kOptionPageLinks))
        BookmarkName(name, pass->pageRef, sizeof pass->pageRef);
    else
        pass->pageRef[0] = '\0';
    pass->hotspotOpen = true;
    return true;
}

uint32_t WriteParagraph(TopicPass* pass, TextCursor* text, ByteCursor* format, bool nonScrolling, bool inTable) {
    if (!WriteParagraphInfo(pass, format, nonScrolling, inTable)) {
        // Once the information breaks off, the codes cannot be located. The rest is dropped, no
        // text run is taken and no characters are counted.
        format->Skip(format->left);
        return 0;
    }
    pass->out->Raw(" ");
    uint32_t characters = 0;
    while (format->left && !pass->failed) {
        uint8_t code;
        format->TakeU8(&code);
        // A zero byte is passed over without taking a text run, or text and codes would fall out
        // of step.
        if (code == 0)
            continue;
        if (code == kCodeEnd)
            break;
        // Each other code before the end takes one run, even a code that WriteCode does not know,
        // so later runs keep their own codes.
        characters += WriteTextRun(pass, &text->at, &text->left, 'T');
        characters += WriteCode(pass, code, format, inTable);
    }
    // The last run has no code behind it but the end, which left the loop before its text was
    // written.
    characters += WriteTextRun(pass, &text->at, &text->left, 'T');
    return characters;
}
