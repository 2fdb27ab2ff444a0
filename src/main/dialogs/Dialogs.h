#pragma once

#include "core/Geometry.h"
#include "core/palette/PaletteTable.h"
#include "core/sprites/SpriteFinder.h"
#include "core/tiles/TileLayout.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace palcut::main {

// What "Find Sprites…" shows: the search to start from, the palette its
// background entry is picked from, and the frame that "Inside the frame
// only" looks in (an empty frame: that choice is not offered).
struct SpriteSearchShown {
    core::SpriteSearch search;
    core::PaletteTable palette{};
    std::vector<std::uint8_t> alpha;  // the palette's opacity, as image::Bitmap::alpha() holds it
    core::Rect frame;
    // There are regions to update: "Update the regions" is offered.
    bool regions = false;
};

// The search the user confirmed, and whether its sprites replace the regions,
// are added to them, or update them (doc::Sheet::updateRegions).
struct SpriteSearchChoice {
    core::SpriteSearch search;
    bool replace = true;
    bool update = false;
};

// The atlas file chosen, and whether the frames of each animation share a
// palette of their own (the other regions one each) rather than every region
// one palette.
struct AtlasFileChoice {
    QString file;
    bool paletteEach = false;
};

// The answers to the question asked before unsaved work would be lost.
enum class UnsavedAnswer { Save, Discard, Cancel };

// Every dialog and message box the window shows, behind one interface so that
// tests can answer them without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open dialog for "Load Image", opening in `startFolder` (the
    // platform's choice when empty): the chosen path, or an empty string when
    // cancelled. The file need not exist.
    virtual QString openFileName(const QString& startFolder) = 0;

    // The save dialog for "Save Image", offering `suggestedName` in its folder:
    // the chosen path (the chosen type's suffix, ".bmp" or ".png", added to a
    // name without one), or an empty string when cancelled. It asks before an
    // existing file is replaced.
    virtual QString saveFileName(const QString& suggestedName) = 0;

    // The folder dialog for "Save Tiles", opening at `startFolder`: the chosen
    // folder, which need not exist yet, or an empty string when cancelled.
    virtual QString tileFolder(const QString& startFolder) = 0;

    // The save dialog for "Save for Target", offering `suggestedName` (a
    // data file, PREFIX.json, that names the run's files) in its folder: the
    // chosen path (".json" added to a name without a suffix), or an empty
    // string when cancelled. It does not ask about existing files: the run
    // asks once for all of them.
    virtual QString targetDataFileName(const QString& suggestedName) = 0;

    // The open dialog for "Load Regions", for a data file (JSON), opening in
    // `startFolder` (the platform's choice when empty): the chosen path, or an
    // empty string when cancelled.
    virtual QString dataFileName(const QString& startFolder) = 0;

    // The folder dialog for "Export Regions", as tileFolder's.
    virtual QString regionFolder(const QString& startFolder) = 0;

    // The save dialog for "Export Atlas", offering `suggestedName` in its
    // folder: the chosen path (".bmp" or ".png", the chosen type's, added to
    // a name without one), or an empty one when cancelled, and whether each
    // animation is to have a palette of its own. It does not ask before a
    // file is replaced: the run asks about the atlas and its data file at once.
    virtual AtlasFileChoice atlasFile(const QString& suggestedName) = 0;

    // The "Find Sprites" dialog: the choice confirmed, or nothing when
    // cancelled.
    virtual std::optional<SpriteSearchChoice> findSprites(const SpriteSearchShown& shown) = 0;

    // The tile grid's settings, shown as `current`: the settings the user
    // confirmed, or nothing when cancelled.
    virtual std::optional<core::TileSettings> tileSettings(const core::TileSettings& current) = 0;

    // A question with the answers Yes and No: true for Yes.
    virtual bool confirm(const QString& text) = 0;

    // The question before unsaved work would be lost, with the answers Save,
    // Discard and Cancel; closing the box cancels.
    virtual UnsavedAnswer askToSave(const QString& text) = 0;

    // A plain modal message: no icon, one OK button; `detail`, when there is
    // one, is shown under the text.
    virtual void showMessage(const QString& text, const QString& detail = {}) = 0;

    // The error box for an exception: modal, error icon, one OK button; the
    // reason, when there is one, is shown under the text.
    virtual void showError(const QString& text, const QString& reason) = 0;

    // How far a long run has got, with a Cancel button.
    class Progress {
    public:
        virtual ~Progress() = default;
        // `done` of the run's steps are done: false once the user has cancelled.
        virtual bool advance(long long done) = 0;
    };

    // The progress of a run of `total` steps, described by `text`; it shows
    // only once the run has taken half a second, and goes with the object.
    virtual std::unique_ptr<Progress> startProgress(const QString& text, long long total) = 0;
};

}  // namespace palcut::main
