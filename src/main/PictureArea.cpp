#include "main/PictureArea.h"

#include "main/widgets/TFrameBorder.h"
#include "main/widgets/TMouseImage.h"
#include "main/widgets/TPictureView.h"
#include "view/FrameZoom.h"
#include "view/ReadOuts.h"
#include "view/ViewFollow.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace palcut::main {

namespace {

QPoint floored(QPointF p)
{
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

}  // namespace

PictureArea::PictureArea(const Controls& controls, const doc::Sheet& sheet, const view::PointerGesture& gesture,
                         QObject* parent)
    : QObject(parent), c_(controls), sheet_(sheet), gesture_(gesture)
{
    // Before the mouse's own events: a frame drag moves the frame control,
    // which the pointer's positions are relative to.
    for (TMouseImage* image : {static_cast<TMouseImage*>(c_.picture), c_.frame}) {
        connect(image, &TMouseImage::mouseMove, this, [this, image] { followPointer(image); });
        // A band or a drag ends with the pointer over the other control: its
        // read-out comes back without waiting for a move.
        connect(image, &TMouseImage::pointerEntered, this, [this, image] { followPointer(image); });
        connect(image, &TMouseImage::pointerLeft, this, &PictureArea::clearPointer);
        // The read-out follows the pointer without a button held too.
        image->setMouseTracking(true);
    }
    connect(c_.box->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PictureArea::refreshPointer);
    connect(c_.box->verticalScrollBar(), &QScrollBar::valueChanged, this, &PictureArea::refreshPointer);
    connectMouse();
    connect(&autoScroll_, &QTimer::timeout, this, &PictureArea::autoScrollTick);
    autoScroll_.setInterval(view::AutoScrollInterval);
    // Ctrl + the wheel zooms the area instead of scrolling it.
    c_.box->viewport()->installEventFilter(this);
}

void PictureArea::connectMouse()
{
    // The frame control reports frame pixels: they become picture pixels here.
    const struct {
        TMouseImage* image;
        PointerOn on;
    } images[] = {{c_.picture, PointerOn::Picture}, {c_.frame, PointerOn::Frame}};
    for (const auto& entry : images) {
        TMouseImage* image = entry.image;
        const PointerOn on = entry.on;
        const auto at = [this, on](int x, int y) {
            return on == PointerOn::Frame ? onPicture({x, y}) : core::Point{x, y};
        };
        connect(image, &TMouseImage::mouseDown, this,
                [this, at, on, image](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                    if (pivotPress_)
                        return;
                    // Without regions there is no pivot to set, and the press is what it always was.
                    if (button == Qt::LeftButton && modifiers.testFlag(Qt::AltModifier) && !sheet_.regions().empty()) {
                        pivotPress_ = true;
                        emit pivotClicked(pointOf(image, on));
                        return;
                    }
                    emit pressed(button, at(x, y), on);
                });
        connect(image, &TMouseImage::mouseMove, this,
                [this, at, on](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    if (!pivotPress_)
                        emit moved(at(x, y), on);
                });
        connect(image, &TMouseImage::mouseUp, this,
                [this, at, on](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    if (pivotPress_) {
                        pivotPress_ = false;
                        return;
                    }
                    emit released(button, at(x, y), on);
                    stopWhenIdle();
                });
        connect(image, &TMouseImage::doubleClick, this,
                [this, at](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    if (pivotPress_)
                        return;
                    emit doubleClicked(button, at(x, y));
                    stopWhenIdle();
                });
    }
    connect(c_.frame, &TMouseImage::click, this, [this] {
        if (!pivotPress_)
            emit frameClicked();
    });
}

void PictureArea::stopWhenIdle()
{
    if (gesture_.idle())
        autoScroll_.stop();
}

QPointF PictureArea::pointOf(const TMouseImage* image, PointerOn on) const
{
    const QPointF at = image->lastPosition() / zoom_;
    if (on == PointerOn::Picture)
        return at;
    const core::Rect frame = sheet_.frame();
    return at + QPointF(frame.left, frame.top);
}

core::Point PictureArea::onPicture(core::Point framePixel) const
{
    const core::Rect frame = sheet_.frame();
    return {frame.left + framePixel.x, frame.top + framePixel.y};
}

QSize PictureArea::pictureSize() const
{
    return c_.picture->pictureSize();
}

void PictureArea::setZoom(int zoom, QPoint anchor)
{
    const view::ViewScale from = scale();
    const view::ViewScale to(zoom);
    if (to.zoom() == from.zoom())
        return;
    QScrollBar* horizontal = c_.box->horizontalScrollBar();
    QScrollBar* vertical = c_.box->verticalScrollBar();
    const int x = view::scrollKeepingPoint(horizontal->value(), anchor.x(), from, to);
    const int y = view::scrollKeepingPoint(vertical->value(), anchor.y(), from, to);
    zoom_ = to.zoom();
    c_.picture->setZoom(zoom_);
    c_.frame->setZoom(zoom_);
    c_.picture->move(to.margin(), to.margin());
    showFrame();
    horizontal->setValue(x);
    vertical->setValue(y);
    refreshPointer();
    emit zoomChanged(zoom_);
}

void PictureArea::zoomByKey(view::ZoomStep step)
{
    const core::Point anchor = view::keyZoomAnchor(visibleArea(), scale().toView(sheet_.frame()));
    setZoom(view::zoomAfter(zoom_, step), QPoint(anchor.x, anchor.y));
}

void PictureArea::setPixelGrid(bool on)
{
    pixelGrid_ = on;
    c_.picture->setPixelGrid(on);
}

std::optional<std::pair<doc::ViewPlace, doc::ViewPlace>> PictureArea::zoomToFrame()
{
    const doc::ViewPlace before = place();
    // The scroll bars come or go with the zoom, and with them the room: once
    // more in the room the first zoom left.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize room = c_.box->viewport()->size();
        const std::optional<view::ZoomedView> zoomed = view::zoomToFrame(sheet_.frame(), room.width(), room.height());
        if (!zoomed)
            return std::nullopt;
        setPlace({zoomed->zoom, zoomed->scroll});
    }
    return std::pair(before, place());
}

