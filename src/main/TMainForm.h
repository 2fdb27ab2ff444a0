#pragma once

#include "core/Geometry.h"
#include "core/PaletteGrid.h"
#include "core/PaletteTable.h"
#include "core/Selection.h"
#include "main/Dialogs.h"
#include "ui_TMainForm.h"

#include <QWidget>

namespace palcut::main {

// The main window. The controls come from the form description and are members
// by their names; the handlers read the event, call core and show the result.
class TMainForm : public QWidget, public Ui::TMainForm {
    Q_OBJECT

public:
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The program's own state.
    int ColorCount = 0;
    const int CellSize = core::CellSize;
    int BitDepth = 0;
    core::PaletteTable PaletteEntries{};  // no system palette to start from: all black
    core::ColorFlags ColorUsed{};
    // The selection frame in picture pixels; MaskImage is placed from it.
    core::Rect Frame = core::InitialFrame;

    // Repaints the palette grid from PaletteEntries and ColorUsed.
    void DrawPalette();
    // Places the frame control from Frame, refreshes the read-outs and the border.
    void ShowSelectionInfo();

public slots:
    // A key-down that reached the window: arrows move the frame, Ctrl + arrows
    // resize it.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeFrame();
    // The scrollable extent covers the picture and the frame's right and bottom.
    void updateScrollExtent();

    Dialogs& dialogs_;
};

// The one main window, set while the application runs it.
extern TMainForm* MainForm;

}  // namespace palcut::main
