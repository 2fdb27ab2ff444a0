#pragma once

#include "doc/Sheet.h"

#include <QAbstractListModel>

namespace palcut::main {

// The sheet's regions as the rows of a list, each "number  name" with the
// number counted from 1, as the outlines on the picture are labelled. The
// model reads the sheet as it is now; the window tells it when the regions
// changed. Editing a row's name asks for the rename and changes nothing
// itself: the sheet decides.
class RegionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RegionListModel(const doc::Sheet& sheet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The regions have changed: the rows follow. The same number of rows is
    // only redrawn, which keeps the list's place and any editor open.
    void regionsChanged();

signals:
    void renameRequested(int row, const QString& name);

private:
    const doc::Sheet& sheet_;
    int rows_ = 0;
};

}  // namespace palcut::main
