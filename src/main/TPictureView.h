#pragma once

#include "main/TMouseImage.h"

#include <QImage>

namespace palcut::image {
class Bitmap;
}

namespace palcut::main {

// The loaded picture, unscaled from the control's top-left corner; the control
// takes the picture's size. Its mouse positions are picture pixels.
class TPictureView : public TMouseImage {
    Q_OBJECT

public:
    using TMouseImage::TMouseImage;

    // Shows an 8-bit picture: its colours are looked up once here, so painting
    // is a plain copy however large the picture is. Throws, showing what it
    // showed before, when there is no memory for the view.
    void showPicture(const image::Bitmap& picture);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace palcut::main
