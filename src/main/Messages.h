#pragma once

#include "core/tiles/TileLayout.h"

#include <QString>

namespace palcut::main {

// The window's own messages and captions, word for word.
inline const QString NotEightBitMessage = QString::fromUtf8("8bit (256색) 이미지만 주시라요~");
inline const QString NothingToSaveMessage = QStringLiteral("There is nothing to save. Select a region first.");
inline const QString NoPictureForTilesMessage = QStringLiteral("There are no tiles to save. Load a picture first.");
inline const QString NoPictureForSpritesMessage = QStringLiteral("There are no sprites to find. Load a picture first.");
inline const QString NoPictureForRegionsMessage =
    QStringLiteral("There is no picture to load regions for. Load a picture first.");
inline const QString NoPictureForSavingRegionsMessage =
    QStringLiteral("There is no picture to save regions for. Load a picture first.");
inline const QString NoRegionsToExportMessage =
    QStringLiteral("There are no regions to export. Find sprites or add the frame as a region first.");
inline const QString NoRegionsForAtlasMessage =
    QStringLiteral("There are no regions to pack into an atlas. Find sprites or add the frame as a region first.");
inline const QString NoTargetMessage =
    QStringLiteral("There is no target to save for. Choose one in the tile grid's settings first.");
inline const QString KeepFirstCaption = QStringLiteral("Keep this colour first");

// A tile's size as the tile grid's button and messages give it: "16 × 16".
inline QString tileSizeText(const core::TileLayout& layout)
{
    return QStringLiteral("%1 × %2").arg(layout.width).arg(layout.height);
}

}  // namespace palcut::main
