/*
 * Turns the command's options into one call of the engine's content build, and the build's report
 * into text and an exit code. The report's `ok` flag alone decides between the fault list and the
 * summary.
 */
#include "apps/vexor/content_command.h"

#include "apps/vexor/content_validators.h"
#include "engine/assets/content_builder.h"

namespace vexor::app {

int RunContentBuild(const ContentBuildCommandOptions& options, std::ostream& out, std::ostream& err) {
    engine::ContentBuildOptions build;
    build.sourceFolder = options.source;
    build.outFolder = options.out;
    // Must be set before BuildContent is called, since the typed checks reach the build through
    // these options.
    build.dataValidators = ContentValidators();
    const engine::ContentBuildReport report = engine::BuildContent(build);
    if (!report.ok) {
        for (const std::string& error : report.errors) err << "content build: " << error << "\n";
        err << "content build: failed with " << report.errors.size() << (report.errors.size() == 1 ? " fault" : " faults")
            << "; no catalogue was written\n";
        return 1;
    }
    out << "content build: " << report.manifest.labels.size() << " labels, " << report.assetCount << " assets, "
        << report.fileCount << " files (" << report.totalBytes << " bytes, " << report.filesWritten
        << " written) into " << options.out << "; catalogue version " << report.manifest.catalogueVersion << "\n";
    return 0;
}

}  // namespace vexor::app
