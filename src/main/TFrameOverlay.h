#pragma once

#include "main/TMouseImage.h"

namespace palcut::main {

// The selection frame over the picture: only a one-pixel dotted red border on
// the control's outermost pixels is painted, so the picture shows through the
// rest. The whole rectangle takes presses; a frame without pixels has an empty
// rectangle and takes none.
class TFrameOverlay : public TMouseImage {
    Q_OBJECT

public:
    using TMouseImage::TMouseImage;

    static constexpr QRgb BorderColor = 0xFFFF0000;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace palcut::main
