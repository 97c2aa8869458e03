#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TALENGTHFILTER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TALENGTHFILTER_H

namespace kelvo {

class TAStreamFormatter;
class TLength;

// The text form of one length: reads a TLength (metres) from a stream formatter and writes
// one back, in one unit. Each filter is a stateless object that exists once (Instance),
// shared by all formatters; the formatter picks one by its length format code (ForFormat).
//
// Reading failures leave the length undefined and the stream readable. Writers use fixed
// notation, right-aligned, and write the stored number even when the length is undefined;
// they leave the formatter's width, decimals and alignment as they set them. w and d below
// are the formatter's value width and value decimals.
class TALengthFilter {
public:
    virtual void Read(TAStreamFormatter& formatter, TLength& length) const = 0;
    virtual void Write(TAStreamFormatter& formatter, const TLength& length) const = 0;
    virtual ~TALengthFilter() = default;

    // Format codes 0 kilometres, 1 metres, 2 millimetres; null for any other code.
    static const TALengthFilter* ForFormat(int code);

    TALengthFilter(const TALengthFilter&) = delete;
    TALengthFilter& operator=(const TALengthFilter&) = delete;

protected:
    TALengthFilter() = default;
};

// Kilometres. Reading: one number (the extraction skips all white space, line ends
// included), times 1000; a text that is no number is skipped up to the next blank or line
// end, without a message. Writing: metres / 1000 in w + 3 columns with d + 3 decimals.
class TKilometreFilter final : public TALengthFilter {
public:
    static const TKilometreFilter& Instance();
    void Read(TAStreamFormatter& formatter, TLength& length) const override;
    void Write(TAStreamFormatter& formatter, const TLength& length) const override;

private:
    TKilometreFilter() = default;
};

// Metres. Reading: after blanks, a line end gives "No length value to read"; a text that is
// no number is skipped up to the next blank or line end with "Invalid length value".
// Writing: metres in w columns with d decimals.
class TMetreFilter final : public TALengthFilter {
public:
    static const TMetreFilter& Instance();
    void Read(TAStreamFormatter& formatter, TLength& length) const override;
    void Write(TAStreamFormatter& formatter, const TLength& length) const override;

private:
    TMetreFilter() = default;
};

// Millimetres. Reading as TKilometreFilter, the number divided by 1000 (so a value missing at
// a line end is taken from the next line). Writing: metres times 1000 in w columns with
// d - 3 decimals (none when d is 3 or less).
class TMillimetreFilter final : public TALengthFilter {
public:
    static const TMillimetreFilter& Instance();
    void Read(TAStreamFormatter& formatter, TLength& length) const override;
    void Write(TAStreamFormatter& formatter, const TLength& length) const override;

private:
    TMillimetreFilter() = default;
};

} // namespace kelvo

#endif
