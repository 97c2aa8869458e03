#ifndef KELVO_POINTS_TSPATIALPOINTNAME_H
#define KELVO_POINTS_TSPATIALPOINTNAME_H

#include <string>
#include <utility>

namespace kelvo {

// The name of a spatial point: the text written in the point files, plus the tag number and
// tag text read from the "$" block of a point record. Only the text takes part in equality
// and ordering; the ordering is the plain byte-wise comparison of the texts (bytes compared
// as unsigned values, so "A10" orders before "A9" and Latin-1 letters after ASCII ones).
class TSpatialPointName {
public:
    // Empty text, tag number -1 (no tag), empty tag text.
    TSpatialPointName() = default;
    // This text, tag number -1, empty tag text.
    explicit TSpatialPointName(std::string text) : fText(std::move(text)) {}
    TSpatialPointName(const TSpatialPointName&) = default;
    TSpatialPointName(TSpatialPointName&&) noexcept = default;
    // Copies all three fields.
    TSpatialPointName& operator=(const TSpatialPointName&) = default;
    TSpatialPointName& operator=(TSpatialPointName&&) noexcept = default;
    virtual ~TSpatialPointName();

    virtual void SetTagNumber(int number);
    // The words after the tag number, each followed by one blank.
    virtual void SetTagText(const std::string& text);
    // -1 when the record had no tag block.
    virtual int GetTagNumber() const;
    virtual std::string GetTagText() const;

    // Replaces the text; the tag fields stay.
    void SetFromText(const std::string& text) { fText = text; }
    const std::string& ToText() const { return fText; }

    bool operator==(const TSpatialPointName& other) const { return fText == other.fText; }
    bool operator!=(const TSpatialPointName& other) const { return fText != other.fText; }
    bool operator<(const TSpatialPointName& other) const { return fText < other.fText; }

private:
    std::string fText;
    int fTagNumber = -1;
    std::string fTagText;
};

} // namespace kelvo

#endif
