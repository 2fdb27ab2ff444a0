#pragma once

#include "image/Bitmap.h"
#include "core/Geometry.h"
#include "view/PaletteGrid.h"
#include "core/PaletteTable.h"
#include "core/PictureFile.h"
#include "view/Selection.h"
#include "core/TileLayout.h"
#include "view/ViewZoom.h"
#include "core/WrittenPalette.h"
#include "main/Dialogs.h"
#include "ui_TMainForm.h"

#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <optional>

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
    const int CellSize = view::CellSize;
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
    core::Rect Frame = view::InitialFrame;
    // The loaded 8-bit picture; empty before the first load.
    image::Bitmap Picture;
    // The file the picture was loaded from: its base name names the tiles,
    // and its format (told by its first bytes) is theirs too.
    QString PictureName;
    core::PictureFormat PictureFileFormat = core::PictureFormat::Bmp;
    // The palette index whose colour the saved files hold at entry 0, whether
    // or not the frame uses it ("Keep this colour first"); none by default,
    // and none again once another picture is loaded.
    std::optional<int> KeptFirst;
    // The frame the last analysis looked at: "Save Image" cuts it.
    core::Rect AnalysedFrame;
    // A region has been analysed since start-up.
    bool Analysed = false;
    // The folder of the file opened or saved last in this run: the open and
    // save dialogs start there. And the folder "Save Tiles" chose last.
    QString LastFolder;
    QString LastTileFolder;
    // Each picture pixel shows as Zoom × Zoom pixels of the picture area.
    int Zoom = 1;
    // The pixel grid shows from PixelGridZoom on while this is set.
    bool PixelGrid = true;
    // The tile grid: its layout, whether it shows (and snaps the frame), and
    // whether "Save Tiles" leaves out repeated tiles.
    core::TileSettings Tiles;

    static const QString NotEightBitMessage;
    static const QString NothingToSaveMessage;
    static const QString NoPictureForTilesMessage;
    static const QString KeepFirstCaption;

    // Repaints the palette grid from PaletteEntries and ColorUsed.
    void DrawPalette();
    // Spans the frame from the anchor to a picture point; with the tile grid
    // shown, over the whole tiles between them.
    void SetSelection(int x, int y);
    // Places the frame control from Frame, refreshes the read-outs and the border.
    void ShowSelectionInfo();
    // Reads a 256-colour picture file, BMP or PNG as its first bytes tell,
    // and makes it the current picture, as "Load Image" does once its dialog
    // has given the name; also for a file named on the command line or
    // dropped on the window.
    void LoadFile(const QString& name);
    // Zooms the picture area, keeping the picture point under `anchor` (a
    // position in the visible area) where it is.
    void SetZoom(int zoom, QPoint anchor);

public slots:
    // "Load Image" (also Ctrl + O): reads a 256-colour picture and makes it
    // the current picture.
    void LoadButtonClick();
    // "Save Image" (also Ctrl + S): writes the region at the depth its colours
    // need, with a colour table that begins with exactly those colours (the
    // kept-first one in front), as PNG when the name ends in ".png" and as
    // BMP otherwise, and says so in the top bar.
    void SpeedButton2Click();
    // "Save Tiles…": writes every whole tile of the tile grid inside the frame
    // (the whole picture when the frame is empty) into a folder, each as
    // palcut-cli slice writes it, asking before it replaces any file.
    void SaveTilesClick();
    // The tile grid's control: its settings, which also show the grid.
    void TileGridButtonClick();
    // The pixel grid's toggle.
    void PixelGridButtonClick(bool on);
    // The analysis of the region under the frame: the cut-out, the used
    // colours, their count and the bit depth, and the grid's marks.
    void MaskImageClick();
    // A palette cell's menu: "Keep this colour first", checked on the kept cell.
    void PaletteImageContextPopup(int index, QPoint globalPos);
    // "Keep this colour first" on the cell of `index`: keeps its colour at
    // entry 0 of what is saved, or, on the cell already kept, no colour.
    void KeepColorFirstClick(int index);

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
    // resize it, Shift + arrows step by tiles while the tile grid shows, Escape
    // empties it; Ctrl with "+", "-" or "0" zooms.
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);

signals:
    // Each run of the analysis.
    void selectionAnalysed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A file dropped on the window loads as "Load Image" loads it; anything
    // else dropped is not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    view::ViewScale viewScale() const { return view::ViewScale(Zoom); }
    void placeFrame();
    // The scrollable extent covers the picture and the frame's right and bottom.
    void updateScrollExtent();
    // Scrolls just far enough to keep a frame the keys moved in view.
    void keepFrameInView(core::Rect before);
    // A move that `from` reported: the read-out of what lies under the
    // pointer, and, while a band or a drag holds the pointer beyond the
    // picture area, the view scrolling that way at every tick.
    void followPointer(TMouseImage* from);
    // The read-out again where the pointer rests, when the picture has moved
    // under it.
    void refreshPointer();
    void clearPointer();
    void autoScrollTick();
    void showTileGrid();
    // Value boxes keep their right edge and widen to show their whole number.
    void fitValueBox(QLabel* box);
    void layoutTopBar();
    // What "Save Image" writes for the analysed frame, and its count and
    // bit depth shown in the read-outs.
    core::WrittenPalette writtenPalette() const;
    void showWrittenCounts();
    // The top bar's note of what the last command did, at its right end, and
    // whole in its tooltip; it stays until the next action (see clearStatus).
    void showStatus(const QString& text);
    void placeStatus();
    // Called by every action: a command, a drop, a change of the frame or
    // the zoom. Pointing, scrolling and cancelled drags are none.
    void clearStatus();

    Dialogs& dialogs_;
    QHash<QLabel*, QRect> designedBoxes_;
    QTimer autoScroll_;
    // Where the pointer is over the picture area, or holds a band or a drag
    // beyond it, in the visible area's coordinates.
    std::optional<QPointF> pointer_;
    // Wheel turns with Ctrl not yet a whole notch.
    int wheelRemainder_ = 0;
};

// The one main window, set while the application runs it.
extern TMainForm* MainForm;

}  // namespace palcut::main
