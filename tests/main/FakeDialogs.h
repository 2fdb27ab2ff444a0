#pragma once

#include "main/Dialogs.h"

#include <QList>
#include <QStringList>

#include <optional>

// Answers the window's dialogs from queues and records every message box, so
// window tests run without a person.
class FakeDialogs : public palcut::main::Dialogs {
public:
    QStringList openAnswers;  // the next answers of the open dialog; none left: cancel
    QStringList saveAnswers;  // the same for the save dialog
    QStringList folderAnswers;  // and for the folder of "Save Tiles"
    QStringList dataFileAnswers;  // and for the data file of "Load Regions"
    QStringList regionFolderAnswers;  // and for the folder of "Export Regions"
    QList<palcut::core::TileSettings> tileAnswers;
    QList<palcut::main::SpriteSearchChoice> spriteAnswers;  // none left: cancel
    QList<bool> confirmAnswers;  // none left: No
    QStringList openStarts;  // the folder each open dialog started in
    QStringList saveStarts;  // the name each save dialog suggested
    QStringList folderStarts;
    QStringList dataFileStarts;
    QStringList regionFolderStarts;
    QList<palcut::core::TileSettings> tileStarts;
    QList<palcut::main::SpriteSearchShown> spriteStarts;
    QStringList questions;
    QStringList messages;
    QStringList errors;
    QStringList errorReasons;  // what each error box showed under its text
    // Progress runs: their totals, and the step at which the next one is cancelled.
    QList<long long> progressTotals;
    long long cancelAt = -1;

    QString openFileName(const QString& startFolder) override
    {
        openStarts << startFolder;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFileName(const QString& suggestedName) override
    {
        saveStarts << suggestedName;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString tileFolder(const QString& startFolder) override
    {
        folderStarts << startFolder;
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    QString dataFileName(const QString& startFolder) override
    {
        dataFileStarts << startFolder;
        return dataFileAnswers.isEmpty() ? QString() : dataFileAnswers.takeFirst();
    }
    QString regionFolder(const QString& startFolder) override
    {
        regionFolderStarts << startFolder;
        return regionFolderAnswers.isEmpty() ? QString() : regionFolderAnswers.takeFirst();
    }
    std::optional<palcut::main::SpriteSearchChoice> findSprites(const palcut::main::SpriteSearchShown& shown) override
    {
        spriteStarts << shown;
        if (spriteAnswers.isEmpty())
            return std::nullopt;
        return spriteAnswers.takeFirst();
    }
    std::optional<palcut::core::TileSettings> tileSettings(const palcut::core::TileSettings& current) override
    {
        tileStarts << current;
        if (tileAnswers.isEmpty())
            return std::nullopt;
        return tileAnswers.takeFirst();
    }
    bool confirm(const QString& text) override
    {
        questions << text;
        return !confirmAnswers.isEmpty() && confirmAnswers.takeFirst();
    }
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text, const QString& reason) override
    {
        errors << text;
        errorReasons << reason;
    }

    class Progress : public palcut::main::Dialogs::Progress {
    public:
        explicit Progress(long long cancelAt) : cancelAt_(cancelAt) {}
        bool advance(long long done) override { return cancelAt_ < 0 || done < cancelAt_; }

    private:
        long long cancelAt_;
    };
    std::unique_ptr<palcut::main::Dialogs::Progress> startProgress(const QString&, long long total) override
    {
        progressTotals << total;
        return std::make_unique<Progress>(std::exchange(cancelAt, -1));
    }

    void clear()
    {
        for (QStringList* list : {&openAnswers, &saveAnswers, &folderAnswers, &dataFileAnswers, &regionFolderAnswers,
                                  &openStarts, &saveStarts, &folderStarts, &dataFileStarts, &regionFolderStarts,
                                  &questions, &messages, &errors, &errorReasons})
            list->clear();
        tileAnswers.clear();
        tileStarts.clear();
        spriteAnswers.clear();
        spriteStarts.clear();
        confirmAnswers.clear();
        progressTotals.clear();
        cancelAt = -1;
    }
};
