#pragma once

#include "core/Geometry.h"
#include "doc/History.h"
#include "doc/Sheet.h"
#include "view/PointerGesture.h"
#include "view/ViewZoom.h"

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QTimer>

#include <optional>
#include <utility>

class QScrollArea;
class QWheelEvent;
class QWidget;

namespace palcut::main {

class TFrameBorder;
class TMouseImage;
class TPictureView;

// Which of the picture area's controls the mouse is on.
enum class PointerOn { Picture, Frame };

// The picture area (ScrollBox1): the picture, the frame control over it and
// the frame's border, at one zoom, scrolled. It zooms and scrolls the view,
// keeps the frame in it, reads out what lies under the pointer, scrolls while
// a band or a drag holds the pointer beyond it, and reports the mouse on the
// picture and on the frame as one set of events in picture pixels.
class PictureArea : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QScrollArea* box = nullptr;  // ScrollBox1
        QWidget* contents = nullptr;  // its scrolled area
        TPictureView* picture = nullptr;  // SourceImage
        TMouseImage* frame = nullptr;  // MaskImage
        TFrameBorder* border = nullptr;
    };
    // `gesture` tells whether a band or a drag holds the pointer.
    PictureArea(const Controls& controls, const doc::Sheet& sheet, const view::PointerGesture& gesture,
                QObject* parent = nullptr);

    int zoom() const { return zoom_; }
    bool pixelGrid() const { return pixelGrid_; }
    // The size, in picture pixels, the picture control shows.
    QSize pictureSize() const;

    // Zooms, keeping the picture point under `anchor` (a position in the
    // visible area) where it is; zoomChanged when the zoom changes.
    void setZoom(int zoom, QPoint anchor);
    // Ctrl with "+", "-" or "0": about the frame's centre while the frame is
    // in view, else about the view's.
    void zoomByKey(view::ZoomStep step);
    void setPixelGrid(bool on);
    // Zoom to Frame: the largest zoom at which the frame fits the view, the
    // frame in its middle; the view's place before and after, or nothing when
    // there is no frame to zoom to.
    std::optional<std::pair<doc::ViewPlace, doc::ViewPlace>> zoomToFrame();
    doc::ViewPlace place() const;
    void setPlace(doc::ViewPlace place);

    // What shows the sheet, each after the part it shows changed.
    void showPicture();
    // Places the frame control and the border over the frame.
    void showFrame();
    // Scrolls just far enough to keep a frame the keys moved from `before` in view.
    void keepFrameInView(core::Rect before);
    void showRegions();
    void showCurrentRegion();
    void showTileGrid();

signals:
    void zoomChanged(int zoom);
    // What lies under the pointer, empty when nothing does, over a picture
    // of `picture` pixels.
    void pointerRead(const QString& text, QSize picture);

    // The mouse on the picture or on the frame, in picture pixels.
    void pressed(Qt::MouseButton button, core::Point pixel, palcut::main::PointerOn on);
    void moved(core::Point pixel, palcut::main::PointerOn on);
    void released(Qt::MouseButton button, core::Point pixel, palcut::main::PointerOn on);
    // A left press and release on the frame.
    void frameClicked();
    // A left press with Alt, on the picture or on the frame, while there are
    // regions, at a point of the picture in fractions of its pixels: it sets
    // a pivot, and neither it nor the moves and the release of its button
    // are reported as the mouse's other events.
    void pivotClicked(QPointF at);
    // The second press of a double click, after its press.
    void doubleClicked(Qt::MouseButton button, core::Point pixel);
    // While a band or a drag holds the pointer beyond the area, the view has
    // scrolled `pixel` under it.
    void scrolledUnder(core::Point pixel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMouse();
    // A gesture that ended stops the view scrolling at once.
    void stopWhenIdle();
    view::ViewScale scale() const { return view::ViewScale(zoom_); }
    core::Point onPicture(core::Point framePixel) const;
    // Where the pointer of `image`'s last event lies on the picture, in
    // fractions of its pixels.
    QPointF pointOf(const TMouseImage* image, PointerOn on) const;
    // The visible part of the area, in its own pixels.
    view::ViewRect visibleArea() const;
    // The scrollable extent covers the picture and the frame's right and bottom.
    void updateScrollExtent();
    // A move that `from` reported: the read-out of what lies under the
    // pointer, and the view scrolling while a band or a drag holds it beyond
    // the area.
    void followPointer(TMouseImage* from);
    // The read-out again where the pointer rests, when the picture has moved
    // under it.
    void refreshPointer();
    void clearPointer();
    // One tick of the view scrolling while a band or a drag holds the pointer
    // beyond the area.
    void autoScrollTick();
    bool wheelZoom(const QWheelEvent* wheel);

    Controls c_;
    const doc::Sheet& sheet_;
    const view::PointerGesture& gesture_;
    int zoom_ = 1;
    bool pixelGrid_ = true;
    QTimer autoScroll_;
    // Where the pointer is over the area, or holds a band or a drag beyond
    // it, in the visible area's coordinates.
    std::optional<QPointF> pointer_;
    // An Alt press is in progress, whose events are no gesture's.
    bool pivotPress_ = false;
    // Wheel turns with Ctrl not yet a whole notch.
    int wheelRemainder_ = 0;
};

}  // namespace palcut::main
