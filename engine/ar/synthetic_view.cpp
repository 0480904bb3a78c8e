/*
 * Draws patterned pictures, cards, backdrops and faces with OpenCV, and places a picture into a
 * made-up camera view at known corners. ViewCorners works out the corners for a pose, RenderView
 * warps a picture onto them over a backdrop and spoils the result, and WriteVideo can put such
 * frames into a file. Each seeded function makes its own generators, so the order of the draws
 * decides the look, and adding a draw changes what comes after it.
 */
#include "engine/ar/synthetic_view.h"

#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <random>

#include "engine/ar/cv_frame.h"

namespace engine::ar {

// Painted back to front: light ground, random shapes, dark frame, then the label, so no shape
// covers the frame or the text. The seed's product wraps modulo 2^32, and its odd factor still
// gives each seed a start of its own.
CameraFrame GeneratePatternPicture(std::uint32_t seed, int width, int height, const std::string& label) {
    std::mt19937 rng(seed * 2654435761u + 17u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    cv::Mat img(height, width, CV_8UC3, cv::Scalar(uni(170, 255), uni(170, 255), uni(170, 255)));
    const int shapes = 60 + uni(0, 30);
    for (int i = 0; i < shapes; ++i) {
        const cv::Scalar colour(uni(0, 255), uni(0, 255), uni(0, 255));
        const cv::Point p(uni(0, width), uni(0, height));
        // The bounds keep uni's low end at or below its high end, as the distribution requires:
        // width 420 gives sizes 10 to 60, width 40 gives 4 to 6. The size is thus at least 4,
        // which uni(4, size) below relies on.
        const int size = uni(std::max(4, width / 40), std::max(6, width / 7));
        switch (uni(0, 3)) {
            case 0:
                cv::circle(img, p, size / 2, colour, cv::FILLED, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, p, p + cv::Point(size, uni(4, size)), colour, cv::FILLED);
                break;
            case 2: {
                std::vector<cv::Point> tri{p, p + cv::Point(size, uni(-size, size)),
                                           p + cv::Point(uni(-size, size), size)};
                cv::fillConvexPoly(img, tri, colour, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, p, cv::Point(uni(0, width), uni(0, height)), colour, uni(2, 6), cv::LINE_AA);
        }
    }
    cv::rectangle(img, cv::Point(0, 0), cv::Point(width - 1, height - 1), cv::Scalar(20, 20, 20),
                  std::max(3, width / 60));
    if (!label.empty()) {
        const double fontScale = width / 420.0;
        int base = 0;
        const cv::Size text = cv::getTextSize(label, cv::FONT_HERSHEY_DUPLEX, fontScale, 2, &base);
        // OpenCV places text by the left end of its baseline, so the white box reaches base + 4
        // pixels below this point to back letters such as g and p.
        const cv::Point at((width - text.width) / 2, height - height / 20);
        cv::rectangle(img, at + cv::Point(-6, base + 4), at + cv::Point(text.width + 6, -text.height - 6),
                      cv::Scalar(255, 255, 255), cv::FILLED);
        cv::putText(img, label, at, cv::FONT_HERSHEY_DUPLEX, fontScale, cv::Scalar(0, 0, 0), 2, cv::LINE_AA);
    }
    return FromMat(img);
}

namespace {

/// Writes `text` centred on a white band at height `baseline`, shrunk to fit the width.
void Band(cv::Mat& img, const std::string& text, int baseline, double fontScale) {
    if (text.empty()) return;
    int base = 0;
    cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, fontScale, 2, &base);
    // Leaves 12 pixels free on each side: in a picture 420 wide, text 792 wide is halved to fit
    // 396. It is measured again because the centring and the box need the new size.
    if (size.width > img.cols - 24) {
        fontScale *= double(img.cols - 24) / size.width;
        size = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, fontScale, 2, &base);
    }
    const cv::Point at((img.cols - size.width) / 2, baseline);
    cv::rectangle(img, at + cv::Point(-8, base + 5), at + cv::Point(size.width + 8, -size.height - 7),
                  cv::Scalar(255, 255, 255), cv::FILLED);
    cv::putText(img, text, at, cv::FONT_HERSHEY_DUPLEX, fontScale, cv::Scalar(0, 0, 0), 2, cv::LINE_AA);
}

}  // namespace

// Paints the portrait over a pattern picture, so the artwork around it still offers corners. The
// portrait has a generator of its own, so changing its draws leaves the pattern of that seed as it
// was.
CameraFrame GeneratePortraitCard(std::uint32_t seed, int width, int height, const std::string& title,
                                 const std::string& caption) {
    const CameraFrame pattern = GeneratePatternPicture(seed, width, height, "");
    cv::Mat img = ToMat(pattern).clone();
    std::mt19937 rng(seed * 40503u + 7u);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&] { return cv::Scalar(uni(30, 230), uni(30, 230), uni(30, 230)); };

