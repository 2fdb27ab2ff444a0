#pragma once

#include "image/Bitmap.h"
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
    // A rubber band on the picture is in progress, from the anchor.
    bool Selecting = false;
    int AnchorX = 0;
    int AnchorY = 0;
    // The frame is being dragged; the grab point is in frame pixels.
    bool DraggingFrame = false;
    int GrabX = 0;
    int GrabY = 0;
    // The button whose press began the band or the drag: its release ends it.
    Qt::MouseButton DragButton = Qt::NoButton;
    // The drag has moved the frame since the last analysis.
    bool DragMoved = false;
    // The selection frame in picture pixels; MaskImage is placed from it.
    core::Rect Frame = core::InitialFrame;
    // The loaded 8-bit picture; empty before the first load.
    image::Bitmap Picture;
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
    // Spans the frame from the anchor to a picture point.
    void SetSelection(int x, int y);
    // Places the frame control from Frame, refreshes the read-outs and the border.
    void ShowSelectionInfo();
    // Reads an 8-bit picture file and makes it the current picture, as "Load
    // Image" does once its dialog has given the name.
    void LoadFile(const QString& name);

public slots:
    // "Load Image": reads an 8-bit BMP file and makes it the current picture.
    void LoadButtonClick();
    // "Save Image": writes the region at the depth its colours need, with a
    // colour table that begins with exactly those colours.
    void SpeedButton2Click();
    // The analysis of the region under the frame: the cut-out, the used
    // colours, their count and the bit depth, and the grid's marks.
    void MaskImageClick();

    // The rubber band: a press on the picture anchors a new frame, moves span
    // it, and the release of the same button settles it and runs the analysis.
    void SourceImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SourceImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void SourceImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // Dragging the frame: the grabbed point stays under the pointer; a drag that
    // moved the frame runs the analysis when its button goes up.
    void MaskImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MaskImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void MaskImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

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
