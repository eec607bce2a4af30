// dewarp: builds a Rectilib map from the given parameters, remaps a picture file through
// it and writes the result, so a person can look at what a map does to a picture.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "frames/Remap.h"
#include "rectilib/Rectilib.h"

namespace {

using MapFunction = int (*)(const TDewapDataFormat*, std::uint16_t*);

// Pairs a --function name with a map builder; every builder listed takes the filled parameters and
// a map buffer the caller allocates, and the caller treats a return of 1 as success.
struct NamedFunction {
    const char* name;
    MapFunction create;
};

const NamedFunction kFunctions[] = {
    {"create", &RLB_CreateDewap2Map},    {"2map180", &RLB_CreatDewap2Map180},
    {"2map360", &RLB_CreatDewap2Map360}, {"map", &RLB_CreatDewapMap},
    {"map180", &RLB_CteatDewapMap180},
};

// Largest output side accepted: the map and the output picture stay below 512 MB.
constexpr int kMaxSide = 8192;

int Fail(const QString& message) {
    std::fprintf(stderr, "dewarp: %s\n", qPrintable(message));
    return 1;
}

// Returns the option's value only if its whole text parses as a base-10 integer within [low,
// high]; empty or non-numeric text gives nullopt. For example, "--radius 70000" is above 65535 and
// is refused.
std::optional<long long> Number(const QCommandLineParser& parser, const QString& option,
                                long long low, long long high) {
    bool ok = false;
    const long long value = parser.value(option).toLongLong(&ok);
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Dewarps a picture with a Rectilib map; the output's format follows its extension.\n"
        "Functions: create (RLB_CreateDewap2Map, the program's), 2map180, 2map360, map, "
        "map180.");
    parser.addHelpOption();
    parser.addOptions({
        {"function", "Map function.", "name", "create"},
        {"radius", "Lens circle radius R in pixels.", "R", "500"},
        {"angle-a", "Angle A in degrees.", "A", "60"},
        {"angle-b", "Angle B in degrees.", "B", "60"},
        {"offset-x", "Horizontal shift of the lens circle.", "X", "0"},
        {"offset-y", "Vertical shift of the lens circle.", "Y", "0"},
        {"width", "Output width (default: the picture's).", "W", "0"},
        {"height", "Output height (default: the picture's).", "H", "0"},
        {"edge-margin", "Narrow the rows (function map)."},
    });
    parser.addPositionalArgument("input", "Picture to dewarp.");
    parser.addPositionalArgument("output", "Picture to write.");
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        return Fail("give an input and an output picture (see --help)");
    }

    // Every entry is compared without breaking early; since the names are distinct, at most one
    // matches, and an unknown name leaves create null, which the range check below reports.
    MapFunction create = nullptr;
    for (const NamedFunction& f : kFunctions) {
        if (parser.value("function") == QLatin1String(f.name)) {
            create = f.create;
        }
    }
    constexpr long long kIntMin = std::numeric_limits<int>::min();
    constexpr long long kIntMax = std::numeric_limits<int>::max();
    // These ranges keep the casts into the parameter struct lossless: 0..65535 fits the uint16_t
    // fields and the offsets fit int.
    const auto radius = Number(parser, "radius", 0, 65535);
    const auto angleA = Number(parser, "angle-a", 0, 65535);
    const auto angleB = Number(parser, "angle-b", 0, 65535);
    const auto offsetX = Number(parser, "offset-x", kIntMin, kIntMax);
    const auto offsetY = Number(parser, "offset-y", kIntMin, kIntMax);
    // A width or height of 0 means "use the picture's own size", resolved once the picture is
    // loaded.
    const auto width = Number(parser, "width", 0, kMaxSide);
    const auto height = Number(parser, "height", 0, kMaxSide);
    if (create == nullptr || !radius || !angleA || !angleB || !offsetX || !offsetY || !width ||
        !height) {
        return Fail("an option has a value outside its range (see --help)");
    }

    // Converting to RGB32 gives 4 bytes per pixel for RemapBgra; an unreadable file gives a null
    // image, and a null image stays null after conversion.
    const QImage picture = QImage(files[0]).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        return Fail(QString("cannot read the picture '%1'").arg(files[0]));
    }
    // Value-initialised, so any field not assigned below is zero.
    TDewapDataFormat params{};
    params.nEdgeMargin = parser.isSet("edge-margin") ? 1 : 0;
    params.nSrcWidth = picture.width();
    params.nSrcHeight = picture.height();
    params.nDstWidth = *width > 0 ? static_cast<int>(*width) : picture.width();
    params.nDstHeight = *height > 0 ? static_cast<int>(*height) : picture.height();
    params.nOffsetX = static_cast<int>(*offsetX);
    params.nOffsetY = static_cast<int>(*offsetY);
    params.wAngleA = static_cast<std::uint16_t>(*angleA);
    params.wAngleB = static_cast<std::uint16_t>(*angleB);
    params.wRadius = static_cast<std::uint16_t>(*radius);
    // Checked after the defaults are applied, because a size of 0 takes the picture's size, and
    // that can exceed the limit. For example, a 10000-pixel-wide picture with --width 0 is refused
    // here.
    if (params.nDstWidth > kMaxSide || params.nDstHeight > kMaxSide) {
        return Fail(QString("the output may be at most %1 pixels on a side").arg(kMaxSide));
    }

    // The map holds two uint16_t values per output pixel. At 8192 x 8192 that is 8192*8192*2*2
    // bytes = 256 MB, plus 256 MB for the RGB32 output. The nothrow new yields null instead of
    // throwing, and () zeroes the entries.
    const std::size_t entries = static_cast<std::size_t>(params.nDstWidth) * params.nDstHeight;
    std::unique_ptr<std::uint16_t[]> map(new (std::nothrow) std::uint16_t[2 * entries]());
    QImage out(params.nDstWidth, params.nDstHeight, QImage::Format_RGB32);
    if (map == nullptr || out.isNull()) {
        return Fail("not enough memory for the map and the output");
    }
    // The builder fills the map from params; any result other than 1 stops before the remap.
    if (create(&params, map.get()) != 1) {
        return Fail("Rectilib rejected the parameters");
    }
    // 32-bit QImage rows are exactly 4 × width bytes, as RemapBgra expects.
    RemapBgra(picture.constBits(), picture.width(), picture.height(), out.bits(), out.width(),
              out.height(), map.get());

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // encode leaves any existing output file untouched; the image format is taken from the
    // output's extension.
    QSaveFile file(files[1]);
    const QByteArray format = QFileInfo(files[1]).suffix().toLatin1();
    if (!file.open(QIODevice::WriteOnly) || !out.save(&file, format.constData()) ||
        !file.commit()) {
        return Fail(QString("cannot write the picture '%1'").arg(files[1]));
    }
    return 0;
}
