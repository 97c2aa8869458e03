#include "crs/tprojobject.h"

#include <proj.h>

namespace kelvo {

TProjContext::TProjContext() : fContext(proj_context_create()) {
    // PROJ logs its errors to standard error by default; the program reports them itself,
    // with the point and the CRS they concern.
    proj_log_func(fContext, this, &TProjContext::Log);
    proj_log_level(fContext, PJ_LOG_ERROR);
}

TProjContext::~TProjContext() {
    proj_context_destroy(fContext);
}

void TProjContext::Log(void* data, int level, const char* message) {
    if (level <= PJ_LOG_ERROR && message != nullptr) {
        static_cast<TProjContext*>(data)->fLastMessage = message;
    }
}

std::string TProjContext::Reason() const {
    if (!fLastMessage.empty()) {
        return fLastMessage;
    }
    // PROJ's text for its error number ("Unknown error (code 4096)") says less than a message
    // it logged ("proj_create: crs not found"), but it is better than nothing.
    const int error = proj_context_errno(fContext);
    const char* text = error != 0 ? proj_context_errno_string(fContext, error) : nullptr;
    return text != nullptr ? text : "";
}

void TProjContext::Clear() {
    fLastMessage.clear();
}

TProjObject& TProjObject::operator=(TProjObject&& other) noexcept {
    if (this != &other) {
        proj_destroy(fObject);
        fObject = other.fObject;
        other.fObject = nullptr;
    }
    return *this;
}

TProjObject::~TProjObject() {
    proj_destroy(fObject);
}

} // namespace kelvo
