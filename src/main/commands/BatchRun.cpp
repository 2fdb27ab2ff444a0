#include "main/commands/BatchRun.h"

#include "main/FileTexts.h"

#include <memory>

namespace palcut::main {

namespace {

void showSetAside(Dialogs& dialogs, const PlannedBatch& batch)
{
    const std::vector<fs::FileBatch::SetAside> setAside = batch.setAside();
    if (setAside.empty())
        return;
    QString detail;
    for (const fs::FileBatch::SetAside& file : setAside)
        detail += QStringLiteral("%1: the file replaced there waits as %2\n")
                      .arg(QString::fromStdString(file.name), QString::fromStdString(file.temporary));
    dialogs.showMessage(QStringLiteral("Another program wrote under the names of files this run had replaced. "
                                       "The files it replaced wait under temporary names: rename them back to "
                                       "keep them."),
                        detail.trimmed());
}

}  // namespace

BatchOutcome runBatch(Dialogs& dialogs, PlannedBatch& batch, const QString& text, long long steps)
{
    const bool replace = batch.existingFiles() > 0;
    if (replace && !dialogs.confirm(replaceQuestion(batch.existingFiles(), batch.firstExisting())))
        return BatchOutcome::Declined;
    const std::unique_ptr<Dialogs::Progress> progress = dialogs.startProgress(text, steps);
    bool written = false;
    try {
        written = batch.write(replace, [&progress](long long done, long long) { return progress->advance(done); });
    } catch (...) {
        showSetAside(dialogs, batch);
        throw;
    }
    if (!written) {
        showSetAside(dialogs, batch);
        return BatchOutcome::Cancelled;
    }
    return BatchOutcome::Written;
}

}  // namespace palcut::main
