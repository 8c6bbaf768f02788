#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// Text measurement in pixels and fitting texts and paths into a width.
//
// A null device context means the program's screen context. The window
// framework hands its own over with SetScreenTextContext at start-up; until
// then (and in tools and tests) a memory context of this unit is used, with
// the dialog font: DEFAULT_GUI_FONT, or the font given to SetTextMeasureFont.
//
// Results that are strings are new references the caller releases.

// The context used for a null context argument; null goes back to the
// unit's own memory context. The caller keeps ownership of dc.
void SetScreenTextContext(HDC dc);
// The font of the unit's own memory context; null restores DEFAULT_GUI_FONT.
// The caller keeps ownership of font and must keep it alive while it is set.
void SetTextMeasureFont(HFONT font);

// Pass as dc with the empty text to free TextWidth's buffer.
#define VEL_FREE_TEXT_WIDTH_BUFFER (reinterpret_cast<HDC>(static_cast<INT_PTR>(-1)))

// Pixel width of the text without its accelerator marks ('\b'); 0 when no
// context can be had. The empty text with VEL_FREE_TEXT_WIDTH_BUFFER frees
// the scratch buffer.
int32_t TextWidth(const RcString& text, HDC dc = nullptr);
// Frees the scratch buffer and the unit's own context and font selection.
void FreeTextMetrics();

// The text when it fits, else its longest prefix whose width is at most width.
RcString FitTextPrefix(const RcString& text, int32_t width, HDC dc = nullptr);
// The longest suffix of the text that fits.
RcString FitTextSuffix(const RcString& text, int32_t width, HDC dc = nullptr);

// The path fitted into width: a leading "[...]" part stays in front; then
// the drive, an ellipsis and as many trailing components as fit; when even
// the last component does not fit, an ellipsis and the end of its name.
RcString ShortenPathText(const RcString& path, int32_t width, HDC dc = nullptr);
// Appends the path shortened to width on the default context.
void AppendShortenedPath(RcString& text, const RcString& path, int32_t width);
// Text beforeId, the path shortened to width, text afterId: the frame of
// most messages about one path.
[[nodiscard]] RcString FramePathText(int beforeId, const RcString& path, int afterId, int32_t width);

// A list of paths (RcString elements, at least one) in one line of the
// screen context: joined with the list separator as far as they fit, a
// continuation mark when some are left out; a single path is shortened.
RcString FitListText(const SortedVector& strings, int32_t width);
