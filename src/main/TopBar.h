#pragma once

#include "core/tiles/TileLayout.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace palcut::main {

// The bar at the window's top (Panel1): the commands' buttons in a row, each
// as wide as its text needs (those hidden take no room), the zoom, the line of
// the target conversion while the tile grid has a target, the read-out of what lies under the
// pointer, and at the right end the note of what the last command did.
class TopBar : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QWidget* bar = nullptr;  // Panel1
        // The second designed button, and the buttons after it in their order.
        QAbstractButton* save = nullptr;
        QList<QAbstractButton*> commands{};
        QAbstractButton* tileGrid = nullptr;  // among the commands
        QLabel* zoom = nullptr;
        // The conversion for the tile grid's target, after the zoom; hidden
        // while there is no target.
        QLabel* target = nullptr;
        QLabel* pointer = nullptr;
        QLabel* status = nullptr;
    };
    explicit TopBar(const Controls& controls, QObject* parent = nullptr);

    void showZoom(int zoom);
    // The tile grid's button: checked while the grid shows, named by its tile size.
    void showTileGrid(const core::TileSettings& tiles);
    // The line of the tile grid's target conversion, whole in its tooltip
    // (or `tip`); empty: the line hidden and the bar as without one. The
    // layout follows the commands shown.
    void showTarget(const QString& text, const QString& tip);
    // What lies under the pointer, over a picture of `picture` pixels; empty
    // when nothing does.
    void showPointer(const QString& text, QSize picture);
    // The note at the bar's right end, whole in its tooltip (or `tip`, which
    // says more, such as the whole of a list the note shortens); it stays
    // until the next action clears it.
    void showStatus(const QString& text, const QString& tip = {});
    void clearStatus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The least the target's line keeps, in digits' widths.
    static constexpr int TargetLeast = 48;

    void layoutBar();
    void placeStatus();
    // Where the pointer read-out's room ends: its widest text for the picture.
    int pointerReadOutEnd() const;
    int pointerReadOutWidth() const;

    Controls c_;
    bool tilesShown_ = false;
    QString status_;
    QString target_;
    QSize picture_;
};

}  // namespace palcut::main
