#pragma once

#include "main/Dialogs.h"

#include <QStringList>

// Answers the window's dialogs from queues and records every message box, so
// window tests run without a person.
class FakeDialogs : public palcut::main::Dialogs {
public:
    QStringList openAnswers;  // the next answers of the open dialog; none left: cancel
    QStringList saveAnswers;  // the same for the save dialog
    QStringList openStarts;   // the name each open dialog started with
    QStringList saveStarts;
    QStringList messages;
    QStringList errors;

    QString openFileName(const QString& startName) override
    {
        openStarts << startName;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFileName(const QString& startName) override
    {
        saveStarts << startName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text) override { errors << text; }

    void clear()
    {
        for (QStringList* list : {&openAnswers, &saveAnswers, &openStarts, &saveStarts, &messages, &errors})
            list->clear();
    }
};
