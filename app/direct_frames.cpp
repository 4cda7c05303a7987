#include "app/direct_frames.h"

#include "display/canvas_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <vector>

#ifdef ORVANE_HAVE_XCB_SHM
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#endif

namespace orvane {

QRegion DirectFrames::lastDrawn() const
{
    QRegion region;
    for (const QRect& part : _lastDrawn)
        region += part;
    return region;
}

#ifdef ORVANE_HAVE_XCB_SHM

// Qt's own connection to the server, so that the frames' requests keep
// their order with Qt's (a flush of the window by Qt never overtakes a
// frame, nor a frame Qt's flush).
struct DirectFrames::Connection {
    xcb_connection_t* c = nullptr;
    std::uint8_t completion = 0; // the response type of the server's "image read"
    std::uint8_t shmRequests = 0; // the extension's major opcode, in errors
    xcb_gcontext_t gc = 0;
    xcb_window_t gcWindow = 0;
};

DirectFrames* DirectFrames::attach(CanvasView* canvas)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* c = x11->connection();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return nullptr;
    // Images passed by descriptor came with version 1.2.
    xcb_shm_query_version_reply_t* version
        = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool byDescriptor = version
        && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    if (!byDescriptor)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->c = c;
    connection->completion = std::uint8_t(shm->first_event + XCB_SHM_COMPLETION);
    connection->shmRequests = shm->major_opcode;
    return new DirectFrames(canvas, std::move(connection));
}

DirectFrames::DirectFrames(CanvasView* canvas, std::unique_ptr<Connection> connection)
    : QObject(canvas)
    , _canvas(canvas)
    , _x(std::move(connection))
{
    canvas->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DirectFrames::~DirectFrames()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    dropImages();
    if (_x->gc)
        xcb_free_gc(_x->c, _x->gc);
    xcb_flush(_x->c);
}

bool DirectFrames::usable() const
{
    if (_refused || !_canvas->isVisible() || _canvas->width() <= 0 || _canvas->height() <= 0)
        return false;
    QWidget* window = _canvas->window();
    QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && !window->testAttribute(Qt::WA_TranslucentBackground)
        && _canvas->devicePixelRatioF() == 1.0;
}

QRegion DirectFrames::covered() const
{
    // A widget over the canvas, its own or one stacked above it (later
    // among its siblings, or above an ancestor), shares its pixels; one
    // marked as drawing nothing leaves them to the canvas.
    const auto drawsOver = [](const QObject* object) {
        if (!object->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(object);
        return widget->isVisible() && !widget->isWindow() && !widget->property(kDrawsNothing).toBool();
    };
    const QRect area(QPoint(), _canvas->size());
    QRegion region;
    for (const QObject* child : _canvas->children()) {
        if (!child->isWidgetType())
            continue;
        if (const QRect over = static_cast<const QWidget*>(child)->geometry() & area;
            !over.isEmpty() && drawsOver(child))
            region += over;
    }
    const QWidget* window = _canvas->window();
    for (const QWidget* level = _canvas; level != window; level = level->parentWidget()) {
        // The canvas in the coordinates of the level's parent.
        const QWidget* parent = level->parentWidget();
        const QPoint origin = _canvas->mapTo(parent, QPoint());
        const QRect inParent = area.translated(origin);
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(level) + 1; i < siblings.size(); ++i) {
            if (!siblings[i]->isWidgetType())
                continue;
            const QRect over = static_cast<const QWidget*>(siblings[i])->geometry() & inParent;
            if (!over.isEmpty() && drawsOver(siblings[i]))
                region += over.translated(-origin);
        }
    }
    return region;
}

