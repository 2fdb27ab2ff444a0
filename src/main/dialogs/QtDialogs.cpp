#include "main/dialogs/QtDialogs.h"

#include "main/dialogs/FindSpritesDialog.h"
#include "main/dialogs/TileFolderDialog.h"
#include "main/dialogs/TileSettingsDialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>
#include <climits>
#include <utility>

namespace palcut::main {

namespace {

QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

const QString BitmapFilter = QStringLiteral("Bitmap Files (*.bmp)");
const QString PngFilter = QStringLiteral("PNG Files (*.png)");

// A save dialog for a picture file, BMP or PNG, offering `suggestedName`.
QString chosenPicture(QFileDialog& dialog, const QString& suggestedName)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({BitmapFilter, PngFilter});
    // A name typed without a suffix takes the chosen type's.
    const auto followFilter = [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == PngFilter ? QStringLiteral("png") : QStringLiteral("bmp"));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    const QString suggestedFilter =
        suggestedName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? PngFilter : BitmapFilter;
    dialog.selectNameFilter(suggestedFilter);
    followFilter(suggestedFilter);
    // A name with a folder also opens the dialog there.
    dialog.selectFile(suggestedName);
    return chosenFile(dialog);
}

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text, const QString& reason = {})
{
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setInformativeText(reason);
    box.exec();
}

// A QProgressDialog that appears once the run has taken half a second. It is
// told how far the run has got at most every few hundredths of a second: each
// telling lets the window handle its events, which would cost more than a
// small step of the run itself.
class QtProgress : public Dialogs::Progress {
public:
    QtProgress(const QString& title, const QString& text, long long total)
        : dialog_(text, QStringLiteral("Cancel"), 0, int(std::min<long long>(total, Steps))), total_(total)
    {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);
        dialog_.setValue(0);
        sinceTold_.start();
    }

    bool advance(long long done) override
    {
        if (done < total_ && sinceTold_.elapsed() < UpdateMilliseconds)
            return !dialog_.wasCanceled();
        sinceTold_.restart();
        dialog_.setValue(int(total_ <= Steps ? done : done * Steps / total_));
        return !dialog_.wasCanceled();
    }

private:
    static constexpr long long Steps = INT_MAX / 2;
    static constexpr qint64 UpdateMilliseconds = 40;

    QProgressDialog dialog_;
    long long total_;
    QElapsedTimer sinceTold_;
};

}  // namespace

QtDialogs::QtDialogs(QString title) : title_(std::move(title)) {}

QString QtDialogs::openFileName(const QString& startFolder)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is returned and fails when it is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {QStringLiteral("Pictures (*.bmp *.png)"), BitmapFilter, PngFilter, QStringLiteral("All files (*)")});
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    return chosenFile(dialog);
}

QString QtDialogs::saveFileName(const QString& suggestedName)
{
    QFileDialog dialog;
    return chosenPicture(dialog, suggestedName);
}

AtlasFileChoice QtDialogs::atlasFile(const QString& suggestedName)
{
    QFileDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Export Atlas"));
    // The run asks once about the atlas and its data file together.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt's own dialog, which takes the palette's choice below its own rows.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* each = new QCheckBox(QStringLiteral("A palette for each animation"));
    each->setObjectName(QStringLiteral("paletteEach"));
    each->setToolTip(QStringLiteral("The frames of an animation share its palette, every other region has its own; "
                                    "otherwise all regions share one"));
    if (auto* rows = qobject_cast<QGridLayout*>(dialog.layout()))
        rows->addWidget(each, rows->rowCount(), 0, 1, rows->columnCount());
    const QString file = chosenPicture(dialog, suggestedName);
    return {file, !file.isEmpty() && each->isChecked()};
}

QString QtDialogs::tileFolder(const QString& startFolder)
{
    TileFolderDialog dialog(startFolder);
    return chosenFile(dialog);
}

QString QtDialogs::targetDataFileName(const QString& suggestedName)
{
    QFileDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Save for Target"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("Tile data (*.json)")});
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(suggestedName);
    return chosenFile(dialog);
}

QString QtDialogs::dataFileName(const QString& startFolder)
{
    QFileDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Load Regions"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Data files (*.json)"), QStringLiteral("All files (*)")});
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    return chosenFile(dialog);
}

QString QtDialogs::regionFolder(const QString& startFolder)
{
    TileFolderDialog dialog(startFolder);
    dialog.setWindowTitle(QStringLiteral("Export Regions"));
    return chosenFile(dialog);
}

std::optional<SpriteSearchChoice> QtDialogs::findSprites(const SpriteSearchShown& shown)
{
    FindSpritesDialog dialog(shown);
    dialog.setWindowTitle(title_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

std::optional<core::TileSettings> QtDialogs::tileSettings(const core::TileSettings& current)
{
    TileSettingsDialog dialog(current);
    dialog.setWindowTitle(title_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

bool QtDialogs::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, title_, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

UnsavedAnswer QtDialogs::askToSave(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title_, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

void QtDialogs::showMessage(const QString& text, const QString& detail)
{
    showBox(QMessageBox::NoIcon, title_, text, detail);
}

void QtDialogs::showError(const QString& text, const QString& reason)
{
    showBox(QMessageBox::Critical, title_, text, reason);
}

std::unique_ptr<Dialogs::Progress> QtDialogs::startProgress(const QString& text, long long total)
{
    return std::make_unique<QtProgress>(title_, text, total);
}

}  // namespace palcut::main
