#include "main/RegionListModel.h"

namespace palcut::main {

RegionListModel::RegionListModel(const doc::Sheet& sheet, QObject* parent)
    : QAbstractListModel(parent), sheet_(sheet), rows_(int(sheet.regions().size()))
{
}

int RegionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

QVariant RegionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const std::string& name = sheet_.regions()[std::size_t(index.row())].name;
    if (role == Qt::DisplayRole)
        return QStringLiteral("%1  %2").arg(index.row() + 1).arg(QString::fromStdString(name));
    if (role == Qt::EditRole)
        return QString::fromStdString(name);
    return {};
}

Qt::ItemFlags RegionListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool RegionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    emit renameRequested(index.row(), value.toString());
    return true;
}

void RegionListModel::regionsChanged()
{
    const int rows = int(sheet_.regions().size());
    if (rows == rows_) {
        if (rows > 0)
            emit dataChanged(index(0), index(rows - 1), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

}  // namespace palcut::main
