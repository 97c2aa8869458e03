/*
 * Builds a location's path from its directory and name, and checks whether the location may be
 * used.
 */
#include "projectframework/streamformatters/tfilelocation.h"

namespace kelvo {

std::string TFileLocation::GetFullName() const {
    if (fDirectory.empty()) {
        return fName;
    }
    // Example: directory "a/b" with name "p.txt" gives "a/b/p.txt"; directory "a\b" gives
    // "a\b\p.txt".
    const char separator = fDirectory.find('/') != std::string::npos ? '/' : '\\';
    std::string fullName;
    fullName.reserve(fDirectory.size() + 1 + fName.size());
    fullName.append(fDirectory).append(1, separator).append(fName);
    return fullName;
}

bool TFileLocation::IsUsable() const {
    return !GetFullName().empty() && fKind != 1 && fEnabled != 0;
}

} // namespace kelvo
