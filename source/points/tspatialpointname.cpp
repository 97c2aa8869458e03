#include "points/tspatialpointname.h"

// Equality and ordering are those of std::string: std::char_traits<char> compares characters
// as unsigned char whatever the signedness of char, which is the byte-wise order of the names.

namespace kelvo {

TSpatialPointName::~TSpatialPointName() = default;

void TSpatialPointName::SetTagNumber(int number) {
    fTagNumber = number;
}

void TSpatialPointName::SetTagText(const std::string& text) {
    fTagText = text;
}

int TSpatialPointName::GetTagNumber() const {
    return fTagNumber;
}

std::string TSpatialPointName::GetTagText() const {
    return fTagText;
}

} // namespace kelvo
