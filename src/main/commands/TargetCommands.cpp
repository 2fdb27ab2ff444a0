#include "main/commands/TargetCommands.h"

#include "core/cut/WorkPicture.h"
#include "core/targets/TargetBatch.h"
#include "core/targets/TargetFiles.h"
#include "main/FileTexts.h"
#include "main/Messages.h"
#include "main/commands/BatchRun.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <utility>

namespace palcut::main {

namespace {

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The files' names as a message lists them: "a.chr, a.map and a.json".
QString listed(const core::TargetFileSet& files)
{
    QStringList names;
    for (const core::NamedFile& file : files.files)
        names << QString::fromStdString(file.name);
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + QString::fromStdString(files.jsonName);
}

}  // namespace

Edit TargetCommands::saveForTarget()
{
    if (!core::isWorkPicture(&sheet_.picture())) {
        dialogs_.showMessage(NoPictureForTilesMessage);
        return {};
    }
    if (!preview_.active()) {
        dialogs_.showMessage(NoTargetMessage);
        return {};
    }
    const QString target = qtext(preview_.target().name);
    const core::TileConversion* conversion = preview_.conversion();
    // Said before any file is asked for.
    if (conversion == nullptr) {
        dialogs_.showMessage(QStringLiteral("The tiles cannot be saved for %1.").arg(target),
                             QString::fromStdString(preview_.failure()));
        return {};
    }
    const QFileInfo picture(QFile::decodeName(sheet_.fileName().c_str()));
    const QString suggested = QDir(folders_.outputStart(sheet_.fileName()))
                                  .filePath(QStringLiteral("%1_%2.json").arg(picture.completeBaseName(), target));
    QString chosen = dialogs_.targetDataFileName(suggested);
    if (chosen.isEmpty())
        return {};
    // The prefix the files are named from, as palcut-cli tiles -o takes it.
    if (chosen.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        chosen.chop(5);
    const core::TargetPrefix prefix = core::targetPrefixOf(localFileName(chosen));
    const QString folder = QFileInfo(chosen).absolutePath();
    folders_.lastOutput = folder;

    core::TargetFileSet files =
        core::targetFileSet(conversion->arranged, conversion->planned, prefix.name, core::OutputFormat::Bin);
    const QString names = listed(files);
    const long long count = static_cast<long long>(files.files.size()) + 1;
    const core::OutputBatch batch = core::targetBatch(std::move(files), prefix);
    PlannedJob<const core::OutputBatch> planned(batch);
    if (runBatch(dialogs_, planned, QStringLiteral("Saving for %1 to %2…").arg(target, folder),
                 batch.files().count()) != BatchOutcome::Written)
        return {};
    QStringList warnings;
    for (const std::string& warning : conversion->warnings)
        warnings << QStringLiteral("Warning: %1").arg(QString::fromStdString(warning));
    dialogs_.showMessage(
        QStringLiteral("Saved %1 for %2 to %3: %4.").arg(counted(count, "file"), target, folder, names),
        warnings.join(QLatin1Char('\n')));
    return {};
}

}  // namespace palcut::main
