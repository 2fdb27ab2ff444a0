#pragma once

#include "main/widgets/TCenteredImage.h"
#include "main/widgets/TMouseImage.h"
#include "main/widgets/TPaletteView.h"
#include "main/widgets/TPictureView.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

// The window's controls that the tests look at and click, found by the names
// the form gives them.
class FormControls {
    QWidget& form_;

    template <class Control>
    Control* control(const char* name) const
    {
        auto* found = form_.findChild<Control*>(QString::fromLatin1(name));
        if (found == nullptr)
            qFatal("The form has no control %s", name);
        return found;
    }

public:
    explicit FormControls(QWidget& form) : form_(form) {}

    QWidget* const Panel1 = control<QWidget>("Panel1");
    QToolButton* const LoadButton = control<QToolButton>("LoadButton");
    QToolButton* const SpeedButton2 = control<QToolButton>("SpeedButton2");
    QToolButton* const SaveTilesButton = control<QToolButton>("SaveTilesButton");
    QToolButton* const TileGridButton = control<QToolButton>("TileGridButton");
    QToolButton* const SaveForTargetButton = control<QToolButton>("SaveForTargetButton");
    QToolButton* const PixelGridButton = control<QToolButton>("PixelGridButton");
    QToolButton* const ZoomToFrameButton = control<QToolButton>("ZoomToFrameButton");
    QToolButton* const RegionsButton = control<QToolButton>("RegionsButton");
    QLabel* const ZoomLabel = control<QLabel>("ZoomLabel");
    QLabel* const TargetLabel = control<QLabel>("TargetLabel");
    QLabel* const PointerLabel = control<QLabel>("PointerLabel");
    QLabel* const StatusLabel = control<QLabel>("StatusLabel");
    QScrollArea* const ScrollBox1 = control<QScrollArea>("ScrollBox1");
    QWidget* const ScrollBox1Contents = control<QWidget>("ScrollBox1Contents");
    palcut::main::TPictureView* const SourceImage = control<palcut::main::TPictureView>("SourceImage");
    palcut::main::TMouseImage* const MaskImage = control<palcut::main::TMouseImage>("MaskImage");
    QWidget* const Panel3 = control<QWidget>("Panel3");
    QLabel* const Panel5 = control<QLabel>("Panel5");
    palcut::main::TPaletteView* const PaletteImage = control<palcut::main::TPaletteView>("PaletteImage");
    QWidget* const Panel7 = control<QWidget>("Panel7");
    QLabel* const Panel6 = control<QLabel>("Panel6");
    QLabel* const LabelX = control<QLabel>("LabelX");
    QLabel* const LabelY = control<QLabel>("LabelY");
    QLabel* const LabelW = control<QLabel>("LabelW");
    QLabel* const LabelH = control<QLabel>("LabelH");
    QLabel* const LabelCount = control<QLabel>("LabelCount");
    QLabel* const LabelBits = control<QLabel>("LabelBits");
    QLabel* const Panel8 = control<QLabel>("Panel8");
    palcut::main::TCenteredImage* const SelectImage = control<palcut::main::TCenteredImage>("SelectImage");
};
