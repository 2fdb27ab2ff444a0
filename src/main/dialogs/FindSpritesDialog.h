#pragma once

#include "main/dialogs/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace palcut::main {

class TPaletteView;

// "Find Sprites": the background entry, typed or picked with a click on the
// palette grid, the smallest box kept, the distance at which boxes merge,
// whether only the frame is looked in, and whether the sprites found replace
// the regions, are added to them or, where there are regions, update them
// (found again over the whole picture, so the frame is not looked in alone).
class FindSpritesDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindSpritesDialog(const SpriteSearchShown& shown, QWidget* parent = nullptr);

    SpriteSearchChoice choice() const;

private:
    // Shows the chosen entry's colour beside its number.
    void showBackground(int entry);

    SpriteSearchShown shown_;
    QSpinBox* background_;
    TPaletteView* palette_;
    QLabel* colour_;
    QSpinBox* minWidth_;
    QSpinBox* minHeight_;
    QSpinBox* merge_;
    QCheckBox* insideFrame_;
    QRadioButton* replace_;
    QRadioButton* add_;
    QRadioButton* update_;
};

}  // namespace palcut::main
