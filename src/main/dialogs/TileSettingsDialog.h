#pragma once

#include "core/tiles/TileLayout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace palcut::main {

// The tile grid's settings: tile size, offset and spacing as palcut-cli slice
// takes them, whether the grid is shown, whether "Save Tiles" leaves out
// repeated tiles, and the console target ("None" by default); while one is
// chosen the grid is the target's, shown in the boxes, which cannot be changed.
class TileSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TileSettingsDialog(const core::TileSettings& settings, QWidget* parent = nullptr);

    core::TileSettings settings() const;

private:
    // The boxes of the grid follow the target chosen.
    void showTarget();

    QComboBox* target_;
    // What the boxes held before a target was chosen, for "None" to give back.
    core::TileLayout ownLayout_;
    QSpinBox* tileWidth_;
    QSpinBox* tileHeight_;
    QSpinBox* offsetX_;
    QSpinBox* offsetY_;
    QSpinBox* spacingX_;
    QSpinBox* spacingY_;
    QCheckBox* shown_;
    QCheckBox* skipRepeats_;
};

}  // namespace palcut::main
