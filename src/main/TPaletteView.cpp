#include "main/TPaletteView.h"

#include "core/PaletteGrid.h"

#include <QPainter>

namespace palcut::main {

TPaletteView::TPaletteView(QWidget* parent)
    : QWidget(parent), image_(core::GridSide, core::GridSide, QImage::Format_RGB888)
{
}

void TPaletteView::showPalette(const core::PaletteTable& table, const core::ColorFlags& used)
{
    core::drawPalette(table, used, image_.bits(), std::size_t(image_.bytesPerLine()));
    update();
}

void TPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace palcut::main
