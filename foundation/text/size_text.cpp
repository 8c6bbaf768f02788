/*
 * Turns a byte count into a short text: a right-aligned number, sometimes one decimal, and a unit
 * word from the text table. FormatSizeText picks the unit and scales the size to 1/1024 of it,
 * while SizeTextBuilder collects the pieces in a fixed buffer on the stack, which becomes a new
 * string at the end. Digits below the shown precision are cut off, not rounded.
 */
#include "foundation/text/size_text.h"

#include <cstring>

#include "foundation/text/text_table.h"

namespace {

constexpr int kTextDecimalPoint = 95;
constexpr int kTextZeroBytes = 151;
constexpr int kTextOneByte = 152;
constexpr int kTextBytes = 153;
constexpr int kTextKilobytes = 154;
constexpr int kTextMegabytes = 155;
constexpr int kTextGigabytes = 156;

// Callers use widths of a few characters; a larger request is a mistake that
// must not turn into a huge allocation.
constexpr int32_t kMaxFieldWidth = 256;

constexpr uint64_t kKilobyteFrom = 10240;
constexpr uint64_t kMegabyteFrom = 10485760;
constexpr uint64_t kGigabyteFrom = 10737418240ull;

// Assembles "number right-aligned in width" + decimal part + unit.
class SizeTextBuilder {
public:
    void Blanks(int32_t count) {
        while (count-- > 0 && used_ < kCapacity) buffer_[used_++] = ' ';
    }
    // Digits are produced lowest first and written back in reverse; the do loop gives 0 its one
    // digit. With more digits than width, Blanks gets a negative count and adds nothing.
    void Number(uint64_t value, int32_t width) {
        char digits[24];
        int32_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        Blanks(width - count);
        while (count > 0 && used_ < kCapacity) buffer_[used_++] = digits[--count];
    }
    void Char(char c) {
        if (used_ < kCapacity) buffer_[used_++] = c;
    }
    void Text(int id) {
        const RcString& text = GetText(id);
        for (int32_t i = 0; i < text.length && used_ < kCapacity; ++i) buffer_[used_++] = text.text[i];
    }
    RcString Result() const {
        RcString result;
        result.InitBuffer(buffer_, used_);
        return result;
    }

private:
    // Field, 20 digits, decimal part and unit words fit with room to spare.
    static constexpr int32_t kCapacity = kMaxFieldWidth + 256;
    char buffer_[kCapacity];
    int32_t used_ = 0;
};

int32_t Larger(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace

RcString FormatSizeText(int32_t minimumWidth, uint64_t size) {
    if (minimumWidth > kMaxFieldWidth) minimumWidth = kMaxFieldWidth;
    SizeTextBuilder text;
    if (size < kKilobyteFrom) {
        if (size <= 1) {
            // The texts for 0 and 1 replace number and unit together, so only the blanks before
            // them depend on the width.
            text.Blanks(minimumWidth - 1);
            text.Text(size == 0 ? kTextZeroBytes : kTextOneByte);
        } else {
            text.Number(size, minimumWidth);
            text.Text(kTextBytes);
        }
        return text.Result();
    }

    // v counts 1/1024 of the shown unit.
    uint64_t v;
    int unit;
    if (size >= kGigabyteFrom) {
        // For 10737418240 bytes this gives 10240, so whole becomes 10.
        v = size >> 20;
        unit = kTextGigabytes;
    } else if (size >= kMegabyteFrom) {
        v = size >> 10;
        unit = kTextMegabytes;
    } else {
        v = size;
        unit = kTextKilobytes;
    }
    uint64_t whole = v / 1024;
    if (whole < 1000) {
        // Two columns of the field are left for the point and the decimal. Above 102399 the whole
        // part has three digits.
        text.Number(whole, Larger(v > 102399 ? 3 : 2, minimumWidth - 2));
        text.Text(kTextDecimalPoint);
        // For 15872 bytes the remainder is 512, and 512 * 10 / 1024 gives 5: "15" with decimal 5.
        text.Char(static_cast<char>('0' + (v % 1024) * 10 / 1024));
    } else {
        text.Number(whole, Larger(v > 10239999 ? 5 : 4, minimumWidth));
    }
    text.Text(unit);
    return text.Result();
}
