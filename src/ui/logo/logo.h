#pragma once

#include "ui/logo/raster.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QSvgRenderer;

namespace ui::logo {

// The logo drawn once at 1024 px: premultiplied float RGBA (0..255) and the box of its pixels with
// alpha of at least 128.
struct MasterRaster {
    static constexpr std::uint32_t kSize = 1024;
    std::vector<float> pixels;
    float x0 = 0, y0 = 0, width = 0, height = 0;
};

std::expected<MasterRaster, std::string> make_master(QSvgRenderer& svg);
// The master resampled to d x d premultiplied floats: an opaque tile fills the square, anything
// else is scaled as a whole canvas.
std::vector<float> resample_master(const MasterRaster& master, std::uint32_t d);
// Restores edges that downsampling softens; only small sizes need it.
void sharpen(std::vector<float>& pixels, std::uint32_t d);
// Premultiplied 8-bit RGBA to a straight-alpha ARGB32 image.
QImage to_straight_image(const RgbaSquare& square);

// Every device size of the logo made so far, one per application.
class LogoCache {
  public:
    explicit LogoCache(QByteArray svg_source);

    // The picture for d device pixels, or null when it could not be made. Sizes past the raster
    // cap give the capped picture, which the caller scales.
    std::shared_ptr<const QImage> picture(std::uint32_t d);

    int parses() const { return parses_; }
    int masters_made() const { return masters_made_; }
    int direct_rasters() const { return direct_rasters_; }
    int derived() const { return derived_; }

  private:
    std::optional<QImage> make(std::uint32_t d);

    QByteArray source_;
    std::unique_ptr<QSvgRenderer> svg_;
    std::optional<std::expected<MasterRaster, std::string>> master_;
    std::map<std::uint32_t, std::shared_ptr<const QImage>> sizes_;
    int parses_ = 0, masters_made_ = 0, direct_rasters_ = 0, derived_ = 0;
};

// The placeholder mark drawn while the shell has set no logo of its own.
const QByteArray& builtin_logo_svg();
// The shell sets the application record's icon at start-up; the cache starts again from it.
void set_logo_source(QByteArray svg);
LogoCache& logo_cache();

// A square logo of `size` logical pixels that never shrinks.
class BrandLogo : public QWidget {
  public:
    explicit BrandLogo(float size, QWidget* parent = nullptr);
    float logo_size() const { return size_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    float size_;
};

// The device size of a logo: rounded, at least 1, saturating.
std::uint32_t device_size(float size, double scale_factor);

}  // namespace ui::logo
