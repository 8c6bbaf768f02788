#pragma once
#include <cstdint>

#include "foundation/dates/date_time.h"
#include "foundation/text/rc_string.h"
// Checks of what the user typed into a dialog: a date and time, a file
// name. A mistake is explained on the dialog (the owner) in the program's
// standard words; without an owner the caller explains it itself.

class WindowBase;

// The help topic of the date format message.
constexpr int32_t kDateFormatHelpContext = int32_t(0x97F364F7u);

// A typed "date", "date time" or "time date" (a time alone is a mistake);
// blanks give the null DateTime. A date without time means 00:00:00 with
// startOfDay, else 23:59:58. On a mistake with an owner the date format is
// explained; with releaseLoop the input loop is released first and the task
// error kErrHandled set after. Returns 1 when valid, else 0.
int ParseDateTimeText(const RcString& text, bool startOfDay, DateTime* result, WindowBase* owner,
                      bool releaseLoop);

// A typed file name (wildcards allowed): *result receives a new string, the
// name without trailing blanks, or the empty text for blanks or a mistake.
// A mistake gives *errorText a new string with the short explanation when
// errorText is given; else the explanation is shown on the owner (released
// as for dates) or, without one, in the error box.
void CheckFileNameInput(const RcString& text, RcString* result, WindowBase* owner, bool releaseLoop,
                        RcString* errorText);

// How a check shows its message on the owner window: the text, one button
// (text id) and the help context; the leading text id names the message
// for scripts. Null puts back the default, ShowMessage1 on the owner.
typedef void (*InputMessageFunction)(WindowBase* owner, const RcString& text, int buttonTextId,
                                     int32_t helpContext, int leadingTextId);
void SetInputMessageFunction(InputMessageFunction show);

constexpr int kTextDateFormatStart = 146;
constexpr int kTextDateFormatMiddle = 147;
constexpr int kTextDateFormatEnd = 148;
constexpr int kTextBadFileNameShort = 149;
constexpr int kTextBadFileName = 150;
