/*
 * Draws a canvas picture for a host widget, either through a native child window or as an image
 * painted into the host. Changes to the slot, background or play state, and a resize of the host,
 * start one short timer, whose tick runs a canvas paint directly or asks the host to repaint. Each
 * canvas paint goes through frame(), which refreshes the bounds shared with the canvas, then
 * presents a shared surface or hands back an image for paint(). The native window is removed once
 * the canvas settles on a mode other than sharing.
 */
#include "tavel_app/editor/gpu_view/monitor_surface.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "tavel_app/editor/gpu_view/surface_window.h"

namespace tavel_app::editor::gpu_view {
namespace {

using ::canvas::surface::CanvasImage;
using ::canvas::surface::CanvasOutput;
using ::canvas::surface::CanvasSurface;
using ::canvas::surface::ModeKind;

// A frame at about the screen's rate, never a busy loop.
constexpr int kFrameMs = 16;

}  // namespace

std::unique_ptr<MonitorSurface> MonitorSurface::make(QWidget* host, Options options) {
    const GpuDevice::Result& device = GpuDevice::shared();
    const auto* made = std::get_if<std::shared_ptr<GpuDevice>>(&device);
    // A device that is already lost counts as no device, so the caller gets null in both cases.
    if (made == nullptr || (*made)->device_lost_reason()) return nullptr;
    return std::make_unique<MonitorSurface>(host, device, options);
}

MonitorSurface::MonitorSurface(QWidget* host, const GpuDevice::Result& device, Options options) : host_(host) {
    ::canvas::surface::CanvasOptions canvas_options;
    canvas_options.share_on_software = options.share_on_software;
    canvas_ = std::make_unique<::canvas::surface::GpuCanvas<FrameView>>(
        std::make_unique<FrameView>(), ::canvas::surface::CanvasView{}, bounds_, device, canvas_options);
    if (const auto* made = std::get_if<std::shared_ptr<GpuDevice>>(&device)) device_ = *made;
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!host_) return;
        if (container_) {
            frame();
        } else {
            host_->update();
        }
    });
    // Pending means sharing is still undecided. refuses_sharing() needs a real window surface to
    // answer, so the window is created here, before the first paint.
    if (canvas_->mode() == ModeKind::Pending && device_) {
        // The shared mode's window: a native child covering the host.
        window_ = new SurfaceWindow(device_, host);
        container_ = QWidget::createWindowContainer(window_, host);
        container_->setObjectName("monitor-surface");
        container_->setGeometry(host->rect());
        container_->setAttribute(Qt::WA_TransparentForMouseEvents);
        container_->show();
        window_->create();
    }
    host->installEventFilter(this);
    update_bounds();
}

MonitorSurface::~MonitorSurface() {
    if (host_) host_->removeEventFilter(this);
    // The canvas's frames go before the window that presents them.
    canvas_.reset();
    delete container_;
}

int MonitorSurface::presented() const { return window_ ? window_->presented() : 0; }

void MonitorSurface::set_slot(std::shared_ptr<monitor::FrameSlot> slot) {
    if (slot == canvas_->content().slot()) return;
    canvas_->content().set_slot(std::move(slot));
    changed();
}

void MonitorSurface::set_background(QColor colour) {
    const std::array<float, 4> rgba{float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1.0f};
    if (rgba == canvas_->content().background()) return;
    canvas_->content().set_background(rgba);
    changed();
}

void MonitorSurface::set_playing(bool playing) {
    if (playing == canvas_->playing()) return;
    // The picture itself has not changed, so a frame is requested without marking the canvas
    // dirty.
    canvas_->set_playing(playing);
    request_frame();
}

void MonitorSurface::changed() {
    canvas_->mark_dirty();
    request_frame();
}

float MonitorSurface::scale_factor() const { return host_ ? float(host_->devicePixelRatioF()) : 1.0f; }

void MonitorSurface::request_frame() {
    // A running timer is left alone, not restarted, so a steady stream of requests cannot push the
    // tick back: requests at 0, 5 and 10 ms give one tick at about 16 ms.
    if (!timer_->isActive()) timer_->start();
}

std::optional<std::string> MonitorSurface::refuses_sharing(const GpuDevice& device) const {
    if (window_ == nullptr || window_->surface() == VK_NULL_HANDLE) return std::string("the window has no Vulkan surface");
    return ::canvas::surface::surface_sharing_checked(device, window_->surface());
}

// The bounds are in the host's logical pixels; scale_factor() reports the device pixel ratio
// separately.
void MonitorSurface::update_bounds() {
    if (!host_) return;
    *bounds_ = ::canvas::surface::Bounds{0, 0, double(host_->width()), double(host_->height())};
    if (container_) container_->setGeometry(host_->rect());
}

bool MonitorSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        update_bounds();
        request_frame();
    }
    // The filter only observes, so the host still handles its own resize.
    return false;
}

CanvasOutput MonitorSurface::frame() {
    update_bounds();
    CanvasOutput out = canvas_->paint(*this).first;
    // The mode is read after the paint because the paint may be what settles it.
    if (container_ && canvas_->mode() != ModeKind::Pending && canvas_->mode() != ModeKind::Shared) {
        // Not shared after all: the host paints the read-back image itself.
        delete container_;
        container_ = nullptr;
        // The container owned the window, so this pointer is cleared too, before the check below
        // can use it.
        window_ = nullptr;
    }
    if (const auto* surface = std::get_if<CanvasSurface>(&out); surface && window_) {
        // No image could be had this time, so the same frame is tried again on the next tick.
        if (!window_->present(*surface)) request_frame();
    }
    return out;
}

bool MonitorSurface::paint(QPainter& painter) {
    if (canvas_->mode() == ModeKind::Failed) return false;
    const CanvasOutput out = frame();
    // The native window already shows the picture, so there is nothing for the host to paint.
    if (container_) return true;
    const auto* image = std::get_if<CanvasImage>(&out);
    if (image == nullptr) return false;
    // ARGB32 is blue, green, red, alpha in memory: the read-back bytes as they are.
    const QImage picture(image->bgra->data(), int(image->width), int(image->height), qsizetype(image->width) * 4,
                         QImage::Format_ARGB32);
    // The QImage only refers to the bytes held by out, so out has to live until the drawing is
    // done.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is scaled to the host's logical size: 800x600 pixels fill a 400x300 host on a
    // screen with ratio 2.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(host_->size())), picture);
    return true;
}

}  // namespace tavel_app::editor::gpu_view
