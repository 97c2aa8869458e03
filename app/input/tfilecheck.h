#ifndef KELVO_APP_INPUT_TFILECHECK_H
#define KELVO_APP_INPUT_TFILECHECK_H

#include <cstdio>
#include <string>

namespace kelvo {

// What the program asks of a file name before it reads from it or writes to it. Names are
// followed through symbolic links; a name that cannot be examined (missing, no permission to
// search its directory) answers false.
class TFileCheck {
public:
    // True when the name leads to a regular file: not a directory, device, FIFO or socket,
    // whose reading would fail or never end.
    static bool IsRegularFile(const std::string& name);
    // True when both names lead to one file: the same device and file number when both
    // exist (the same name, a symbolic link to it or a hard link); when neither exists, the
    // same name in the same directory once their links are followed (a link to a file still
    // to be written). A name that exists and one that does not are never the same file.
    static bool IsSameFile(const std::string& first, const std::string& second);
    // Opens the file for reading in binary mode when it is a regular file, testing the file
    // actually opened (opening does not wait for a FIFO's writer); null otherwise. The
    // caller closes it with fclose.
    static std::FILE* OpenRegularFile(const std::string& name);
    // Why IsRegularFile or OpenRegularFile refuses the name: the system's reason ("No such
    // file or directory", "Permission denied") or what the file is instead ("Is a directory",
    // "is a FIFO, not a regular file"); empty when it would be accepted.
    static std::string Refusal(const std::string& name);
    // The name with its symbolic links followed (at most 40 of them, relative ones from the
    // link's directory); the name itself when it is no link, also when it does not exist.
    static std::string FollowLinks(const std::string& name);
    // What an existing name leads to when that is not a regular file ("Is a directory", "is
    // a character device, not a regular file"), found without opening it; empty for a
    // regular file and for a name that does not exist. For a file about to be replaced.
    static std::string NotRegular(const std::string& name);
};

} // namespace kelvo

#endif
