#ifndef KELVO_TESTS_APP_TREADINGFIXTURE_H
#define KELVO_TESTS_APP_TREADINGFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ttempdirectory.h"
#include "registry/trefsystemfactory.h"
#include "tproject.h"

namespace kelvo {

// The line ends the input files are written with: "\n" as they are written in the tests, or
// every "\n" turned into "\r\n".
inline std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += lineEnd;
        } else {
            result += c;
        }
    }
    return result;
}

// Reads an active and a passive file written into a fresh directory into a fresh project.
class TReadingFixture : public ::testing::Test {
protected:
    void TearDown() override {
        fProject.reset();
        TRefSystemFactory::DestroyInstance();
    }

    // Writes both files with the line ends and reads them; returns ReadInputs' result.
    int Read(const std::string& active, const std::string& passive,
             const std::string& lineEnd = "\n") {
        fProject = std::make_unique<TProject>();
        TFileLocation activeFile;
        activeFile.SetName(fDirectory.Write("site.ACT", WithLineEnds(active, lineEnd)));
        TFileLocation passiveFile;
        passiveFile.SetName(fDirectory.Write("site.PAS", WithLineEnds(passive, lineEnd)));
        return fProject->ReadInputs(activeFile, passiveFile);
    }

    TTempDirectory fDirectory;
    std::unique_ptr<TProject> fProject;
};

} // namespace kelvo

#endif
