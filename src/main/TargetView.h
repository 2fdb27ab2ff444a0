#pragma once

#include "doc/TargetPreview.h"

#include <QObject>

class QAbstractButton;

namespace palcut::main {

class TMouseImage;
class TopBar;
class TPictureView;

// The tile grid target's conversion as the window shows it: its marks over
// the picture, the tooltip of the tile under the pointer (over the picture
// and over the frame's control above it), the top bar's line and the "Save
// for Target…" button, which shows only while there is a target.
class TargetView : public QObject {
    Q_OBJECT

public:
    struct Controls {
        TPictureView* picture = nullptr;  // SourceImage
        TMouseImage* frame = nullptr;  // MaskImage
        QAbstractButton* save = nullptr;  // SaveForTargetButton
        TopBar* bar = nullptr;
    };
    TargetView(const Controls& controls, const doc::TargetPreview& preview, QObject* parent = nullptr);

    // Shows the preview as it is now.
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Controls c_;
    const doc::TargetPreview& preview_;
};

}  // namespace palcut::main