bool DirectFrames::requestFrame()
{
    if (!usable()) {
        if (_active)
            handBack();
        return false;
    }
    _active = true;
    QWindow* handle = _canvas->window()->windowHandle();
    if (_watchedWindow != handle) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        handle->installEventFilter(this);
        _watchedWindow = handle;
    }
    if (!_posted) {
        _posted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _posted = false;
                present();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void DirectFrames::handBack()
{
    // Qt's surface missed every frame drawn here: it redraws the whole.
    _active = false;
    _waiting = false;
    _shown = nullptr;
    for (Image& image : _images)
        image.pictured.reset(); // anything may change meanwhile
    _canvas->update();
}

void DirectFrames::present()
{
    if (!_active)
        return;
    if (!usable()) {
        handBack();
        return;
    }
    const QSize size = _canvas->size();
    if (size != _size && !makeImages(size)) {
        _refused = true;
        handBack();
        return;
    }
    Image* image = nullptr;
    for (Image& candidate : _images) {
        if (!candidate.reading) {
            image = &candidate;
            break;
        }
    }
    if (!image) {
        // Drawn when the server reports one read.
        _waiting = true;
        ++_counts.waited;
        return;
    }
    _waiting = false;

    // The image is brought from the chord it last showed to this one, the
    // window from the chord it shows now.
    const QRect whole(QPoint(), size);
    const ChordPresentation& now = _canvas->presentation();
    // Pictures of another layout are redrawn whole.
    const std::uint64_t generation = _canvas->layoutGeneration();
    for (Image& candidate : _images) {
        if (candidate.generation != generation) {
            candidate.pictured.reset();
            candidate.generation = generation;
        }
    }
    const auto changedSince = [&](const ChordPresentation* shown) {
        return shown ? _canvas->chordChangeParts(*shown, now, size.width(), size.height(), 1.0)
                     : std::vector<QRect> { whole };
    };
    const auto pictured = [](const Image& of) { return of.pictured ? &*of.pictured : nullptr; };
    std::vector<QRect> drawn = changedSince(pictured(*image));
    const QRegion redrawn = image->redraw & whole;
    drawn.insert(drawn.end(), redrawn.begin(), redrawn.end());
    image->redraw = QRegion();
    // The canvas draws as it paints, into the image instead of the window,
    // each pixel once.
    _lastDrawn = joinedParts(std::move(drawn));
    if (!_lastDrawn.empty()) {
        const auto begin = std::chrono::steady_clock::now();
        QPainter painter(&image->picture);
        _canvas->drawParts(painter, _lastDrawn, size.width(), size.height());
        painter.end();
        _counts.drawingNanoseconds += std::uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    // The window shows the chord of the last frame, or before the first
    // that of Qt's last paint.
    QRegion put;
    for (const QRect& part : changedSince(_shown ? pictured(*_shown) : _canvas->lastPaintOf(size)))
        put += part;
    image->pictured = now;
    ++_counts.frames;
    _shown = image;
    emit frameDrawn();
    // Under the widgets over the canvas Qt paints the chord, and them over it.
    if (const QRegion under = put & covered(); !under.isEmpty()) {
        _canvas->update(under);
        put -= under;
    }
    send(*image, put);
}

void DirectFrames::send(Image& image, const QRegion& region)
{
    if (region.isEmpty())
        return;
    QWidget* window = _canvas->window();
    const xcb_window_t target = xcb_window_t(window->winId());
    if (_x->gcWindow != target) {
        if (_x->gc)
            xcb_free_gc(_x->c, _x->gc);
        _x->gc = xcb_generate_id(_x->c);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(_x->c, _x->gc, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        _x->gcWindow = target;
    }
    const QPoint offset = _canvas->mapTo(window, QPoint());
    const int count = region.rectCount();
    int index = 0;
    for (const QRect& rect : region) {
        // The server reports the last put of the image read.
        const bool last = ++index == count;
        const xcb_void_cookie_t cookie = xcb_shm_put_image(_x->c, target, _x->gc,
            std::uint16_t(_size.width()), std::uint16_t(_size.height()), std::uint16_t(rect.x()),
            std::uint16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()),
            std::int16_t(rect.x() + offset.x()), std::int16_t(rect.y() + offset.y()), 24,
            XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, image.segment, 0);
        if (last)
            image.sequence = std::uint16_t(cookie.sequence);
    }
    image.reading = true;
    xcb_flush(_x->c);
}

bool DirectFrames::makeImages(QSize size)
{
    dropImages();
    if (size.width() > 0x7fff || size.height() > 0x7fff)
        return false;
    // The window must take 32-bit pixels of depth 24 in the picture's order.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
        _x->c, xcb_get_geometry(_x->c, xcb_drawable_t(_canvas->window()->winId())), nullptr);
    const bool depth24 = geometry && geometry->depth == 24;
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(_x->c);
    bool pixels32 = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == 24)
            pixels32 = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    if (!depth24 || !pixels32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;

    const int stride = size.width() * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    for (Image& image : _images) {
        const int fd = memfd_create("orvane-frame", MFD_CLOEXEC);
        if (fd < 0)
            return false;
        void* pixels = MAP_FAILED;
        if (ftruncate(fd, off_t(bytes)) == 0)
            pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            close(fd);
            return false;
        }
        image.pixels = static_cast<std::uint8_t*>(pixels);
        image.bytes = bytes;
        image.segment = xcb_generate_id(_x->c);
        // The connection closes the descriptor once it is sent; the server
        // only reads.
        xcb_shm_attach_fd(_x->c, image.segment, fd, 1);
        // Opaque pixels in the order of Qt's own window surface.
        image.picture
            = QImage(image.pixels, size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied);
    }
    _size = size;
    _shown = nullptr;
    _waiting = false;
    return true;
}

