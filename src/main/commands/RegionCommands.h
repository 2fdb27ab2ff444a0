#pragma once

#include "doc/Changes.h"
#include "doc/Sheet.h"
#include "main/commands/Edit.h"
#include "main/commands/Folders.h"
#include "main/dialogs/Dialogs.h"

#include <QString>

namespace palcut::main {

// What a region command did.
struct RegionOutcome {
    doc::Changes changed;
    QString status;  // for the top bar; empty when there is nothing to say
    QString chosen;  // the file or folder the user chose; empty when cancelled or not asked
    QString statusTip{};  // the whole of a list the status shortens
};

// "Find Sprites…": asks with the last search, the sheet's palette and frame,
// then finds the sprites and makes them regions (doc::Sheet::findSprites),
// or, where there are regions, updates them (doc::Sheet::updateRegions);
// the top bar says how many were found and, when added, how many became
// regions, or, updated, how many stayed, moved and are new, and names the
// regions left on background. Nothing when cancelled.
RegionOutcome findSprites(Dialogs& dialogs, doc::Sheet& sheet);

// "Load Regions…": asks for a data file, opening in `startFolder`, and puts
// its regions in place of the list. A file that is not a data file of
// regions is refused in the error box, naming what is wrong, and nothing
// changes; one with regions outside the picture offers to load the others,
// naming those left out. A file that cannot be read throws, as the picture
// files' errors do.
RegionOutcome loadRegions(Dialogs& dialogs, doc::Sheet& sheet, const QString& startFolder);

// "Export Regions…": asks for a folder, opening at `startFolder`, and writes
// every region and the data file "<base>.json" there (doc::Sheet::regionsRequest),
// asking before any file is replaced and showing the progress with Cancel;
// a cancelled run leaves the folders as they were. Failures throw, with the
// folders as they were.
RegionOutcome exportRegions(Dialogs& dialogs, const doc::Sheet& sheet, const QString& startFolder);

// The window's commands on the regions: the three above, each starting in its
// folder, and those of the list and the keys. The list and the outlines show
// what they changed, the top bar what they did.
class RegionCommands {
public:
    RegionCommands(Dialogs& dialogs, doc::Sheet& sheet, Folders& folders)
        : dialogs_(dialogs), sheet_(sheet), folders_(folders)
    {
    }

    // "Find Sprites…".
    Edit find();
    // "Load Regions…", starting where files were opened last.
    Edit load();
    // "Export Regions…", starting where tiles or regions were saved last.
    Edit exportAll();
    // "Save Regions": the list into the sheet's regions file (beside the
    // picture), whole or not at all; a file there that the window did not
    // read or write is replaced only once the user agrees.
    Edit save();
    // Before unsaved changes of the list would be lost (the window closing,
    // another picture): asks whether to save them, discard them or cancel.
    // True to go on: nothing unsaved, discarded, or saved; false when
    // cancelled. A failed save throws, and nothing goes on.
    bool keepWork();
    // Enter: the frame as a new region, which the list brings into sight;
    // when a region has exactly that rectangle already, the top bar says so
    // instead.
    Edit add();
    // A click on a region of the list makes it the frame.
    Edit select(int row);
    // The list's editor gave a region a new name; an empty one or another
    // region's is refused, and the top bar says why.
    Edit rename(int row, const QString& name);
    // Delete: the current region goes.
    Edit removeCurrent();
    // "Fit", and T: the frame fits its sprite (doc::Sheet::fitFrame); with
    // Shift every region does.
    Edit fitFrame();
    Edit fitRegions();

private:
    Edit outcome(const RegionOutcome& outcome) const
    {
        return {.changed = outcome.changed, .status = outcome.status, .statusTip = outcome.statusTip};
    }
    // Writes the regions file; false when the user would not replace it.
    bool writeRegions();

    Dialogs& dialogs_;
    doc::Sheet& sheet_;
    Folders& folders_;
};

}  // namespace palcut::main
