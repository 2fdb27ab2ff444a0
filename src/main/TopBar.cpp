#include "main/TopBar.h"

#include "main/Messages.h"
#include "view/ReadOuts.h"
#include "view/ViewZoom.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace palcut::main {

TopBar::TopBar(const Controls& controls, QObject* parent) : QObject(parent), c_(controls)
{
    // The note keeps to the bar's right end.
    c_.bar->installEventFilter(this);
    // A click on the tile grid's button asks for the settings; the button
    // keeps showing whether the grid shows.
    connect(c_.tileGrid, &QAbstractButton::clicked, this, [this] { c_.tileGrid->setChecked(tilesShown_); });
}

void TopBar::showZoom(int zoom)
{
    c_.zoom->setText(QString::fromStdString(view::zoomReadOut(zoom)));
}

void TopBar::showTileGrid(const core::TileSettings& tiles)
{
    tilesShown_ = tiles.shown;
    c_.tileGrid->setChecked(tiles.shown);
    c_.tileGrid->setText(QStringLiteral("Tiles %1…").arg(tileSizeText(tiles.layout)));
    layoutBar();
}

void TopBar::showTarget(const QString& text, const QString& tip)
{
    target_ = text;
    c_.target->setToolTip(tip.isEmpty() ? text : tip);
    c_.target->setVisible(!text.isEmpty());
    layoutBar();
}

void TopBar::showPointer(const QString& text, QSize picture)
{
    picture_ = picture;
    QLabel* label = c_.pointer;
    const bool shown = !label->text().isEmpty();
    label->setText(text);
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    if (shown != !text.isEmpty())
        placeStatus();
}

void TopBar::showStatus(const QString& text, const QString& tip)
{
    status_ = text;
    c_.status->setToolTip(tip.isEmpty() ? text : tip);
    placeStatus();
}

void TopBar::clearStatus()
{
    if (!status_.isEmpty())
        showStatus({});
}

bool TopBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == c_.bar && event->type() == QEvent::Resize)
        layoutBar();
    return QObject::eventFilter(watched, event);
}

void TopBar::layoutBar()
{
    // After the two designed buttons, each control as wide as its text needs.
    int x = c_.save->geometry().right() + 3;
    for (QAbstractButton* control : std::as_const(c_.commands)) {
        if (control->isHidden())
            continue;
        const int width = std::max(72, control->sizeHint().width());
        control->setGeometry(x, 0, width, 20);
        x += width + 2;
    }
    const QString widest = QString::fromStdString(view::zoomReadOut(view::ZoomLevels.back()));
    c_.zoom->setGeometry(x + 8, 0, c_.zoom->fontMetrics().horizontalAdvance(widest) + 4, 20);
    int end = c_.zoom->geometry().right();
    if (!c_.target->isHidden()) {
        // A long line (a refusal) is cut short where the read-out's room
        // begins, yet keeps a few words, and always ends inside the bar.
        const QFontMetrics metrics = c_.target->fontMetrics();
        const int room = std::min(std::max(TargetLeast * metrics.horizontalAdvance('0'),
                                           c_.bar->width() - (end + 24) - pointerReadOutWidth()),
                                  c_.bar->width() - (end + 16));
        const QString shown = metrics.elidedText(target_, Qt::ElideRight, room);
        c_.target->setText(shown);
        c_.target->setGeometry(end + 12, 0, metrics.horizontalAdvance(shown) + 4, 20);
        end = c_.target->geometry().right();
    }
    c_.pointer->move(end + 12, 0);
    placeStatus();
}

void TopBar::placeStatus()
{
    // At the right end, never over the commands and the zoom, and, while the
    // pointer read-out shows, clear of the room it keeps for its widest text:
    // where the note has too little room it is shortened in the middle, and
    // its tooltip holds it whole. Only where the bar is too short for even
    // "Saved…" does it go over the read-out's end.
    QLabel* label = c_.status;
    const QString text = status_;
    const QFontMetrics metrics = label->fontMetrics();
    // The text keeps the label's indent from the bar's end, and as much
    // again from whatever lies left of it.
    const int margin = 2 * label->indent();
    const int needed = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + margin;
    const int barWidth = c_.bar->width();
    const int barRoom = std::max(0, barWidth - c_.pointer->x());
    int room = barRoom;
    if (!c_.pointer->text().isEmpty()) {
        const int least = std::min(barRoom, metrics.horizontalAdvance(QStringLiteral("Saved…")) + margin);
        room = std::max(least, barWidth - pointerReadOutEnd());
    }
    const int width = std::min(needed, room);
    label->setText(needed <= room ? text : metrics.elidedText(text, Qt::ElideMiddle, width - margin));
    label->setGeometry(barWidth - width, 0, width, 20);
    label->raise();
}

int TopBar::pointerReadOutWidth() const
{
    const QString widest = QString::fromStdString(view::widestPointerReadOut(picture_.width(), picture_.height()));
    const QFontMetrics metrics = c_.pointer->fontMetrics();
    return std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(c_.pointer->text()));
}

int TopBar::pointerReadOutEnd() const
{
    return c_.pointer->x() + pointerReadOutWidth();
}

}  // namespace palcut::main
