#include "main/TPaletteView.h"

#include "core/PaletteGrid.h"
#include "core/ReadOuts.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace palcut::main {

TPaletteView::TPaletteView(QWidget* parent)
    : QWidget(parent), image_(core::GridSide, core::GridSide, QImage::Format_RGB888)
{
}

void TPaletteView::showPalette(const core::PaletteTable& table, const core::ColorFlags& used)
{
    table_ = table;
    used_ = used;
    core::drawPalette(table, used, image_.bits(), std::size_t(image_.bytesPerLine()));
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
    QToolTip::showText(help->globalPos(), QString::fromStdString(core::paletteCellTip(index, table_, used_)), this,
                       QRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top));
    return true;
}

void TPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace palcut::main