    // The portrait's frame, in the upper two thirds.
    const cv::Rect box(width / 8, height / 6, width * 3 / 4, height / 2);
    cv::rectangle(img, box, cv::Scalar(uni(200, 250), uni(200, 250), uni(200, 250)), cv::FILLED);
    // The character is laid out around c in fractions of r. On a 400 x 600 card c is (200, 265)
    // and r is 90, so the antennae with their lamps top out at 265 - 144 - 12 = 109, just below
    // the box's top edge at 100. Multiplying before dividing matters, since 11 / 20 alone would be
    // 0.
    const cv::Point c(box.x + box.width / 2, box.y + box.height * 11 / 20);
    const int r = box.width * 3 / 10;
    const cv::Scalar body = colour(), trim = colour(), dark(30, 30, 40);
    // Shoulders, then the head, in one of three shapes.
    cv::ellipse(img, cv::Point(c.x, box.y + box.height), cv::Size(r * 3 / 2, r * 2 / 3), 0, 180, 360, trim, cv::FILLED,
                cv::LINE_AA);
    switch (uni(0, 2)) {
        case 0:
            cv::rectangle(img, cv::Point(c.x - r, c.y - r), cv::Point(c.x + r, c.y + r * 4 / 5), body, cv::FILLED);
            break;
        case 1:
            cv::ellipse(img, c, cv::Size(r, r * 11 / 10), 0, 0, 360, body, cv::FILLED, cv::LINE_AA);
            break;
        default: {
            std::vector<cv::Point> head{{c.x - r, c.y - r * 3 / 4},
                                        {c.x, c.y - r * 5 / 4},
                                        {c.x + r, c.y - r * 3 / 4},
                                        {c.x + r * 3 / 4, c.y + r},
                                        {c.x - r * 3 / 4, c.y + r}};
            cv::fillConvexPoly(img, head, body, cv::LINE_AA);
        }
    }
    // Eyes: two lamps or a visor.
    const cv::Scalar glow(uni(120, 255), uni(120, 255), uni(0, 120));
    if (uni(0, 1) == 0) {
        for (int side : {-1, 1}) {
            cv::circle(img, cv::Point(c.x + side * r * 2 / 5, c.y - r / 6), r / 4, dark, cv::FILLED, cv::LINE_AA);
            cv::circle(img, cv::Point(c.x + side * r * 2 / 5, c.y - r / 6), r / 8, glow, cv::FILLED, cv::LINE_AA);
        }
    } else {
        cv::rectangle(img, cv::Point(c.x - r * 3 / 4, c.y - r / 3), cv::Point(c.x + r * 3 / 4, c.y), dark, cv::FILLED);
        cv::rectangle(img, cv::Point(c.x - r * 3 / 5, c.y - r / 5), cv::Point(c.x + r * 3 / 5, c.y - r / 9), glow,
                      cv::FILLED);
    }
    // A mouth grille, and a crest, horns or antennae.
    for (int i = -2; i <= 2; ++i)
        cv::line(img, cv::Point(c.x + i * r / 6, c.y + r * 2 / 5), cv::Point(c.x + i * r / 6, c.y + r * 3 / 5), dark,
                 std::max(2, r / 14), cv::LINE_AA);
    // The crest and antennae start at c.y - r * 4 / 5, which is below the top of all three head
    // shapes, so no gap shows between them and the head.
    switch (uni(0, 2)) {
        case 0:
            cv::rectangle(img, cv::Point(c.x - r / 8, c.y - r * 8 / 5), cv::Point(c.x + r / 8, c.y - r * 4 / 5), trim,
                          cv::FILLED);
            break;
        case 1:
            for (int side : {-1, 1}) {
                std::vector<cv::Point> horn{{c.x + side * r * 3 / 5, c.y - r * 4 / 5},
                                            {c.x + side * r * 6 / 5, c.y - r * 8 / 5},
                                            {c.x + side * r * 9 / 10, c.y - r * 3 / 5}};
                cv::fillConvexPoly(img, horn, trim, cv::LINE_AA);
            }
            break;
        default:
            for (int side : {-1, 1}) {
                const cv::Point tip(c.x + side * r / 2, c.y - r * 8 / 5);
                cv::line(img, cv::Point(c.x + side * r / 2, c.y - r * 4 / 5), tip, dark, std::max(2, r / 12),
                         cv::LINE_AA);
                cv::circle(img, tip, r / 7, glow, cv::FILLED, cv::LINE_AA);
            }
    }
    cv::rectangle(img, box, cv::Scalar(20, 20, 20), std::max(3, width / 80));
    const double fontScale = width / 420.0;
    Band(img, title, height / 9, 1.1 * fontScale);
    Band(img, caption, height - height / 20, 0.8 * fontScale);
    return FromMat(img);
}

