#pragma once

#include "main/dialogs/Dialogs.h"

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
    QStringList atlasAnswers;  // and for the file of "Export Atlas"
    bool atlasPaletteEach = false;  // what the atlas dialog answers of the palettes
    QStringList targetAnswers;  // and for the data file of "Save for Target"
    QList<palcut::core::TileSettings> tileAnswers;
    QList<palcut::main::SpriteSearchChoice> spriteAnswers;  // none left: cancel
    QList<bool> confirmAnswers;  // none left: No
    QList<palcut::main::UnsavedAnswer> saveQuestionAnswers;  // none left: Cancel
    QStringList openStarts;  // the folder each open dialog started in
    QStringList saveStarts;  // the name each save dialog suggested
    QStringList folderStarts;
    QStringList dataFileStarts;
    QStringList regionFolderStarts;
    QStringList atlasStarts;  // the name each atlas dialog suggested
    QStringList targetStarts;
    QList<palcut::core::TileSettings> tileStarts;
    QList<palcut::main::SpriteSearchShown> spriteStarts;
    QStringList questions;
    QStringList saveQuestions;  // the questions asked before unsaved regions would be lost
    QStringList messages;
    QStringList messageDetails;  // what each message showed under its text
    QStringList errors;
    QStringList errorReasons;  // what each error box showed under its text
    // Progress runs: their totals, and the step at which the next one is cancelled.
    QList<long long> progressTotals;
    long long cancelAt = -1;

    QString openFileName(const QString& startFolder) override { return answer(openStarts, openAnswers, startFolder); }
    QString saveFileName(const QString& suggestedName) override
    {
        return answer(saveStarts, saveAnswers, suggestedName);
    }
    QString tileFolder(const QString& startFolder) override { return answer(folderStarts, folderAnswers, startFolder); }
    QString dataFileName(const QString& startFolder) override
    {
        return answer(dataFileStarts, dataFileAnswers, startFolder);
    }
    QString targetDataFileName(const QString& suggestedName) override
    {
        return answer(targetStarts, targetAnswers, suggestedName);
    }
    QString regionFolder(const QString& startFolder) override
    {
        return answer(regionFolderStarts, regionFolderAnswers, startFolder);
    }
    palcut::main::AtlasFileChoice atlasFile(const QString& suggestedName) override
    {
        return {answer(atlasStarts, atlasAnswers, suggestedName), atlasPaletteEach};
    }
    std::optional<palcut::main::SpriteSearchChoice> findSprites(const palcut::main::SpriteSearchShown& shown) override
    {
        return answer(spriteStarts, spriteAnswers, shown);
    }
    std::optional<palcut::core::TileSettings> tileSettings(const palcut::core::TileSettings& current) override
    {
        return answer(tileStarts, tileAnswers, current);
    }
    bool confirm(const QString& text) override
    {
        questions << text;
        return !confirmAnswers.isEmpty() && confirmAnswers.takeFirst();
    }
    palcut::main::UnsavedAnswer askToSave(const QString& text) override
    {
        saveQuestions << text;
        return saveQuestionAnswers.isEmpty() ? palcut::main::UnsavedAnswer::Cancel : saveQuestionAnswers.takeFirst();
    }
    void showMessage(const QString& text, const QString& detail) override
    {
        messages << text;
        messageDetails << detail;
    }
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
        for (QStringList* list : {&openAnswers,
                                  &saveAnswers,
                                  &folderAnswers,
                                  &dataFileAnswers,
                                  &regionFolderAnswers,
                                  &targetAnswers,
                                  &targetStarts,
                                  &atlasAnswers,
                                  &atlasStarts,
                                  &openStarts,
                                  &saveStarts,
                                  &folderStarts,
                                  &dataFileStarts,
                                  &regionFolderStarts,
                                  &questions,
                                  &saveQuestions,
                                  &messages,
                                  &messageDetails,
                                  &errors,
                                  &errorReasons})
            list->clear();
        tileAnswers.clear();
        tileStarts.clear();
        spriteAnswers.clear();
        spriteStarts.clear();
        confirmAnswers.clear();
        saveQuestionAnswers.clear();
        progressTotals.clear();
        cancelAt = -1;
        atlasPaletteEach = false;
    }

private:
    // Notes how a file dialog started and gives its next answer; none left: cancel.
    static QString answer(QStringList& starts, QStringList& answers, const QString& start)
    {
        starts << start;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    // The same for a dialog that answers with a value, or nothing when cancelled.
    template <typename Start, typename Answer>
    static std::optional<Answer> answer(QList<Start>& starts, QList<Answer>& answers, const Start& start)
    {
        starts << start;
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
};
