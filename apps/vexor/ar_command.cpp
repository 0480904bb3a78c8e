/*
 * Builds the `ar` command tree and runs its three actions: making a target database from pictures,
 * tracking those targets through frames, and tracking a face. AddArCommand registers options and
 * callbacks; once parsing has filled the options, the chosen callback calls its Run function with
 * the standard streams and stores the result in the caller's exit code. Both tracking actions
 * prepare their data, pick a source with MakeSource, start it, and then read frames until Read
 * answers false, printing one line for each. Results go to `out` and failures to `err`, so the
 * output can be piped as one record per frame.
 */
#include "apps/vexor/ar_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/ar/face_tracker.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/image_tracker.h"
#include "engine/ar/target_database.h"
#include "engine/core/clock.h"

namespace vexor::app {
namespace {

// snprintf writes at most 64 bytes with the terminator, so a longer result is cut instead of
// overrunning the buffer.
std::string Number(double v, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Reports just the first entry of `state.targets`, so a frame with several targets still gives one
// line. In JSON a lost frame keeps the same keys, with an empty name and empty arrays, so a reader
// never has to handle a missing key.
std::string TrackLine(long frame, const engine::ar::TrackingState& state, bool json) {
    const bool found = !state.targets.empty();
    std::string line;
    if (json) {
        line = "{\"frame\": " + std::to_string(frame) + ", \"found\": " + (found ? "true" : "false") + ", \"name\": \"";
        if (found) {
            // Target names come from file stems; quotes and backslashes are escaped so the line stays JSON.
            for (char c : state.targets[0].name) {
                if (c == '"' || c == '\\') line += '\\';
                if (static_cast<unsigned char>(c) < 0x20) {
                    line += Number(c, "\\u%04x");
                    continue;
                }
                line += c;
            }
        }
        line += "\", \"corners\": [";
        if (found) {
            const auto& c = state.targets[0].corners;
            for (int i = 0; i < 4; ++i) {
                // The separator goes before each point but the first, giving [x, y], [x, y] with
                // no trailing comma, which JSON would reject.
                line += (i ? ", [" : "[") + Number(c[i].x, "%.2f") + ", " + Number(c[i].y, "%.2f") + "]";
            }
        }
        line += "], \"pose\": [";
        if (found) {
            for (int i = 0; i < 16; ++i)
                line += (i ? ", " : "") + Number(state.targets[0].pose.m[i], "%.6g");
        }
        return line + "]}";
    }
    line = "frame " + std::to_string(frame) + ": ";
    if (!found) return line + "lost";
    const auto& t = state.targets[0];
    line += "found " + t.name + " corners";
    for (const auto& c : t.corners)
        line += " (" + Number(c.x, "%.1f") + ", " + Number(c.y, "%.1f") + ")";
    line += " pose";
    for (float v : t.pose.m)
        line += " " + Number(v, "%.4g");
    return line;
}

// `found` must come from the tracker's latest Track call: the landmarks and the head transform are
// read from the tracker's own state, and only when `found` is true.
std::string FaceLine(long frame, bool found, const engine::ar::FaceTracker& tracker,
                     const std::array<float, 9>& intrinsic, bool json) {
    std::string line;
    if (json) {
        line =
            "{\"frame\": " + std::to_string(frame) + ", \"face\": " + (found ? "true" : "false") + ", \"landmarks\": [";
        if (found) {
            const auto& l = tracker.Landmarks();
            for (int i = 0; i < engine::ar::kFaceLandmarks; ++i)
                line += (i ? ", [" : "[") + Number(l[i].x, "%.2f") + ", " + Number(l[i].y, "%.2f") + "]";
        }
        line += "], \"head\": [";
        if (found) {
            const auto head = tracker.HeadTransform(intrinsic);
            for (int i = 0; i < 16; ++i)
                line += (i ? ", " : "") + Number(head[i], "%.6g");
        }
        return line + "]}";
    }
    line = "frame " + std::to_string(frame) + ": ";
    if (!found) return line + "no face";
    line += "face landmarks";
    for (const auto& p : tracker.Landmarks())
        line += " (" + Number(p.x, "%.1f") + ", " + Number(p.y, "%.1f") + ")";
    line += " head";
    for (float v : tracker.HeadTransform(intrinsic))
        line += " " + Number(v, "%.4g");
    return line;
}

// Pictures win over a video, and a video over the camera. The command line lets just one of them
// be given, so this order matters only to code that calls the Run functions directly with several
// set.
std::unique_ptr<engine::ar::ICameraSource> MakeSource(const ArSourceOptions& o, const engine::IClock& clock) {
    if (!o.images.empty()) return std::make_unique<engine::ar::PictureCameraSource>(clock, o.images, false);
    if (!o.video.empty()) return std::make_unique<engine::ar::VideoCameraSource>(clock, o.video);
    return std::make_unique<engine::ar::WebcamCameraSource>(clock, o.camera);
}

}  // namespace

int RunArTargetsBuild(const std::string& out, const std::vector<std::string>& pictures, std::ostream& log,
                      std::ostream& err) {
    // The command line already requires a picture; this guards direct callers, who could otherwise
    // save an empty database.
    if (pictures.empty()) {
        err << "vexor ar targets build: no picture given\n";
        return 1;
    }
    engine::ar::TargetDatabase database;
    std::string error;
    // The first picture that cannot be added ends the run before Save is reached, so a partial set
    // of targets is never written to `out`.
    for (const auto& picture : pictures) {
        if (!database.AddPictureFile(engine::ar::TargetNameFromPath(picture), picture, error)) {
            err << "vexor ar targets build: " << error << "\n";
            return 1;
        }
    }
    if (!database.Save(out, error)) {
        err << "vexor ar targets build: " << error << "\n";
        return 1;
    }
    log << "built " << database.Size() << " targets into " << out << "\n";
    return 0;
}

int RunArTrack(const ArTrackOptions& options, std::ostream& out, std::ostream& err) {
    engine::ar::TargetDatabase database;
    std::string error;
    if (!database.Load(options.targets, error)) {
        err << "vexor ar track: " << error << "\n";
        return 1;
    }
    // A database can load and still be empty; going on would only report every frame as lost, so
    // it is refused before any source is opened.
    if (database.Empty()) {
        err << "vexor ar track: target database " << options.targets << " holds no targets\n";
        return 1;
    }
    // The source is handed a reference to the clock, so the clock is declared first and is
    // destroyed last.
    engine::SteadyClock clock;
    auto source = MakeSource(options.source, clock);
    if (!source->Start()) {
        err << "vexor ar track: " << source->Error() << "\n";
        return 1;
    }
    engine::ar::ImageTracker tracker;
    tracker.AddDatabase(database);
    tracker.Start();
    engine::ar::CameraFrame frame;
    long index = 0;
    // Frames are numbered from 0, and after the loop `index` equals the number of frames read.
    // Flushing each line lets a reader follow a live camera without waiting for a buffer to fill.
    while (source->Read(frame))
        out << TrackLine(index++, tracker.Process(frame), options.json) << "\n" << std::flush;
    // A source can start and still deliver nothing; without this check such a run would print
    // nothing and answer success.
    if (index == 0) {
        err << "vexor ar track: no frame could be read\n";
        return 1;
    }
    return 0;
}

int RunArFace(const ArFaceOptions& options, std::ostream& out, std::ostream& err) {
    engine::ar::FaceTracker tracker;
    // The detector is loaded before a source is made, so a missing detector file fails without
    // opening a camera or video.
    if (tracker.Initialise() < 0) {
        err << "vexor ar face: cannot load the face detector " << engine::ar::FaceTracker::DefaultDetectorPath()
            << " (Debian package opencv-data)\n";
        return 1;
    }
    engine::SteadyClock clock;
    auto source = MakeSource(options.source, clock);
    if (!source->Start()) {
        err << "vexor ar face: " << source->Error() << "\n";
        return 1;
    }
    engine::ar::CameraFrame frame;
    long index = 0;
    while (source->Read(frame)) {
        const float w = float(frame.width), h = float(frame.height);
        // A row-major 3x3 camera matrix with the frame's width as focal length on both axes and
        // the centre at half the size: 640 by 480 gives 640, 0, 320, then 0, 640, 240, then 0, 0,
        // 1. It is rebuilt for each frame because picture files may differ in size.
        const std::array<float, 9> intrinsic{w, 0, w / 2, 0, w, h / 2, 0, 0, 1};
        const bool found = tracker.Track(frame) > 0;
        out << FaceLine(index++, found, tracker, intrinsic, options.json) << "\n" << std::flush;
    }
    if (index == 0) {
        err << "vexor ar face: no frame could be read\n";
        return 1;
    }
    return 0;
}

// CLI11 keeps references to the bound variables and writes them while parsing, after this function
// has returned. The option objects are therefore shared pointers, kept alive by the copies in the
// callbacks. `exitCode` is captured by reference and must outlive the parse.
void AddArCommand(CLI::App& app, int& exitCode) {
    CLI::App* ar = app.add_subcommand("ar", "Try the image tracker on pictures, videos or a camera");
    ar->require_subcommand(1);

    CLI::App* targets = ar->add_subcommand("targets", "Target databases");
    targets->require_subcommand(1);
    CLI::App* build = targets->add_subcommand("build", "Build a target database from pictures (named by file stem)");
    auto out = std::make_shared<std::string>();
    auto pictures = std::make_shared<std::vector<std::string>>();
    build->add_option("--out", *out, "The database file to write")->required();
    build->add_option("PICTURE", *pictures, "The target pictures")->required();
    build->callback(
        [&exitCode, out, pictures] { exitCode = RunArTargetsBuild(*out, *pictures, std::cout, std::cerr); });

    CLI::App* track = ar->add_subcommand("track", "Print, frame by frame, the target found and its pose");
    auto options = std::make_shared<ArTrackOptions>();
    track->add_option("--targets", options->targets, "A target database")->required();
    auto* image = track->add_option("--image", options->source.images, "Picture files, one frame each");
    auto* video = track->add_option("--video", options->source.video, "A video file");
    auto* camera = track->add_option("--camera", options->source.camera, "A camera device number");
    // CLI11 makes an exclusion mutual, so these two lines cover all three pairs of sources.
    image->excludes(video, camera);
    video->excludes(camera);
    track->add_flag("--json", options->json, "One JSON object per frame");
    track->callback([&exitCode, options, image, video, camera] {
        // A usage error like any other: the command line prints it as its one line and exits 2.
        if (image->count() + video->count() + camera->count() == 0)
            throw CLI::RequiredError("--image, --video or --camera");
        exitCode = RunArTrack(*options, std::cout, std::cerr);
    });

    CLI::App* face = ar->add_subcommand("face", "Print, frame by frame, the face's landmarks and head pose");
    auto faceOptions = std::make_shared<ArFaceOptions>();
    auto* faceImage = face->add_option("--image", faceOptions->source.images, "Picture files, one frame each");
    auto* faceVideo = face->add_option("--video", faceOptions->source.video, "A video file");
    auto* faceCamera = face->add_option("--camera", faceOptions->source.camera, "A camera device number");
    faceImage->excludes(faceVideo, faceCamera);
    faceVideo->excludes(faceCamera);
    face->add_flag("--json", faceOptions->json, "One JSON object per frame");
    // Asks the options how often they were given, since the default camera number would not show
    // whether `--camera` was used. Throwing here leaves `exitCode` untouched.
    face->callback([&exitCode, faceOptions, faceImage, faceVideo, faceCamera] {
        if (faceImage->count() + faceVideo->count() + faceCamera->count() == 0)
            throw CLI::RequiredError("--image, --video or --camera");
        exitCode = RunArFace(*faceOptions, std::cout, std::cerr);
    });
}

}  // namespace vexor::app
