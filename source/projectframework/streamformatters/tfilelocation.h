#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TFILELOCATION_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TFILELOCATION_H

#include <string>

namespace kelvo {

// Where a point file or result file lives: a name (or a whole path) and an optional
// directory to put in front of it. The kind 1 and the enabled flag 0 mark a location that
// must not be used.
class TFileLocation {
public:
    TFileLocation() = default;
    TFileLocation(const TFileLocation&) = default;
    TFileLocation& operator=(const TFileLocation&) = default;
    virtual ~TFileLocation() = default;

    void SetName(const std::string& name) { fName = name; }
    void SetDirectory(const std::string& directory) { fDirectory = directory; }
    void SetKind(int kind) { fKind = kind; }
    void SetEnabled(int enabled) { fEnabled = enabled; }
    const std::string& GetName() const { return fName; }
    const std::string& GetDirectory() const { return fDirectory; }
    int GetKind() const { return fKind; }
    int GetEnabled() const { return fEnabled; }

    // The name alone when the directory is empty; otherwise directory, separator, name, the
    // separator being "/" when the directory contains a "/" and "\" otherwise.
    std::string GetFullName() const;
    // The full name is not empty, the kind is not 1 and the location is enabled.
    bool IsUsable() const;

private:
    std::string fName;
    std::string fDirectory;
    int fKind = 3;
    int fEnabled = 1;
};

} // namespace kelvo

#endif
