#ifndef KELVO_APP_CRS_TPROJOBJECT_H
#define KELVO_APP_CRS_TPROJOBJECT_H

#include <string>

// PROJ's C interface (Debian's libproj-dev); its types stay behind these two classes.
struct pj_ctx;
struct PJconsts;

namespace kelvo {

// A PROJ context, owned: made with the object, destroyed with it. PROJ's messages go into
// the context's last message (Reason) instead of standard error. A context and the objects
// made in it are used by one thread at a time; the objects must go before their context.
class TProjContext {
public:
    TProjContext();
    TProjContext(const TProjContext&) = delete;
    TProjContext& operator=(const TProjContext&) = delete;
    ~TProjContext();

    pj_ctx* Get() const { return fContext; }
    // What PROJ last said on this context: its last error message, or the text of its error
    // number when it logged none; empty when neither.
    std::string Reason() const;
    // Forgets the last message.
    void Clear();

private:
    static void Log(void* data, int level, const char* message);

    pj_ctx* fContext = nullptr;
    std::string fLastMessage;
};

// A PROJ object (a CRS or a coordinate operation), owned: destroyed with this one (before its
// context). Moves, never copies.
class TProjObject {
public:
    TProjObject() = default;
    explicit TProjObject(PJconsts* object) : fObject(object) {}
    TProjObject(TProjObject&& other) noexcept : fObject(other.fObject) { other.fObject = nullptr; }
    TProjObject& operator=(TProjObject&& other) noexcept;
    TProjObject(const TProjObject&) = delete;
    TProjObject& operator=(const TProjObject&) = delete;
    ~TProjObject();

    PJconsts* Get() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

private:
    PJconsts* fObject = nullptr;
};

} // namespace kelvo

#endif