doc::ViewPlace PictureArea::place() const
{
    const view::ViewRect area = visibleArea();
    return {zoom_, {area.left, area.top}};
}

void PictureArea::setPlace(doc::ViewPlace place)
{
    setZoom(place.zoom, QPoint(0, 0));
    c_.box->horizontalScrollBar()->setValue(place.scroll.x);
    c_.box->verticalScrollBar()->setValue(place.scroll.y);
}

void PictureArea::showPicture()
{
    c_.picture->showPicture(sheet_.picture());
    updateScrollExtent();
    refreshPointer();
}

void PictureArea::showFrame()
{
    // The picture sits at the origin of the scrolled area (one pixel in from
    // 2× on), so the frame scrolls with the picture.
    const core::Rect frame = sheet_.frame();
    const view::ViewRect r = scale().toView(frame);
    c_.frame->setGeometry(r.left, r.top, r.width, r.height);
    c_.border->showFrame(frame, zoom_, c_.picture->pos());
    updateScrollExtent();
}

void PictureArea::keepFrameInView(core::Rect before)
{
    const core::Point scroll = view::followFrame(visibleArea(), scale().toView(before), scale().toView(sheet_.frame()));
    c_.box->horizontalScrollBar()->setValue(scroll.x);
    c_.box->verticalScrollBar()->setValue(scroll.y);
}

void PictureArea::showRegions()
{
    std::vector<core::Rect> rects;
    rects.reserve(sheet_.regions().size());
    for (const core::NamedRegion& region : sheet_.regions().regions())
        rects.push_back(region.rect);
    c_.picture->setRegions(std::move(rects));
}

