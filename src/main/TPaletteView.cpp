#include "main/TPaletteView.h"

#include "core/PaletteGrid.h"
#include "core/ReadOuts.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace palcut::main {

TPaletteView::TPaletteView(QWidget* parent)
    : QWidget(parent), image_(core::GridSide, core::GridSide, QImage::Format_RGB888)
{
}

void TPaletteView::showPalette(const core::PaletteTable& table, const core::ColorFlags& used,
                               const core::WrittenPalette& written)
{
    table_ = table;
    written_ = written;
    core::drawPalette(table, used, image_.bits(), std::size_t(image_.bytesPerLine()));
    if (const std::optional<int> keptFirst = written.keptFirst) {
        // Black shows on light colours and white on dark ones.
        const core::CellRect cell = core::cellRect(*keptFirst);
        QPainter painter(&image_);
        painter.setPen(Qt::black);
        painter.drawRect(cell.left, cell.top, core::CellSize - 1, core::CellSize - 1);
        painter.setPen(Qt::white);
        painter.drawRect(cell.left + 1, cell.top + 1, core::CellSize - 3, core::CellSize - 3);
    }
    update();
}

bool TPaletteView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = core::paletteIndexAt(help->pos().x(), help->pos().y());
    if (index < 0) {
        QToolTip::hideText();
        return true;
    }
    const core::CellRect cell = core::cellRect(index);
    // The tip stays while the pointer is over the same cell.
    QToolTip::showText(help->globalPos(), QString::fromStdString(core::writtenCellTip(index, table_, written_)), this,
                       QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top));
    return true;
}

void TPaletteView::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = core::paletteIndexAt(event->pos().x(), event->pos().y());
    if (index >= 0)
        emit cellMenuRequested(index, event->globalPos());
}

void TPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace palcut::main
