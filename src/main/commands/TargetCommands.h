#pragma once

#include "doc/Sheet.h"
#include "doc/TargetPreview.h"
#include "main/commands/Edit.h"
#include "main/commands/Folders.h"
#include "main/dialogs/Dialogs.h"

namespace palcut::main {

// "Save for Target…": the files palcut-cli tiles writes for the tile grid's
// target, of the tiles the picture shows converted (the frame's, or the
// whole picture's when the frame is empty), named from the data file the
// user chooses (PREFIX.json), written whole or not at all with a progress
// bar and Cancel.
class TargetCommands {
public:
    TargetCommands(Dialogs& dialogs, const doc::Sheet& sheet, const doc::TargetPreview& preview, Folders& folders)
        : dialogs_(dialogs), sheet_(sheet), preview_(preview), folders_(folders)
    {
    }

    Edit saveForTarget();

private:
    Dialogs& dialogs_;
    const doc::Sheet& sheet_;
    const doc::TargetPreview& preview_;
    Folders& folders_;
};

}  // namespace palcut::main
