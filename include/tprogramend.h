#ifndef KELVO_TPROGRAMEND_H
#define KELVO_TPROGRAMEND_H

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <utility>

namespace kelvo {

// The end of the program on a fatal condition of the library (a registry look-up of an id
// that is not there, a position outside the grid geoid): the message goes to standard error
// and the program ends with the exit code (std::exit).
//
// A thread that runs a task for another thread (a TTaskScope lives on it) must not end the
// program while the other threads still run: End throws a TProgramEnd there instead. The
// owner of the tasks waits until they have ended and then takes their outcomes in the order
// one thread would have met them (Rethrow): the first fatal condition in that order ends the
// program, with its message alone, as if one thread had done all the work.
class TProgramEnd {
public:
    TProgramEnd(int code, std::string message) : fCode(code), fMessage(std::move(message)) {}

    int GetCode() const { return fCode; }
    const std::string& GetMessage() const { return fMessage; }

    // Marks the thread as running a task for the time of its life (scopes may nest).
    class TTaskScope {
    public:
        TTaskScope() { ++Depth(); }
        ~TTaskScope() { --Depth(); }
        TTaskScope(const TTaskScope&) = delete;
        TTaskScope& operator=(const TTaskScope&) = delete;
    };

    // Writes the message (as it is, flushed) to standard error and ends the program with the
    // code; on a thread inside a TTaskScope throws TProgramEnd(code, message) instead.
    [[noreturn]] static void End(int code, const std::string& message) {
        if (Depth() > 0) {
            throw TProgramEnd(code, message);
        }
        std::cerr << message << std::flush;
        std::exit(code);
    }

    // Throws the exception again; a TProgramEnd ends the program instead (End, so it is thrown
    // on to the owner when this thread runs a task itself).
    [[noreturn]] static void Rethrow(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const TProgramEnd& end) {
            End(end.GetCode(), end.GetMessage());
        }
    }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }

    int fCode;
    std::string fMessage;
};

} // namespace kelvo

#endif
