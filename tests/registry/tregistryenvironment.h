/*
 * A test helper that finds one of the registry's fixed frames by its name, scanning ids 0 to 15 of
 * the registry singleton.
 */
#ifndef KELVO_TESTS_REGISTRY_TREGISTRYENVIRONMENT_H
#define KELVO_TESTS_REGISTRY_TREGISTRYENVIRONMENT_H

#include <gtest/gtest.h>

#include <string>

#include "registry/trefsystemfactory.h"

namespace kelvo::testing {

// The registered frame of this name (ids 0 to 15).
inline TAReferenceFrame* Frame(const std::string& name) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    for (int id = 0; id < 16; ++id) {
        TAReferenceFrame* frame = registry.FrameById(id);
        if (frame->GetName() == name) {
            return frame;
        }
    }
    // An unknown name records a non-fatal failure and yields nullptr, which the caller must not
    // dereference.
    ADD_FAILURE() << "no frame " << name;
    return nullptr;
}

} // namespace kelvo::testing

#endif