// Blows 16 x 9 random colours up to the full size. The cubic enlargement and the blur leave soft
// gradients, without sharp corners that a detector could take for part of a card.
CameraFrame GenerateBackground(std::uint32_t seed, int width, int height) {
    std::mt19937 rng(seed + 99u);
    cv::Mat small(9, 16, CV_8UC3);
    cv::randu(small, cv::Scalar(40, 40, 40), cv::Scalar(200, 200, 200));
    for (int i = 0; i < int(small.total()); ++i)
        small.at<cv::Vec3b>(i) = cv::Vec3b(rng() % 160 + 40, rng() % 160 + 40, rng() % 160 + 40);
    cv::Mat img;
    cv::resize(small, img, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    cv::GaussianBlur(img, img, cv::Size(0, 0), 9);
    return FromMat(img);
}

CameraFrame RenderView(const CameraFrame& picture, const std::array<Vec2, 4>& corners, const CameraFrame& background,
                       const ViewEffects& effects) {
    cv::Mat out = ToMat(background).clone();
    const cv::Mat pic = ToMat(picture);
    const std::vector<cv::Point2f> from{
        {0, 0}, {float(pic.cols), 0}, {float(pic.cols), float(pic.rows)}, {0, float(pic.rows)}};
    std::vector<cv::Point2f> to;
    for (const auto& c : corners)
        to.emplace_back(c.x, c.y);
    // The corners must run top-left, top-right, bottom-right, bottom-left like from; another order
    // would mirror or twist the picture. BORDER_TRANSPARENT leaves frame pixels outside the
    // picture untouched, which keeps the backdrop in out.
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    cv::warpPerspective(pic, out, h, out.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    if (effects.covered > 0) {
        // A flat hand-coloured shape over the right part of the picture.
        const float f = std::clamp(effects.covered, 0.f, 1.f);
        // The cover is set out in picture pixels and sent through the same h, so it tilts and
        // rolls with the card. With covered = 0.25, a picture 400 wide is hidden from x = 300 on.
        std::vector<cv::Point2f> cover{{float(pic.cols) * (1 - f), -2},
                                       {float(pic.cols) + 2, -2},
                                       {float(pic.cols) + 2, float(pic.rows) + 2},
                                       {float(pic.cols) * (1 - f), float(pic.rows) + 2}};
        std::vector<cv::Point2f> onFrame;
        cv::perspectiveTransform(cover, onFrame, h);
        std::vector<cv::Point> poly;
        for (const auto& p : onFrame)
            poly.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillConvexPoly(out, poly, cv::Scalar(120, 150, 200), cv::LINE_AA);
    }
    // The effects follow the order in a camera: blur, then exposure, then compression, so the JPEG
    // artefacts themselves stay sharp and undimmed.
    if (effects.blurSigma > 0) cv::GaussianBlur(out, out, cv::Size(0, 0), effects.blurSigma);
    if (effects.brightness != 1) out.convertTo(out, CV_8U, effects.brightness);
    if (effects.jpegQuality > 0) {
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", out, jpeg, {cv::IMWRITE_JPEG_QUALITY, effects.jpegQuality});
        out = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    }
    return FromMat(out);
}

std::array<Vec2, 4> ViewCorners(int frameWidth, int frameHeight, float aspect, float heightFraction, float rollDegrees,
                                float tiltDegrees, Vec2 centre) {
    // A card of unit height at distance d from a pinhole camera of focal f; tilted about its x axis, rolled in-plane.
    const double f = std::max(frameWidth, frameHeight);
    const double h = 1.0, w = h / aspect;
    // Solves f * h / d = heightFraction * frameHeight for the distance. A 640 x 480 frame and a
    // fraction of 0.5 give f = 640 and d = 640 / 240 = 2.67, so the untilted card is 240 pixels
    // high.
    const double d = f * h / (heightFraction * frameHeight);
    const double tilt = tiltDegrees * kDegToRad, roll = rollDegrees * kDegToRad;
    const double local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double x0 = local[i][0], y0 = local[i][1];
        // Positive tilt brings the top edge nearer, since y0 is negative there. In the same case
        // with 30 degrees, the top is at z = 2.42 and lands 115 pixels above the centre, the
        // bottom at z = 2.92 and 95 below it.
        const double y = y0 * std::cos(tilt), z = d + y0 * std::sin(tilt);
        const double px = f * x0 / z, py = f * y / z;
        out[i] = Vec2(float(centre.x + px * std::cos(roll) - py * std::sin(roll)),
                      float(centre.y + px * std::sin(roll) + py * std::cos(roll)));
    }
    return out;
}

CameraFrame RenderFace(const CameraFrame& background, Vec2 centre, float radius, float rollDegrees) {
    cv::Mat out = ToMat(background).clone();
    const double roll = rollDegrees * kDegToRad;
    // Maps face units to pixels: u runs right and v down, both in radii, before the roll. With
    // radius 100 and no roll, (0.42, -0.25) lies 42 pixels right of the centre and 25 above it.
    auto at = [&](double u, double v) {
        return cv::Point(cvRound(centre.x + radius * (u * std::cos(roll) - v * std::sin(roll))),
                         cvRound(centre.y + radius * (u * std::sin(roll) + v * std::cos(roll))));
    };
    // The ellipse gets the same roll as its centre; without it, features would move round the face
    // but keep lying level.
    auto blob = [&](double u, double v, double a, double b, cv::Scalar colour) {
        cv::ellipse(out, at(u, v), cv::Size(cvRound(a * radius), cvRound(b * radius)), rollDegrees, 0, 360, colour,
                    cv::FILLED, cv::LINE_AA);
    };
    blob(0, 0, 1.0, 1.3, cv::Scalar(150, 180, 220));
    for (int side : {-1, 1}) {
        blob(side * 0.42, -0.47, 0.28, 0.06, cv::Scalar(40, 50, 60));
        blob(side * 0.42, -0.25, 0.20, 0.10, cv::Scalar(240, 240, 240));
        cv::circle(out, at(side * 0.42, -0.25), cvRound(0.08 * radius), cv::Scalar(30, 30, 30), cv::FILLED,
                   cv::LINE_AA);
        blob(side * 0.12, 0.25, 0.06, 0.04, cv::Scalar(90, 110, 150));
    }
    blob(0, 0.62, 0.35, 0.12, cv::Scalar(70, 70, 160));
    // Softens the drawn edges in step with the face's size: sigma is 2.5 at radius 100 and never
    // below 1. The backdrop is blurred too.
    cv::GaussianBlur(out, out, cv::Size(0, 0), std::max(1.0, radius / 40.0));
    return FromMat(out);
}

bool WriteVideo(const std::string& path, const std::vector<CameraFrame>& frames, double fps, std::string& error) {
    if (frames.empty()) {
        error = "no frames for video " + path;
        return false;
    }
    cv::VideoWriter writer;
    const cv::Size size(frames.front().width, frames.front().height);
    if (!writer.open(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size)) {
        error = "cannot write video " + path;
        return false;
    }
    for (const auto& frame : frames) {
        // VideoWriter::write returns nothing, so a frame of the wrong size would give the caller
        // no sign; this check turns it into an error.
        if (frame.width != size.width || frame.height != size.height) {
            error = "frames of different sizes for video " + path;
            return false;
        }
        writer.write(ToMat(frame));
    }
    return true;
}

}  // namespace engine::ar
