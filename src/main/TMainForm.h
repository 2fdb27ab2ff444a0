#pragma once

#include "core/Geometry.h"
#include "core/palette/PaletteTable.h"
#include "doc/Sheet.h"
#include "doc/TargetPreview.h"
#include "main/FrameGestures.h"
#include "main/commands/Edit.h"
#include "main/commands/FileCommands.h"
#include "main/commands/Folders.h"
#include "main/commands/FrameCommands.h"
#include "main/commands/RegionCommands.h"
#include "main/commands/SetCommands.h"
#include "main/commands/TargetCommands.h"
#include "main/commands/TileCommands.h"
#include "main/dialogs/Dialogs.h"
#include "view/PaletteGrid.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace palcut::main {

namespace Ui {
class TMainForm;
}

class PictureArea;
class RegionsPanel;
class SidePanel;
class TargetView;
class TopBar;

// The main window over one sheet: the controls come from the form
// description, the parts that show the sheet are made over them, and each
// control, key and shortcut is bound to its command. Every command and every
// gesture of the mouse ends its edit the same way (finish).
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The sheet the window shows.
    const doc::Sheet& sheet() const { return sheet_; }
    // Each picture pixel shows as zoom × zoom pixels of the picture area.
    int zoom() const;
    // The pixel grid shows from PixelGridZoom on while this is set.
    bool pixelGrid() const;

    // The window's state by the names it has always had.
    const core::PaletteTable& PaletteEntries() const { return sheet_.palette(); }
    const core::ColorFlags& ColorUsed() const { return sheet_.used(); }
    int ColorCount() const { return sheet_.colorCount(); }
    int BitDepth() const { return sheet_.bitDepth(); }
    static constexpr int CellSize() { return view::CellSize; }
    // A rubber band is in progress, from the anchor (picture pixels; 0 while
    // there is none).
    bool Selecting() const { return gesture().band() != nullptr; }
    int AnchorX() const { return Selecting() ? gesture().band()->anchor.x : 0; }
    int AnchorY() const { return Selecting() ? gesture().band()->anchor.y : 0; }
    // The frame is being dragged by the grab point (frame pixels; 0 while
    // there is none).
    bool DraggingFrame() const { return gesture().drag() != nullptr; }
    int GrabX() const { return DraggingFrame() ? gesture().drag()->grab.x : 0; }
    int GrabY() const { return DraggingFrame() ? gesture().drag()->grab.y : 0; }

    // Commands that come from elsewhere than the window's controls (the
    // command line, a drop, a program driving the window), each run as the
    // controls run theirs.
    // Reads a 256-colour picture file, as "Load Image" does once its dialog
    // has given the name.
    void openPicture(const QString& name);
    // Places the frame as the keys place it: the read-outs and the border
    // follow. The analysis waits for the next click on the frame, key or band.
    void placeFrame(core::Rect frame);
    // The analysis of the framed region, as a click on the frame runs it.
    void analyseFrame();

    // Zooms the picture area, keeping the picture point under `anchor` (a
    // position in the visible area) where it is.
    void setZoom(int zoom, QPoint anchor);

    // The time the history's runs of keys are measured by (tests give
    // their own).
    void setStepClock(doc::History::Clock clock) { sheet_.setClock(std::move(clock)); }

signals:
    // Each run of the analysis.
    void selectionAnalysed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Unsaved changes of the regions are asked about first; the window's
    // size is remembered for the next start.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A file dropped on the window loads as "Load Image" loads it; anything
    // else dropped is not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using Command = std::function<Edit()>;

    const view::PointerGesture& gesture() const { return gestures_.gesture(); }
    void makeParts();
    void connectCommands();
    void connectHistory();
    void connectMouse();
    void connectParts();
    // The command of a region key: Enter adds the frame as a region, F2
    // renames the current one, Delete removes it, T fits the frame and
    // Shift + T every region; none for any other key.
    Command regionKey(int key, Qt::KeyboardModifiers modifiers);

    // Runs a command as every one runs here: the note of the last command
    // goes, and the edit ends as every edit does.
    void command(const Command& run);
    // A step of a gesture of the mouse, which, unlike a command, leaves the
    // note unless it changes the frame.
    void gestureStep(const Command& run);
    // Both run inside the guard: an exception ends the run where it failed
    // and is shown in the error box; nothing is rolled back, and the window
    // goes on.
    void guard(const std::function<void()>& run);
    // The one way an edit ends: what changed shows, the undo step ends in
    // its run, the view goes where the edit puts it, the frame is shown, kept
    // in view and analysed as the edit asks, and the note says what it did.
    // `before` is the frame before the edit.
    void finish(core::Rect before, const Edit& edit);
    // Shows the parts of the sheet that changed; a new analysis is announced
    // by selectionAnalysed.
    void refresh(doc::Changes changed);
    // The frame's read-outs, its control and its border. A change of the frame
    // is an action, which clears the note of the last command.
    void showFrame();
    void showTileGrid();
    // The target's conversion brought up to date, and shown where it changed.
    void showTarget(doc::Changes changed);
    void analyse();
    // Within the screen's available area at any screen scale, at the size
    // the window last had or its designed size.
    void placeOnScreen();

    std::unique_ptr<Ui::TMainForm> ui;
    Dialogs& dialogs_;
    doc::Sheet sheet_;
    Folders folders_;
    FrameGestures gestures_{sheet_};
    RegionCommands regions_{dialogs_, sheet_, folders_};
    FileCommands files_{dialogs_, sheet_, folders_, regions_};
    TileCommands tiles_{dialogs_, sheet_, folders_};
    SetCommands sets_{dialogs_, sheet_, folders_};
    doc::TargetPreview target_;
    TargetCommands targets_{dialogs_, sheet_, target_, folders_};
    // Made over the form's controls, and gone before them: nothing the
    // controls do while they are taken down reaches a part.
    std::unique_ptr<PictureArea> area_;
    std::unique_ptr<TopBar> topBar_;
    std::unique_ptr<SidePanel> side_;
    std::unique_ptr<RegionsPanel> regionsPanel_;
    std::unique_ptr<TargetView> targetView_;
    std::optional<FrameCommands> frame_;
    bool placed_ = false;
};

// The one main window, set while the application runs it.
extern TMainForm* MainForm;

}  // namespace palcut::main
