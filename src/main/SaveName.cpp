#include "main/SaveName.h"

#include <QFileInfo>

namespace palcut::main {

QString suggestedSaveName(const QString& pictureName, core::Point frameTopLeft, const QString& extension)
{
    const QString base = pictureName.isEmpty() ? QStringLiteral("untitled") : QFileInfo(pictureName).completeBaseName();
    return QStringLiteral("%1_%2_%3%4").arg(base).arg(frameTopLeft.x).arg(frameTopLeft.y).arg(extension);
}

}  // namespace palcut::main
