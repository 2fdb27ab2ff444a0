#pragma once

#include "core/PaletteTable.h"

#include <QImage>
#include <QWidget>

namespace palcut::main {

// The 16 × 16 palette grid, a 256 × 256 24-bit image shown unscaled. Each cell's
// tooltip tells its index, its colour and, when the selection uses it, the
// entry it becomes in the saved file.
class TPaletteView : public QWidget {
    Q_OBJECT

public:
    explicit TPaletteView(QWidget* parent = nullptr);

    // Repaints every cell from the table and the used-colour flags.
    void showPalette(const core::PaletteTable& table, const core::ColorFlags& used);
    const QImage& image() const { return image_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    core::PaletteTable table_{};
    core::ColorFlags used_{};
};

}  // namespace palcut::main
