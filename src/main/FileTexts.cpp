#include "main/FileTexts.h"

#include <QFile>

namespace palcut::main {

std::string localFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString counted(long long n, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun, n == 1 ? QString() : QStringLiteral("s"));
}

QString replaceQuestion(long long count, const std::string& first)
{
    const QString name = QFile::decodeName(first.c_str());
    return count == 1 ? QStringLiteral("The file %1 already exists. Replace it?").arg(name)
                      : QStringLiteral("%1 already exist, the first of them %2. Replace them?")
                            .arg(counted(count, QStringLiteral("file")), name);
}

}  // namespace palcut::main