void DirectFrames::dropImages()
{
    for (Image& image : _images) {
        if (image.segment)
            xcb_shm_detach(_x->c, image.segment);
        if (image.pixels)
            munmap(image.pixels, image.bytes);
        image = Image();
    }
    _size = QSize();
    _shown = nullptr;
}

bool DirectFrames::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == 0) {
        // An image refused (a segment the server cannot map, a window of
        // another kind): Qt draws the canvas from now on.
        const auto* error = static_cast<const xcb_generic_error_t*>(message);
        if (error->major_code == _x->shmRequests && _size.isValid()) {
            _refused = true;
            if (_active)
                handBack();
        }
        return false;
    }
    if (type != _x->completion)
        return false;
    const auto* done = static_cast<const xcb_shm_completion_event_t*>(message);
    for (Image& image : _images) {
        if (image.reading && image.segment == done->shmseg && image.sequence == done->sequence) {
            image.reading = false;
            if (_waiting)
                present();
            return true;
        }
    }
    return false;
}

bool DirectFrames::eventFilter(QObject* watched, QEvent* event)
{
    if (!_active)
        return false;
    if (watched == _canvas && event->type() == QEvent::Paint) {
        // Qt painted the canvas for a reason of its own (a change beside
        // the chord): each image takes it up with its next frame.
        for (Image& image : _images)
            image.redraw += static_cast<QPaintEvent*>(event)->region();
    } else if (watched == _watchedWindow && event->type() == QEvent::Expose) {
        // Qt shows its surface again where the window was covered, which
        // missed the frames drawn here: the last goes out whole after it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Not a frame of another size or layout: Qt paints the
                // canvas anew for those.
                if (_active && _shown && _canvas->size() == _size
                    && _shown->generation == _canvas->layoutGeneration())
                    send(*_shown, QRegion(QRect(QPoint(), _size)) - covered());
            },
            Qt::QueuedConnection);
    }
    return false;
}

#else

struct DirectFrames::Connection { };

DirectFrames* DirectFrames::attach(CanvasView*) { return nullptr; }
DirectFrames::~DirectFrames() = default;
bool DirectFrames::requestFrame() { return false; }
bool DirectFrames::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }
bool DirectFrames::eventFilter(QObject*, QEvent*) { return false; }

#endif

} // namespace orvane
