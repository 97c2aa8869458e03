#include "tapplication.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <utility>

#include <sys/stat.h>

#include "registry/trefsystemfactory.h"
#include "tcommandline.h"
#include "tproject.h"
#include "tresidualplot.h"

namespace kelvo {

namespace {

// The number of characters of a project file line that are kept.
constexpr std::size_t kMaxProjectLine = 256;

// A file that is not a directory has this name.
bool FileExists(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// One line of the project file (see TApplication).
std::string ReadProjectLine(std::FILE* file) {
    int c = std::getc(file);
    if (c == EOF) {
        return "end of file";
    }
    std::string line;
    while (c != EOF && c != '\n') {
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') {
                break;
            }
            if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        if (line.size() < kMaxProjectLine) {
            line += static_cast<char>(c);
        }
        c = std::getc(file);
    }
    return line;
}

TFileLocation LocationOf(const std::string& name) {
    TFileLocation location;
    location.SetName(name);
    return location;
}

} // namespace

int TApplication::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const TCommandLine commandLine(argc, argv);
    switch (commandLine.GetAction()) {
    case TCommandLine::TAction::kHelp:
        out << TCommandLine::Usage();
        return 0;
    case TCommandLine::TAction::kVersion:
        out << TCommandLine::Version();
        return 0;
    case TCommandLine::TAction::kUsageError:
        err << "kelvo: " << commandLine.GetProblem() << "\n" << TCommandLine::Usage();
        return TCommandLine::kUsageErrorCode;
    case TCommandLine::TAction::kRun:
        break;
    }

    int result = 0;
    {
        TApplication application(commandLine.GetProjectFile(), out, err,
                                 commandLine.GetOptions());
        out << "Kelvo is starting.....\n";
        result = application.Run();
        out << "Kelvo Completed.....\n";
    }
    out.flush();
    return result;
}

TApplication::TApplication(std::string projectFileName, std::ostream& out, std::ostream& err,
                           TRunOptions options)
    : fProjectFileName(std::move(projectFileName)), fOut(out), fErr(err), fOptions(options) {}

TApplication::~TApplication() {
    fProject.reset();
    TRefSystemFactory::DestroyInstance();
}

int TApplication::Run() {
    try {
        fProject = std::make_unique<TProject>();
    } catch (const std::bad_alloc&) {
        return 2;
    }

    int result = RunProject(LocationOf(fProjectFileName));
    if (fProject->GetErrorText().empty() && result == 0) {
        fProject->Compute();
        std::string failure;
        if (!fProject->WriteResults()) {
            fErr << fProject->GetOutputErrorText();
            result = 5;
        } else if (fOptions.fPlot &&
                   !TResidualPlot(*fProject).WriteFile(
                       OutputName(fProject->GetListingFile().GetFullName(), "svg"), failure)) {
            fErr << failure;
            result = 5;
        }
    } else {
        fOut << fProject->GetErrorText();
    }
    fProject->GetWarnings().Print(fErr);
    return result;
}

int TApplication::RunProject(const TFileLocation& projectFile) {
    if (!fProject) {
        fProject = std::make_unique<TProject>();
    }
    TProject& project = *fProject;
    project.SetProjectFile(projectFile);

    const std::string projectName = projectFile.GetFullName();
    std::FILE* file = FileExists(projectName) ? std::fopen(projectName.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        project.SetErrorText(project.GetErrorText() + "Invalid Project File\n");
        return 1;
    }
    std::string lines[4];
    for (std::string& line : lines) {
        line = ReadProjectLine(file);
    }
    std::fclose(file);

    const TFileLocation activeFile = LocationOf(lines[0] + "." + lines[1]);
    const TFileLocation passiveFile = LocationOf(lines[2] + "." + lines[3]);
    if (!FileExists(activeFile.GetFullName()) || !FileExists(passiveFile.GetFullName())) {
        project.SetErrorText(project.GetErrorText() +
                             "Invalid Active or Passive File specified in Project File\n");
        return 1;
    }

    const std::string activeName = activeFile.GetFullName();
    project.SetListingFile(LocationOf(OutputName(activeName, "KLV")));
    project.SetPunchFile(LocationOf(OutputName(activeName, "PUN")));
    project.SetCoordinatesFile(LocationOf(OutputName(activeName, "COO")));
    return project.ReadInputs(activeFile, passiveFile);
}

std::string TApplication::OutputName(const std::string& activeFullName,
                                     const std::string& extension) {
    const std::size_t size = activeFullName.size();
    return (size >= 3 ? activeFullName.substr(0, size - 3) : activeFullName) + extension;
}

} // namespace kelvo
