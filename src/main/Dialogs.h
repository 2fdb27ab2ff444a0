#pragma once

#include <QString>

namespace palcut::main {

// Every dialog and message box the window shows, behind one interface so that
// tests can answer them without a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The open dialog for "Load Image", showing `startName`: the chosen path, or
    // an empty string when cancelled. The file need not exist.
    virtual QString openFileName(const QString& startName) = 0;

    // The save dialog for "Save Image", showing `startName`: the chosen path
    // (".bmp" added to a name without a suffix), or an empty string when
    // cancelled. It asks before an existing file is replaced.
    virtual QString saveFileName(const QString& startName) = 0;

    // A plain modal message: no icon, one OK button.
    virtual void showMessage(const QString& text) = 0;

    // The error box for an exception: modal, error icon, one OK button.
    virtual void showError(const QString& text) = 0;
};

}  // namespace palcut::main
