#include "main/commands/RegionCommands.h"

#include "core/files/DataFile.h"
#include "core/cut/FrameOverlap.h"
#include "core/regions/RegionError.h"
#include "core/regions/RegionExport.h"
#include "main/ErrorText.h"
#include "main/FileTexts.h"
#include "main/Messages.h"
#include "fs/AtomicFile.h"
#include "main/commands/BatchRun.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <utility>

namespace palcut::main {

namespace {

QString foundText(const doc::Sheet::Found& found, bool replace)
{
    if (found.found == 0)
        return QStringLiteral("Found no sprites");
    const QString sprites = counted(static_cast<long long>(found.found), QStringLiteral("sprite"));
    if (replace)
        return QStringLiteral("Found %1").arg(sprites);
    const std::size_t left = found.found - found.added;
    QString text = QStringLiteral("Found %1, added %2").arg(sprites).arg(found.added);
    if (left > 0)
        text += QStringLiteral("; %1 %2 regions already in the list")
                    .arg(left)
                    .arg(left == 1 ? QStringLiteral("overlaps") : QStringLiteral("overlap"));
    return text;
}

std::vector<std::string> namesOf(const std::vector<core::NamedRegion>& regions, const std::vector<std::size_t>& which)
{
    std::vector<std::string> names;
    for (const std::size_t i : which)
        names.push_back(regions[i].name);
    return names;
}

// How the regions followed the sprites found again, the regions left on
// background by name (the first few in the note, all in its tooltip).
RegionOutcome updatedText(const doc::Sheet::Updated& updated, const doc::Sheet& sheet)
{
    const core::RegionUpdate& update = updated.update;
    const std::size_t kept = update.regions.size() - update.added.size() - update.moved.size();
    RegionOutcome outcome{updated.changed,
                          QStringLiteral("Found %1: %2 in place, %3 moved, %4 new")
                              .arg(counted(static_cast<long long>(updated.found), QStringLiteral("sprite")),
                                   counted(static_cast<long long>(kept), QStringLiteral("region")))
                              .arg(update.moved.size())
                              .arg(update.added.size()),
                          {}};
    if (!update.leftOnBackground.empty()) {
        const std::vector<std::string> left = namesOf(sheet.regions().regions(), update.leftOnBackground);
        const QString text = QStringLiteral("; left on background, kept as they were: ");
        outcome.statusTip = outcome.status + text + listedNames(left);
        outcome.status += text + listedNames(left, 3);
    }
    return outcome;
}

// The file's name without its folder, as notes name files.
QString shortName(const std::string& path)
{
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

std::vector<std::string> namesOf(const std::vector<core::NamedRegion>& regions)
{
    std::vector<std::string> names;
    for (const core::NamedRegion& region : regions)
        names.push_back(region.name);
    return names;
}

// The regions a data file holds outside the picture, as a question or the
// error box names them.
QString outsideText(const core::RegionsInPicture& parted, const doc::Sheet& sheet, const QString& file)
{
    return QStringLiteral("%1 of the regions in %2 %3 outside the picture (%4 × %5): %6.")
        .arg(parted.outside.size())
        .arg(file, parted.outside.size() == 1 ? QStringLiteral("lies") : QStringLiteral("lie"))
        .arg(sheet.picture().width())
        .arg(sheet.picture().height())
        .arg(listedNames(namesOf(parted.outside), 10));
}

}  // namespace

RegionOutcome findSprites(Dialogs& dialogs, doc::Sheet& sheet)
{
    if (!core::isWorkPicture(&sheet.picture())) {
        dialogs.showMessage(NoPictureForSpritesMessage);
        return {};
    }
    const std::optional<SpriteSearchChoice> choice = dialogs.findSprites({.search = sheet.spriteSearch(),
                                                                          .palette = sheet.palette(),
                                                                          .alpha = sheet.picture().alpha(),
                                                                          .frame = sheet.frame(),
                                                                          .regions = !sheet.regions().empty()});
    if (!choice)
        return {};
    if (choice->update)
        return updatedText(sheet.updateRegions(choice->search), sheet);
    const doc::Sheet::Found found = sheet.findSprites(choice->search, choice->replace);
    return {found.changed, foundText(found, choice->replace), {}};
}

RegionOutcome loadRegions(Dialogs& dialogs, doc::Sheet& sheet, const QString& startFolder)
{
    if (!core::isWorkPicture(&sheet.picture())) {
        dialogs.showMessage(NoPictureForRegionsMessage);
        return {};
    }
    const QString name = dialogs.dataFileName(startFolder);
    if (name.isEmpty())
        return {};
    const std::string file = localFileName(name);
    core::RegionsInPicture parted;
    try {
        parted = sheet.readRegions(core::readDataFileText(file));
    } catch (const core::RegionError& refused) {
        // Named as palcut-cli names it: the file, then what is wrong with it.
        dialogs.showError(QString::fromStdString(errorText(file + ": " + refused.what())), {});
        return {{}, {}, name};
    }
    const QString shown = QFileInfo(name).fileName();
    if (!parted.outside.empty()) {
        if (parted.inside.empty()) {
            dialogs.showError(outsideText(parted, sheet, shown), QStringLiteral("None of them was loaded."));
            return {{}, {}, name};
        }
        if (!dialogs.confirm(outsideText(parted, sheet, shown) +
                             QStringLiteral("\n\nLoad the other %1?")
                                 .arg(counted(static_cast<long long>(parted.inside.size()), QStringLiteral("region")))))
            return {{}, {}, name};
    }
    const std::vector<std::string> leftOut = namesOf(parted.outside);
    const bool whole = leftOut.empty();
    const doc::Changes changed = sheet.setRegions(std::move(parted.inside));
    // The sheet's own regions file, read whole, is what the list is saved as.
    if (whole && file == sheet.regionsFile())
        sheet.regionsSaved();
    RegionOutcome loaded{
        changed,
        QStringLiteral("Loaded %1 from %2")
            .arg(counted(static_cast<long long>(sheet.regions().size()), QStringLiteral("region")), shown),
        name};
    if (!whole) {
        const QString left = QStringLiteral("; left out %1 outside the picture: ").arg(leftOut.size());
        loaded.statusTip = loaded.status + left + listedNames(leftOut);
        loaded.status += left + listedNames(leftOut, 3);
    }
    return loaded;
}

RegionOutcome exportRegions(Dialogs& dialogs, const doc::Sheet& sheet, const QString& startFolder)
{
    if (sheet.regions().empty()) {
        dialogs.showMessage(NoRegionsToExportMessage);
        return {};
    }
    const QString folder = dialogs.regionFolder(startFolder);
    if (folder.isEmpty())
        return {};
    // The export reads the picture while it writes, and the progress dialog
    // lets events run meanwhile: it works on its own share of the picture.
    const image::Bitmap picture = sheet.picture();
    core::RegionExport planned(picture, sheet.regionsRequest(localFileName(folder)));
    const long long regions = static_cast<long long>(planned.frames().size());
    PlannedJob batch(planned);
    switch (runBatch(dialogs, batch, QStringLiteral("Exporting regions to %1…").arg(folder), regions)) {
    case BatchOutcome::Declined:
        return {{}, {}, folder};
    case BatchOutcome::Cancelled:
        return {{}, QStringLiteral("Export cancelled; %1 is as it was").arg(folder), folder};
    case BatchOutcome::Written:
        break;
    }
    return {{},
            QStringLiteral("Wrote %1 to %2: %3 and the data file %4")
                .arg(counted(regions + 1, QStringLiteral("file")), folder, counted(regions, QStringLiteral("region")),
                     QFileInfo(QFile::decodeName(planned.dataFile().c_str())).fileName()),
            folder};
}

Edit RegionCommands::find()
{
    return outcome(findSprites(dialogs_, sheet_));
}

Edit RegionCommands::load()
{
    const RegionOutcome loaded = loadRegions(dialogs_, sheet_, folders_.lastFile);
    if (!loaded.chosen.isEmpty())
        folders_.fileUsed(loaded.chosen);
    return outcome(loaded);
}

Edit RegionCommands::exportAll()
{
    const RegionOutcome exported = exportRegions(dialogs_, sheet_, folders_.outputStart(sheet_.fileName()));
    if (!exported.chosen.isEmpty())
        folders_.lastOutput = exported.chosen;
    return outcome(exported);
}

bool RegionCommands::writeRegions()
{
    const std::string file = sheet_.regionsFile();
    if (!sheet_.regionsFileKnown() && QFileInfo::exists(QFile::decodeName(file.c_str())) &&
        !dialogs_.confirm(replaceQuestion(1, file)))
        return false;
    const std::string text = sheet_.regionsText();
    fs::AtomicFile out(file);
    out.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    out.commit();
    sheet_.regionsSaved();
    return true;
}

Edit RegionCommands::save()
{
    if (!core::isWorkPicture(&sheet_.picture())) {
        dialogs_.showMessage(NoPictureForSavingRegionsMessage);
        return {};
    }
    if (!writeRegions())
        return {};
    return {.status = QStringLiteral("Saved %1 to %2")
                          .arg(counted(static_cast<long long>(sheet_.regions().size()), QStringLiteral("region")),
                               shortName(sheet_.regionsFile()))};
}

bool RegionCommands::keepWork()
{
    if (!sheet_.regionsUnsaved())
        return true;
    const QString question =
        QStringLiteral("The regions of %1 have changes that are not saved. Save them to %2 beside it?")
            .arg(shortName(sheet_.fileName()), shortName(sheet_.regionsFile()));
    switch (dialogs_.askToSave(question)) {
    case UnsavedAnswer::Save:
        return writeRegions();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

Edit RegionCommands::add()
{
    const core::Rect rect = sheet_.frame().intersected({0, 0, sheet_.picture().width(), sheet_.picture().height()});
    const std::vector<core::NamedRegion>& regions = sheet_.regions().regions();
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (!rect.empty() && regions[i].rect == rect)
            return {.status = QStringLiteral("Region %1 (%2) has this rectangle already")
                                  .arg(i + 1)
                                  .arg(QString::fromStdString(regions[i].name)),
                    .revealRegion = i};
    Edit edit{.changed = sheet_.addRegion()};
    if (edit.changed.has(doc::Change::Regions))
        edit.revealRegion = sheet_.regions().size() - 1;
    return edit;
}

Edit RegionCommands::select(int row)
{
    return {.changed = sheet_.selectRegion(std::size_t(row))};
}

Edit RegionCommands::rename(int row, const QString& name)
{
    const std::string wanted = name.toStdString();
    if (std::size_t(row) >= sheet_.regions().size() || sheet_.regions()[std::size_t(row)].name == wanted)
        return {};
    Edit edit{.changed = sheet_.renameRegion(std::size_t(row), wanted)};
    if (!edit.changed.any())
        edit.status = wanted.empty() ? QStringLiteral("A region needs a name.")
                                     : QStringLiteral("Another region is already named %1.").arg(name);
    return edit;
}

Edit RegionCommands::removeCurrent()
{
    if (const std::optional<std::size_t> current = sheet_.currentRegion())
        return {.changed = sheet_.removeRegion(*current)};
    return {};
}

Edit RegionCommands::fitFrame()
{
    return {.changed = sheet_.fitFrame(), .step = view::UndoRun::None};
}

Edit RegionCommands::fitRegions()
{
    const auto [changed, fitted] = sheet_.fitRegions();
    return {.changed = changed,
            .status =
                QStringLiteral("Fitted %1").arg(counted(static_cast<long long>(fitted), QStringLiteral("region")))};
}

}  // namespace palcut::main