void PictureArea::showCurrentRegion()
{
    const std::optional<std::size_t> current = sheet_.currentRegion();
    c_.picture->setCurrentRegion(current);
    std::optional<std::pair<core::Rect, core::Pivot>> pivot;
    if (current && sheet_.regions()[*current].pivot)
        pivot.emplace(sheet_.regions()[*current].rect, *sheet_.regions()[*current].pivot);
    c_.picture->setPivot(pivot);
}

void PictureArea::showTileGrid()
{
    const core::TileSettings& tiles = sheet_.tiles();
    c_.picture->setTileGrid(tiles.shown ? std::optional<core::TileLayout>(tiles.layout) : std::nullopt);
}

view::ViewRect PictureArea::visibleArea() const
{
    const QSize view = c_.box->viewport()->size();
    return {.left = c_.box->horizontalScrollBar()->value(),
            .top = c_.box->verticalScrollBar()->value(),
            .width = view.width(),
            .height = view.height()};
}

void PictureArea::updateScrollExtent()
{
    const QSize picture = pictureSize();
    const core::Rect frame = sheet_.frame();
    long long right = picture.width();
    long long bottom = picture.height();
    if (!frame.empty()) {
        right = std::max(right, static_cast<long long>(frame.left) + frame.width);
        bottom = std::max(bottom, static_cast<long long>(frame.top) + frame.height);
    }
    const view::ViewScale s = scale();
    c_.contents->resize(s.toView(right) + s.margin(), s.toView(bottom) + s.margin());
}

void PictureArea::followPointer(TMouseImage* from)
{
    pointer_ = from->mapTo(c_.box->viewport(), from->lastPosition());
    refreshPointer();
    const QSize view = c_.box->viewport()->size();
    const QPoint at = floored(*pointer_);
    const core::Point step = view::autoScrollStep({at.x(), at.y()}, view.width(), view.height());
    if (!gesture_.idle() && (step.x != 0 || step.y != 0)) {
        if (!autoScroll_.isActive())
            autoScroll_.start();
    } else {
        autoScroll_.stop();
    }
}

void PictureArea::refreshPointer()
{
    if (!pointer_)
        return;
    const core::Point p = c_.picture->pixelUnder(c_.box->viewport(), *pointer_);
    emit pointerRead(QString::fromStdString(view::pointerReadOut(&sheet_.picture(), sheet_.palette(), p)),
                     pictureSize());
}

void PictureArea::clearPointer()
{
    pointer_.reset();
    emit pointerRead({}, pictureSize());
}

void PictureArea::autoScrollTick()
{
    if (gesture_.idle() || !pointer_) {
        autoScroll_.stop();
        return;
    }
    const QPoint pointer = floored(*pointer_);
    QScrollBar* horizontal = c_.box->horizontalScrollBar();
    QScrollBar* vertical = c_.box->verticalScrollBar();
    const view::ViewScale s = scale();
    const QSize picture = pictureSize();
    const core::Point scroll =
        view::autoScrolled(visibleArea(), {pointer.x(), pointer.y()},
                           {s.toView(picture.width()) + s.margin(), s.toView(picture.height()) + s.margin()});
    if (scroll == core::Point{horizontal->value(), vertical->value()})
        return;
    horizontal->setValue(scroll.x);
    vertical->setValue(scroll.y);
    // The pointer has not moved, but the picture has moved under it.
    emit scrolledUnder(c_.picture->pixelUnder(c_.box->viewport(), *pointer_));
}

bool PictureArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == c_.box->viewport() && event->type() == QEvent::Wheel &&
        wheelZoom(static_cast<const QWheelEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool PictureArea::wheelZoom(const QWheelEvent* wheel)
{
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    // Fine-grained wheels send parts of a notch: they add up.
    wheelRemainder_ += wheel->angleDelta().y();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        setZoom(view::zoomAfterNotches(zoom_, notches), wheel->position().toPoint());
    return true;
}

}  // namespace palcut::main
