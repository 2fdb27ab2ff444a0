#pragma once

#include "main/dialogs/Dialogs.h"

namespace palcut::main {

// The dialogs as Qt shows them; every box is titled with the application title.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QString title);

    QString openFileName(const QString& startFolder) override;
    QString saveFileName(const QString& suggestedName) override;
    QString tileFolder(const QString& startFolder) override;
    QString targetDataFileName(const QString& suggestedName) override;
    QString dataFileName(const QString& startFolder) override;
    QString regionFolder(const QString& startFolder) override;
    AtlasFileChoice atlasFile(const QString& suggestedName) override;
    std::optional<SpriteSearchChoice> findSprites(const SpriteSearchShown& shown) override;
    std::optional<core::TileSettings> tileSettings(const core::TileSettings& current) override;
    bool confirm(const QString& text) override;
    UnsavedAnswer askToSave(const QString& text) override;
    void showMessage(const QString& text, const QString& detail = {}) override;
    void showError(const QString& text, const QString& reason) override;
    std::unique_ptr<Progress> startProgress(const QString& text, long long total) override;

private:
    QString title_;
};

}  // namespace palcut::main
