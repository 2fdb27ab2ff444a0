#pragma once

#include "doc/Sheet.h"
#include "main/commands/Edit.h"
#include "main/commands/Folders.h"
#include "main/dialogs/Dialogs.h"

#include <QPointF>

namespace palcut::main {

// The commands that make the regions a sprite set for an engine: the
// current region's pivot, and the atlas the regions are packed into.
class SetCommands {
public:
    SetCommands(Dialogs& dialogs, doc::Sheet& sheet, Folders& folders)
        : dialogs_(dialogs), sheet_(sheet), folders_(folders)
    {
    }

    // Alt + click at `at` (a point of the picture, in fractions of its
    // pixels): the current region's pivot there, to the nearest half pixel
    // (view::pivotAt), as one step; the top bar says where it went, or why
    // it did not (no region is current, or the point lies outside it).
    Edit pivot(QPointF at);

    // "Export Atlas…": asks for the atlas file, then packs every region
    // into it, one palette for them all or, as the dialog chose, one for
    // each animation's frames and one for each other region, with its data
    // file beside it
    // (doc::SheetAtlas), whole or not at all, asking before any file is
    // replaced and showing the progress with Cancel. Regions that hold
    // only background are packed only once the user agrees; what keeps the
    // regions from being packed (an animation's frame numbers, an atlas
    // larger than allowed, with the size it needs) is named in the error
    // box, and nothing is written.
    Edit exportAtlas();

private:
    Dialogs& dialogs_;
    doc::Sheet& sheet_;
    Folders& folders_;
};

}  // namespace palcut::main
