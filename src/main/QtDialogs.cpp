#include "main/QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace palcut::main {

namespace {

QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

QtDialogs::QtDialogs(QString title) : title_(std::move(title)) {}

QString QtDialogs::openFileName(const QString& startName)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a missing file is returned and fails when it is read.
    dialog.setFileMode(QFileDialog::AnyFile);
    // One entry that reads "Bitmap Files" and lists *.bmp.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QStringLiteral("Bitmap Files (*.bmp)"));
    if (!startName.isEmpty())
        dialog.selectFile(startName);
    return chosenFile(dialog);
}

QString QtDialogs::saveFileName(const QString& startName)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Bitmap Files(*.bmp)"));
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (!startName.isEmpty())
        dialog.selectFile(startName);
    return chosenFile(dialog);
}

void QtDialogs::showMessage(const QString& text)
{
    showBox(QMessageBox::NoIcon, title_, text);
}

void QtDialogs::showError(const QString& text)
{
    showBox(QMessageBox::Critical, title_, text);
}

}  // namespace palcut::main
