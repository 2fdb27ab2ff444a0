#pragma once

#include "bmp/Bitmap.h"
#include "core/ColorAnalysis.h"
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
    // The loaded 8-bit picture; empty before the first load.
    bmp::Bitmap Picture;
    // The region the last analysis copied, shown in SelectImage and saved.
    core::Region Region;
    // A region has been analysed since start-up.
    bool Analysed = false;
    // The names the open and save dialogs confirmed last.
    QString LastOpenName;
    QString LastSaveName;

    static const QString NotEightBitMessage;
    static const QString NothingToSaveMessage;

    // Repaints the palette grid from PaletteEntries and ColorUsed.
    void DrawPalette();
    // Places the frame control from Frame, refreshes the read-outs and the border.
    void ShowSelectionInfo();

public slots:
    // "Load Image": reads an 8-bit BMP file and makes it the current picture.
    void LoadButtonClick();
    // "Save Image": writes the region at the depth its colours need, with a
    // colour table that begins with exactly those colours.
    void SpeedButton2Click();
    // The analysis of the region under the frame: the cut-out, the used
    // colours, their count and the bit depth, and the grid's marks.
    void MaskImageClick();
    // A key-down that reached the window: arrows move the frame, Ctrl + arrows
    // resize it.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);

signals:
    // Each run of the analysis.
    void selectionAnalysed();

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
