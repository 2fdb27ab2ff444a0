#pragma once

#include "main/Dialogs.h"

namespace palcut::main {

// The dialogs as Qt shows them; every box is titled with the application title.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QString title);

    QString openFileName(const QString& startName) override;
    QString saveFileName(const QString& startName) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;

private:
    QString title_;
};

}  // namespace palcut::main
