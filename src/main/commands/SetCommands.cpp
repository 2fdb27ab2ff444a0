#include "main/commands/SetCommands.h"

#include "core/regions/RegionError.h"
#include "core/regions/RegionNames.h"
#include "core/plan/PalettePlan.h"
#include "core/sets/Atlas.h"
#include "core/sets/SpriteSet.h"
#include "doc/SheetAtlas.h"
#include "main/ErrorText.h"
#include "main/FileTexts.h"
#include "main/Messages.h"
#include "main/commands/BatchRun.h"
#include "view/PivotCross.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <string>

namespace palcut::main {

namespace {

QString regionName(const doc::Sheet& sheet, std::size_t index)
{
    return QString::fromStdString(core::quotedName(sheet.regions()[index].name));
}

// Plans the atlas `choice` asks for, once the user agrees to pack the
// regions that hold only background, if any; false when not.
bool planAtlas(Dialogs& dialogs, const doc::Sheet& sheet, doc::AtlasChoice& choice,
               std::optional<doc::SheetAtlas>& atlas)
{
    try {
        atlas.emplace(sheet, choice);
        return true;
    } catch (const core::EmptyRegions& empty) {
        QString question = QString::fromStdString(empty.what());
        question[0] = question[0].toUpper();
        if (!dialogs.confirm(
                question + QStringLiteral(".\n\nPack the atlas all the same, with one pixel of background for each?")))
            return false;
    }
    choice.allowEmpty = true;
    atlas.emplace(sheet, choice);
    return true;
}

}  // namespace

Edit SetCommands::pivot(QPointF at)
{
    const std::optional<std::size_t> current = sheet_.currentRegion();
    if (!current)
        return {.status = QStringLiteral("Alt + click sets the pivot of the current region: choose a region first")};
    const core::Rect rect = sheet_.regions()[*current].rect;
    const std::optional<core::Pivot> pivot = view::pivotAt(rect, at.x(), at.y());
    if (!pivot)
        return {.status = QStringLiteral("The pivot of %1 goes inside it").arg(regionName(sheet_, *current))};
    const doc::Changes changed = sheet_.setPivot(*current, *pivot);
    return {.changed = changed,
            .status = QStringLiteral("Pivot of %1: %2, %3")
                          .arg(regionName(sheet_, *current))
                          .arg(double(pivot->x), 0, 'g', 4)
                          .arg(double(pivot->y), 0, 'g', 4)};
}

Edit SetCommands::exportAtlas()
{
    if (sheet_.regions().empty()) {
        dialogs_.showMessage(NoRegionsForAtlasMessage);
        return {};
    }
    const QString base = QFileInfo(QFile::decodeName(sheet_.fileName().c_str())).completeBaseName();
    const AtlasFileChoice chosen =
        dialogs_.atlasFile(QDir(folders_.outputStart(sheet_.fileName())).filePath(base + QStringLiteral("_atlas.png")));
    const QString& name = chosen.file;
    if (name.isEmpty())
        return {};
    folders_.lastOutput = QFileInfo(name).absolutePath();
    doc::AtlasChoice choice{.atlasFile = localFileName(name),
                            .palette = chosen.paletteEach ? core::SetPalette::Animation : core::SetPalette::All};
    std::optional<doc::SheetAtlas> atlas;
    const auto refuse = [&](const std::exception& refused) {
        // Named as palcut-cli names it: the file, then what keeps the regions from it.
        dialogs_.showError(QString::fromStdString(errorText(choice.atlasFile + ": " + refused.what())), {});
        return Edit{};
    };
    // What keeps the regions from an atlas is told here; the file errors of
    // planning are shown as every file error is.
    try {
        if (!planAtlas(dialogs_, sheet_, choice, atlas))
            return {};
    } catch (const core::RegionError& refused) {
        return refuse(refused);
    } catch (const core::AtlasError& refused) {
        return refuse(refused);
    } catch (const core::PlanError& refused) {
        return refuse(refused);
    } catch (const core::OutputError& refused) {
        return refuse(refused);
    }
    const core::AtlasExport& packed = atlas->atlas();
    PlannedJob<const core::OutputBatch> batch(packed.batch());
    const QString shown = QFileInfo(name).fileName();
    switch (runBatch(dialogs_, batch, QStringLiteral("Writing the atlas %1…").arg(shown), 1)) {
    case BatchOutcome::Declined:
        return {};
    case BatchOutcome::Cancelled:
        return {.status = QStringLiteral("Atlas cancelled; %1 is as it was").arg(QFileInfo(name).absolutePath())};
    case BatchOutcome::Written:
        break;
    }
    const auto regions = static_cast<long long>(atlas->regions());
    return {.status = QStringLiteral("Packed %1 into %2 (%3 × %4, %5 stored) and the data file %6")
                          .arg(counted(regions, QStringLiteral("region")), shown)
                          .arg(packed.width())
                          .arg(packed.height())
                          .arg(packed.stored())
                          .arg(QFileInfo(QFile::decodeName(packed.batch().dataFile().c_str())).fileName())};
}

}  // namespace palcut::main
