/*
 * Builds, saves and loads a set of target pictures as ORB features for a tracker to match.
 * AddPicture turns a picture into key points and descriptors through ComputeFeatures; Save writes
 * them to a binary file, and Load reads them back through LoadBytes, which checks each count
 * before using it. Row i of a target's descriptors belongs to its key point i, a pairing that
 * adding, saving and loading must all keep. A failed add or load leaves the targets already held
 * unchanged.
 */
#include "engine/ar/target_database.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/cv_frame.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/target_data.h"

namespace engine::ar {
namespace {

/// The file starts with "VXTDB", two zero bytes and the version of the feature recipe the database was made with.
/// A database of another recipe would load but match poorly, so it is refused as stale: rebuild it.
constexpr char kMagic[7] = {'V', 'X', 'T', 'D', 'B', 0, 0};
// Raise this when ComputeFeatures or the views in AddPicture change, so that files made the old
// way are refused.
constexpr std::uint8_t kRecipe = 2;
constexpr int kTargetFeatures = 900;
constexpr std::size_t kMinTargetFeatures = 40;
constexpr std::uint32_t kMaxTargets = 4096;
constexpr std::uint32_t kMaxNameLength = 256;
constexpr std::uint32_t kMaxFeatures = 20000;
constexpr int kDescriptorBytes = 32;

class Writer {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const char*>(data);
        buffer.insert(buffer.end(), p, p + size);
    }
    // Copies the value's raw memory, so numbers go out in the machine's own byte order and T must
    // be a plain type without pointers.
    template <class T>
    void Value(T value) {
        Bytes(&value, sizeof(T));
    }
    std::vector<char> buffer;
};

class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool Bytes(void* out, std::size_t size) {
        // Compares with what is left instead of testing pos_ + size, which could wrap for a huge
        // size. On failure nothing is read, and short_ stays set so that LoadBytes can tell a cut
        // file from a damaged one.
        if (data_.size() - pos_ < size) {
            short_ = true;
            return false;
        }
        std::memcpy(out, data_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    /// A read asked for more bytes than were left.
    bool Short() const { return short_; }
    template <class T>
    bool Value(T& out) {
        return Bytes(&out, sizeof(T));
    }
    bool AtEnd() const { return pos_ == data_.size(); }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

}  // namespace

void ComputeFeatures(const cv::Mat& grey, int maxFeatures, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) {
    // A low FAST threshold keeps flat printed artwork from yielding too few corners.
    static thread_local cv::Ptr<cv::ORB> orb;
    // One detector is kept per thread, so threads do not share its state; setMaxFeatures then
    // applies this call's limit to a detector made earlier with another.
    if (!orb) orb = cv::ORB::create(maxFeatures, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    orb->setMaxFeatures(maxFeatures);
    keypoints.clear();
    orb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
}

TargetDatabase::TargetDatabase() : data_(std::make_unique<Data>()) {}
TargetDatabase::~TargetDatabase() = default;
// A moved-from database has no Data left and must be assigned to before its methods are used
// again.
TargetDatabase::TargetDatabase(TargetDatabase&&) noexcept = default;
TargetDatabase& TargetDatabase::operator=(TargetDatabase&&) noexcept = default;

bool TargetDatabase::AddPicture(const std::string& name, const CameraFrame& picture, std::string& error) {
    if (name.empty() || name.size() > kMaxNameLength) {
        error = "a target needs a name of 1 to 256 characters";
        return false;
    }
    for (const auto& t : data_->targets) {
        if (t.name == name) {
            error = "target " + name + " is already in the database";
            return false;
        }
    }
    if (picture.Empty()) {
        error = "target " + name + " has an empty picture";
        return false;
    }
    cv::Mat grey;
    cv::cvtColor(ToMat(picture), grey, cv::COLOR_BGR2GRAY);
    // Brings the longest side to 480, up or down, so all targets are described at one scale: 960 x
    // 640 becomes 480 x 320 at scale 0.5.
    const double scale = double(kTargetReferenceSide) / std::max(grey.cols, grey.rows);
    cv::resize(grey, grey, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    TargetFeatures target;
    target.name = name;
    target.width = grey.cols;
    target.height = grey.rows;
    // Besides the picture itself, features of it squeezed as a strongly tilted card shows it, so that a card seen
    // at a steep angle still matches; every key point is kept at its place on the upright picture.
    // A small view of the whole picture as well: a card far from the camera shows only its coarse features, which
    // the full-size picture's pyramid gives too few of.
    const cv::Size2d squeezes[] = {{1.0, 1.0}, {1.0, 0.5}, {0.5, 1.0}, {0.4, 0.4}};
    std::vector<cv::Mat> descriptorBlocks;
    for (const auto& squeeze : squeezes) {
        cv::Mat view;
        if (squeeze.width == 1.0 && squeeze.height == 1.0) {
            view = grey;
        } else {
            cv::resize(grey, view, cv::Size(), squeeze.width, squeeze.height, cv::INTER_AREA);
        }
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        ComputeFeatures(view, kTargetFeatures / 3, keypoints, descriptors);
        // Undoes the squeeze: in the half-height view a point at y = 100 goes back to y = 200.
        // Only the position is converted; size, angle and octave still describe the squeezed view.
        for (auto& k : keypoints) {
            k.pt.x = float(k.pt.x / squeeze.width);
            k.pt.y = float(k.pt.y / squeeze.height);
            target.keypoints.push_back(k);
        }
        // A view without key points adds to neither list, so the two stay in step.
        if (!descriptors.empty()) descriptorBlocks.push_back(descriptors);
    }
    if (!descriptorBlocks.empty()) cv::vconcat(descriptorBlocks, target.descriptors);
    if (target.keypoints.size() < kMinTargetFeatures) {
        error = "target " + name + " has too little texture to be recognised (" +
                std::to_string(target.keypoints.size()) + " features)";
        return false;
    }
    data_->targets.push_back(std::move(target));
    return true;
}

bool TargetDatabase::AddPictureFile(const std::string& name, const std::string& path, std::string& error) {
    CameraFrame picture;
    if (!ReadPicture(path, picture, error)) return false;
    return AddPicture(name, picture, error);
}

// The layout is a 12-byte header (magic, recipe, count), then for each target its name length,
// name, width, height, feature count, key points and descriptors. A feature takes 24 + 32 = 56
// bytes, so a target with a 5-letter name and 300 features needs 4 + 5 + 12 + 16800 = 16821.
// LoadBytes must read in this same order.
bool TargetDatabase::Save(const std::string& path, std::string& error) const {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Value(kRecipe);
    w.Value(std::uint32_t(data_->targets.size()));
    for (const auto& t : data_->targets) {
        w.Value(std::uint32_t(t.name.size()));
        w.Bytes(t.name.data(), t.name.size());
        w.Value(std::int32_t(t.width));
        w.Value(std::int32_t(t.height));
        w.Value(std::uint32_t(t.keypoints.size()));
        for (const auto& k : t.keypoints) {
            w.Value(k.pt.x);
            w.Value(k.pt.y);
            w.Value(k.size);
            w.Value(k.angle);
            w.Value(k.response);
            w.Value(std::int32_t(k.octave));
        }
        // No row count is written, as LoadBytes takes it from the feature count.
        for (int r = 0; r < t.descriptors.rows; ++r)
            w.Bytes(t.descriptors.ptr(r), kDescriptorBytes);
    }
    // Writing to a second file and renaming it keeps the old database whole if the write fails.
    // Closing before the test makes a failed flush show in the stream's state.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(w.buffer.data(), std::streamsize(w.buffer.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            error = "cannot write target database " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::remove(temporary.c_str());
        error = "cannot write target database " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool TargetDatabase::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read target database " + path;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read target database " + path;
        return false;
    }
    return LoadBytes(bytes, path, error);
}

bool TargetDatabase::LoadBytes(std::string_view bytes, const std::string& source, std::string& error) {
    const std::string bad = "target database " + source + " is not a valid target database";
    Reader r(bytes);
    // Running out of bytes anywhere means the file was cut short; anything else read wrong means it is damaged.
    auto fail = [&](const std::string& why) {
        error = r.Short() ? bad + " (it ends early: truncated at " + std::to_string(bytes.size()) + " bytes)"
                          : bad + " (" + why + ")";
        return false;
    };
    char magic[sizeof kMagic];
    std::uint8_t recipe = 0;
    std::uint32_t count = 0;
    if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !r.Value(recipe))
        return fail("no target database header");
    // Tested before the targets are read, so an old file is reported as stale rather than damaged.
    if (recipe != kRecipe) {
        error = "target database " + source + " is stale: made with feature recipe " + std::to_string(recipe) +
                ", this tracker uses " + std::to_string(kRecipe) +
                "; rebuild it with `vexor ar targets build` or the card tool";
        return false;
    }
    if (!r.Value(count)) return fail("no target count");
    if (count > kMaxTargets) return fail(std::to_string(count) + " targets");
    // Filled apart from data_, which is replaced only after the last check, so a failure at target
    // 5 of 10 leaves the old set in place.
    Data loaded;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string at = "target " + std::to_string(i + 1);
        TargetFeatures t;
        std::uint32_t nameLength = 0, features = 0;
        std::int32_t width = 0, height = 0;
        // The length is checked before the resize, so a damaged value cannot ask for gigabytes.
        if (!r.Value(nameLength) || nameLength == 0 || nameLength > kMaxNameLength) return fail(at + ": bad name");
        t.name.resize(nameLength);
        if (!r.Bytes(t.name.data(), nameLength) || !r.Value(width) || !r.Value(height) || !r.Value(features))
            return fail(at + ": bad header");
        if (width <= 0 || height <= 0 || width > 4 * kTargetReferenceSide || height > 4 * kTargetReferenceSide)
            return fail(at + ": bad picture size");
        // Zero is refused because AddPicture never stores such a target, and the upper limit
        // bounds the two allocations below.
        if (features == 0 || features > kMaxFeatures) return fail(at + ": bad feature count");
        for (const auto& other : loaded.targets)
            if (other.name == t.name) return fail("target " + t.name + " twice");
        t.width = width;
        t.height = height;
        t.keypoints.resize(features);
        for (auto& k : t.keypoints) {
            std::int32_t octave = 0;
            // The isfinite tests refuse NaN and infinity, which raw float bytes can hold and which
            // would spoil geometry worked out from the point.
            if (!r.Value(k.pt.x) || !r.Value(k.pt.y) || !r.Value(k.size) || !r.Value(k.angle) || !r.Value(k.response) ||
                !r.Value(octave) || !std::isfinite(k.pt.x) || !std::isfinite(k.pt.y))
                return fail(at + " (" + t.name + "): bad key point");
            k.octave = octave;
        }
        t.descriptors.create(int(features), kDescriptorBytes, CV_8U);
        for (std::uint32_t row = 0; row < features; ++row)
            if (!r.Bytes(t.descriptors.ptr(int(row)), kDescriptorBytes))
                return fail(at + " (" + t.name + "): bad descriptors");
        loaded.targets.push_back(std::move(t));
    }
    // The counts must account for the whole file, so leftover bytes are treated as damage.
    if (!r.AtEnd()) return fail("bytes after the last target");
    *data_ = std::move(loaded);
    return true;
}

std::size_t TargetDatabase::Size() const {
    return data_->targets.size();
}

std::vector<TargetInfo> TargetDatabase::Targets() const {
    std::vector<TargetInfo> out;
    for (const auto& t : data_->targets)
        out.push_back({t.name, t.width, t.height, t.keypoints.size()});
    return out;
}

// Loads into a throwaway database and returns the reason for a refusal, or an empty string when
// there is none. A file with a count of 0 passes LoadBytes but is refused here.
std::string CheckTargetDatabase(std::string_view bytes) {
    TargetDatabase database;
    std::string error;
    if (!database.LoadBytes(bytes, "file", error)) return error;
    if (database.Empty()) return "the target database holds no targets";
    return {};
}

// Drops the folder and the last extension: cards/hero.v2.png gives hero.v2.
std::string TargetNameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace engine::ar
