#ifndef KELVO_APP_TFILECHECK_H
#define KELVO_APP_TFILECHECK_H

#include <cstdio>
#include <string>

namespace kelvo {

// What the program asks of a file name before it reads from it or writes beside it. Names
// are followed through symbolic links; a name that cannot be examined (missing, no
// permission to search its directory) answers false.
class TFileCheck {
public:
    // True when the name leads to a regular file: not a directory, device, FIFO or socket,
    // whose reading would fail or never end.
    static bool IsRegularFile(const std::string& name);
    // True when both names lead to one existing file (the same device and file number: the
    // same name, a symbolic link to it or a hard link).
    static bool IsSameFile(const std::string& first, const std::string& second);
    // Opens the file for reading in binary mode when it is a regular file, testing the file
    // actually opened (opening does not wait for a FIFO's writer); null otherwise. The
    // caller closes it with fclose.
    static std::FILE* OpenRegularFile(const std::string& name);
    // Why IsRegularFile or OpenRegularFile refuses the name: the system's reason ("No such
    // file or directory", "Permission denied") or what the file is instead ("Is a directory",
    // "is a FIFO, not a regular file"); empty when it would be accepted.
    static std::string Refusal(const std::string& name);
};

} // namespace kelvo

#endif
